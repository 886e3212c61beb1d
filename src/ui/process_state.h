// The process-wide state, owned by the GUI thread for the whole run.
#pragma once
#include <cstdint>

#include "ui/check_dlg.h"

// The combined state read at start-up: the low 8 bits of Combo.
extern std::uint8_t g_nCombo;
extern std::int32_t g_nCount;
// The resolution class: 1 for 4K, 0 for FHD.
extern std::uint8_t g_b4K;
// Seconds left in the confirmation; 15 at start and only ever lowered.
extern std::int32_t g_nCountdown;
extern Check g_dlgCheck;
