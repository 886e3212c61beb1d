// The always-on-top confirmation that counts down after "2X2".
#pragma once
#include <optional>

#include "core/foreground.h"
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
    // The confirmation's own timer, not the countdown: it takes the foreground
    // back from a window that took it by itself, and when no window has it, so
    // that Enter reaches the confirmation.
    void OnTimer(UINT_PTR nIDEvent);

    // From the window's start: it knows the window and the input that opened it.
    std::optional<zentile::ForegroundWatch> m_foreground;

    ZT_DECLARE_MESSAGE_MAP()
};
