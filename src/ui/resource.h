// Resource and control identifiers, shared by the resource script and the code.
#pragma once

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_MAIN_DIALOG 102
#define IDR_MAINFRAME 128
#define IDD_CHECK_DIALOG 130

#define IDC_RESUME 3
#define IDC_CHECK_FHD 1000
#define IDC_CHECK_4K 1001
#define IDC_STATIC_MESSAGE 1002
#define IDC_STATIC_COUNTDOWN 1003
#define IDC_STATIC_HINT 1004

#define IDM_ABOUTBOX 0x0010

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
