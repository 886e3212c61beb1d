// Deciding the panels' resolution class, FHD or 4K, from the display's widths.
#pragma once
#include <cstdint>
#include <span>

namespace zentile {

// The widest of the primary screen's width and every mode width, compared signed.
std::int32_t LargestWidth(std::int32_t screenWidth, std::span<const std::int32_t> modeWidths);

// 4K when the largest width is above 1920 while the monitors are separate, or above
// 3841 while they are combined: a combined wall of FHD panels is itself 3840 wide.
bool IsFourK(std::int32_t screenWidth, std::span<const std::int32_t> modeWidths, bool combined);

// Which check box is ticked and which action button is hidden.
struct ClassControls {
    int tickedBox;
    int hiddenButton;
};
ClassControls ControlsFor(bool fourK, bool combined);

}  // namespace zentile
