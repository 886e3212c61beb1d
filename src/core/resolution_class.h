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

// The class box that shows the decision, and the action that does not fit the
// recorded state. The main dialog maps them to its controls.
enum class ClassBox { Fhd, FourK };
enum class ActionButton { Join, Resume };

// Which check box is ticked and which action button is hidden: the class decides
// the box, the recorded state alone decides the button.
struct ClassControls {
    ClassBox tickedBox;
    ActionButton hiddenButton;
    bool operator==(const ClassControls&) const = default;
};
ClassControls ControlsFor(bool fourK, bool combined);

}  // namespace zentile
