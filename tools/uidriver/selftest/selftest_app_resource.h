// Resource ids of the self-test dialog program; the GoogleTest file includes this too.
#pragma once

#define IDD_SELFTEST_MAIN 100
#define IDD_SELFTEST_CONFIRM 101
#define IDD_SELFTEST_ABOUT 102

// Main dialog: ids as in Zentile's main dialog.
#define IDC_SELFTEST_2X2 1
#define IDC_SELFTEST_HIDDEN 2
#define IDC_SELFTEST_RESUME 3
#define IDC_SELFTEST_CHECK_A 1000
#define IDC_SELFTEST_CHECK_B 1001
#define IDC_SELFTEST_STATUS 1005

// Confirmation dialog: hidden default button 1, visible "OK" 2, three statics.
#define IDC_SELFTEST_WRONG 1
#define IDC_SELFTEST_OK 2
#define IDC_SELFTEST_TEXT1 1002
#define IDC_SELFTEST_TEXT2 1003
#define IDC_SELFTEST_TEXT3 1004

// The system-menu command the main dialog appends (like Zentile's "&About Zentile...").
#define IDM_SELFTEST_ABOUT 0x0010
