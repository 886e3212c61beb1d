// Bringing a dialog back after the display layout changed under it.
#pragma once
#include <windows.h>

namespace zentile {

// A window that no longer meets any monitor is centred on the primary
// monitor's work area; any other window is left where it is.
void KeepInView(HWND hwnd);

}  // namespace zentile
