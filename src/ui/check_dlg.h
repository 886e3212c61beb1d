// The always-on-top confirmation that counts down after "2X2".
#pragma once
#include "platform/dialog.h"
#include "ui/resource.h"

class Check : public zentile::CDialogBase {
public:
    Check() noexcept : CDialogBase(IDD_CHECK_DIALOG) {}

    // Ends the confirmation with IDCANCEL, as the countdown does at zero.
    void Cancel() { OnCancel(); }

protected:
    BOOL OnInitDialog() override;

private:
    void OnBnClickedCancel();

    ZT_DECLARE_MESSAGE_MAP()
};
