// The About box, opened from the main dialog's system menu.
#pragma once
#include "platform/dialog.h"
#include "ui/resource.h"

class CAboutDlg : public zentile::CDialogBase {
public:
    CAboutDlg() noexcept : CDialogBase(IDD_ABOUTBOX) {}
    ZT_DECLARE_MESSAGE_MAP()
};
