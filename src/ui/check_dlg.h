// The always-on-top confirmation that counts down after "2X2".
#pragma once
#include <optional>

#include "core/foreground.h"
#include "platform/dialog.h"
#include "platform/user_input.h"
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
    // Every button and key, wherever it goes, and pointer movement: what the user chose.
    void OnInput(WPARAM wParam, LPARAM lParam);
    void OnActivate(WPARAM wParam);
    void OnDestroy();

    // From the window's start to its end.
    std::optional<zentile::ForegroundWatch> m_foreground;
    std::optional<zentile::RawInputSink> m_input;

    ZT_DECLARE_MESSAGE_MAP()
};
