#include "ui/about_dlg.h"

// OK, Enter, Esc and the close box all close it through the base table.
// clang-format off
ZT_BEGIN_MESSAGE_MAP(CAboutDlg, zentile::CDialogBase)
ZT_END_MESSAGE_MAP()
// clang-format on
