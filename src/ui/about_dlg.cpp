#include "ui/about_dlg.h"

// OK, Enter, Esc and the close box all close it through the base table.
ZT_BEGIN_MESSAGE_MAP(CAboutDlg, zentile::CDialogBase)
ZT_END_MESSAGE_MAP()
