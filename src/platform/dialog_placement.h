// Where a dialog window goes on the screen: the platform's side of the core's
// placement rules, for the dialog layer.
#pragma once
#include <windows.h>

namespace zentile {

// Right after the initialisation of `dialog`: centres it over its owner, inside
// the owner's monitor, when nobody has placed or shown it yet. `beforeInit` is
// where it stood before the initialisation ran; `visibleInTemplate` whether its
// template shows it from creation.
void CentreIfUnplaced(HWND dialog, const RECT& beforeInit, bool visibleInTemplate) noexcept;

// After a display change: moves `window` to the primary monitor when it is left
// on no monitor at all.
void BringBackIfOffScreen(HWND window) noexcept;

}  // namespace zentile
