#include "ui/process_state.h"

#include "core/countdown.h"
#include "core/settings.h"

std::uint8_t g_nCombo = 0;
std::int32_t g_nCount = zentile::kDefaultCount;
std::uint8_t g_b4K = 0;
std::int32_t g_nCountdown = zentile::kCountdownStart;
Check g_dlgCheck;
