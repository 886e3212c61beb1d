#include "ui/check_dlg.h"

#include "platform/ignore.h"
#include "ui/keep_in_view.h"

// Command 1 (Enter, through the hidden default button "Wrong") has no row here:
// the base table ends the dialog with IDOK.
ZT_BEGIN_MESSAGE_MAP(Check, zentile::CDialogBase)
ZT_ON_BN_CLICKED(IDCANCEL, OnBnClickedCancel)
ZT_ON_WM_DISPLAYCHANGE()
ZT_END_MESSAGE_MAP()

BOOL Check::OnInitDialog()
{
    zentile::Ignore(CDialogBase::OnInitDialog());
    zentile::Ignore(::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    // The focus goes to the first visible tab stop, "OK", so that Enter still
    // reaches the hidden default button.
    return TRUE;
}

void Check::OnBnClickedCancel()
{
    OnCancel();
}

void Check::OnDisplayChange()
{
    zentile::KeepInView(m_hWnd);
    Default();
}
