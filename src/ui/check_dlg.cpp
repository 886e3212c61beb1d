#include "ui/check_dlg.h"

#include "core/ignore.h"

// Command 1 (Enter, through the hidden default button "Wrong") has no row here:
// the base table ends the dialog with IDOK. The countdown's ticks are the main
// dialog's; the timer here is the confirmation's own.
// clang-format off
ZT_BEGIN_MESSAGE_MAP(Check, zentile::CDialogBase)
    ZT_ON_BN_CLICKED(IDCANCEL, OnBnClickedCancel)
    ZT_ON_WM_TIMER()
    ZT_MESSAGE_ROW(WM_INPUT, 0, 0, self.OnInput(wParam, lParam))
    ZT_MESSAGE_ROW(WM_ACTIVATE, 0, 0, self.OnActivate(wParam))
    ZT_MESSAGE_ROW(WM_DESTROY, 0, 0, self.OnDestroy())
ZT_END_MESSAGE_MAP()
// clang-format on

BOOL Check::OnInitDialog()
{
    zentile::Ignore(CDialogBase::OnInitDialog());
    zentile::Ignore(::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    // With the focus on "OK" the dialog manager would make it the default button
    // and Enter would dismiss instead of confirm. The focus rests on the message,
    // so Enter reaches the hidden default button and gives command 1.
    const HWND message = ::GetDlgItem(m_hWnd, IDC_STATIC_MESSAGE);
    zentile::Ignore(::SetFocus(message));
    // Enter held down since the main dialog, where it pressed "2X2", repeats into this
    // one as soon as it shows: only a fresh press confirms what the user has seen.
    zentile::Ignore(zentile::RefuseKeyRepeats(message, VK_RETURN));
    m_foreground.emplace(m_hWnd);
    m_input.emplace(m_hWnd);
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
    if (m_foreground->ShouldTake(seen))
        zentile::Ignore(::SetForegroundWindow(m_hWnd));
}

void Check::OnInput(WPARAM wParam, LPARAM lParam)
{
    // The system cleans up after the report in the default processing.
    Default();
    if (!m_foreground)
        return;
    if (const std::optional<zentile::InputSeen> input =
            zentile::ReadRawInput(m_hWnd, wParam, lParam))
        m_foreground->NoteInput(*input);
}

void Check::OnActivate(WPARAM wParam)
{
    // The dialog manager's own handling puts the focus back where it was.
    Default();
    if (m_foreground && LOWORD(wParam) != WA_INACTIVE)
        m_foreground->NoteInFront();
}

void Check::OnDestroy()
{
    m_input.reset();
    m_foreground.reset();
    Default();
}
