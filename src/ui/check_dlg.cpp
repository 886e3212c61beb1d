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

BOOL Check::OnInitDialog()
{
    zentile::Ignore(CDialogBase::OnInitDialog());
    zentile::Ignore(::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    // With the focus on "OK" the dialog manager would make it the default button
    // and Enter would dismiss instead of confirm. The focus rests on the message,
    // so Enter reaches the hidden default button and gives command 1.
    zentile::Ignore(::SetFocus(::GetDlgItem(m_hWnd, IDC_STATIC_MESSAGE)));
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
    const bool shows = ::IsWindowVisible(m_hWnd) != FALSE;
    const HWND holder = static_cast<HWND>(m_foreground.LastHolder());
    const bool holderShows = holder != nullptr && ::IsWindowVisible(holder) != FALSE;
    if (m_foreground.Check(::GetForegroundWindow(), shows, holderShows))
        zentile::Ignore(::SetForegroundWindow(m_hWnd));
}
