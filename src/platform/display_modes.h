// What the display reports about its width.
#pragma once
#include <cstdint>
#include <vector>

namespace zentile {

// The primary screen's width in device pixels.
std::int32_t PrimaryScreenWidth();

// The widths of the current display device's modes, index 0, 1, 2, ... up to
// the first index the system refuses.
std::vector<std::int32_t> DisplayModeWidths();

}  // namespace zentile
