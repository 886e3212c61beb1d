#include "ui/check_dlg.h"

#include "core/ignore.h"

// Command 1 (Enter, through the hidden default button "Wrong") has no row here:
// the base table ends the dialog with IDOK.
// clang-format off
ZT_BEGIN_MESSAGE_MAP(Check, zentile::CDialogBase)
    ZT_ON_BN_CLICKED(IDCANCEL, OnBnClickedCancel)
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
    return FALSE;
}

void Check::OnBnClickedCancel()
{
    OnCancel();
}
