#include "ui/check_dlg.h"

#include "core/ignore.h"

// Command 1 (Enter, through the hidden default button "Wrong") has no row here:
// the base table ends the dialog with IDOK. The countdown's ticks are the main
// dialog's; the timer here is the confirmation's own.
// clang-format off
ZT_BEGIN_MESSAGE_MAP(Check, zentile::CDialogBase)
    ZT_ON_BN_CLICKED(IDCANCEL, OnBnClickedCancel)
    ZT_ON_WM_TIMER()
ZT_END_MESSAGE_MAP()
// clang-format on

namespace {
// The tick count of the user's last input. One that cannot be read counts as input
// just now: the confirmation then leaves every window that has the foreground.
DWORD LastInput()
{
    LASTINPUTINFO info{};
    info.cbSize = sizeof info;
    if (::GetLastInputInfo(&info) == FALSE)
        return ::GetTickCount();
    return info.dwTime;
}
}  // namespace

BOOL Check::OnInitDialog()
{
    zentile::Ignore(CDialogBase::OnInitDialog());
    zentile::Ignore(::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    // With the focus on "OK" the dialog manager would make it the default button
    // and Enter would dismiss instead of confirm. The focus rests on the message,
    // so Enter reaches the hidden default button and gives command 1.
    zentile::Ignore(::SetFocus(::GetDlgItem(m_hWnd, IDC_STATIC_MESSAGE)));
    m_foreground.emplace(m_hWnd, LastInput());
    // Without it the confirmation only keeps the keyboard it was given; the timer
    // goes with the window.
    zentile::Ignore(
        ::SetTimer(m_hWnd, zentile::kForegroundTimerId, zentile::kForegroundCheckMs, nullptr));
    return FALSE;
}

void Check::OnBnClickedCancel()
{
    OnCancel();
}

void Check::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != zentile::kForegroundTimerId) {
        Default();
        return;
    }
    if (!m_foreground)
        return;
    const HWND holder = static_cast<HWND>(m_foreground->LastHolder());
    zentile::ForegroundSeen seen{};
    seen.foreground = ::GetForegroundWindow();
    seen.confirmationShows = ::IsWindowVisible(m_hWnd) != FALSE;
    seen.lastHolderShows = holder != nullptr && ::IsWindowVisible(holder) != FALSE;
    seen.lastInput = LastInput();
    // Read after the input time, so that an input in between is not taken as old.
    seen.now = ::GetTickCount();
    if (m_foreground->ShouldTake(seen))
        zentile::Ignore(::SetForegroundWindow(m_hWnd));
}
