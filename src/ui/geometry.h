// Window arithmetic of the dialogs, on plain rectangles.
#pragma once
#include <cstdint>
#include <optional>
#include <span>

#include "platform/rect.h"

namespace zentile {

// Where the icon is drawn while the main dialog is minimised: centred in the
// client area, rounding up, with signed arithmetic that truncates toward zero.
Point MinimisedIconPosition(std::int32_t clientWidth, std::int32_t clientHeight,
                            std::int32_t iconWidth, std::int32_t iconHeight);

// After a display change: a window that no longer meets any monitor is moved,
// unchanged in size, to the centre of the primary monitor's work area. A window
// that still shows on some monitor stays where it is (no value).
std::optional<Rect> BringBackIntoView(const Rect& window, std::span<const Rect> monitors,
                                      const Rect& primaryWorkArea);

}  // namespace zentile
