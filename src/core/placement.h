// Where the dialogs go: first shown centred over their owner, brought back after a
// display change took them off every monitor, and where the minimised icon is drawn.
#pragma once
#include <cstdint>
#include <optional>
#include <span>

#include "core/rect.h"

namespace zentile {

// What the dialog layer knows about a dialog once its initialisation has run.
struct CentringFacts {
    bool visibleInTemplate = false;  // the template shows the dialog from creation
    bool visibleNow = false;
    bool child = false;
    bool movedByInit = false;  // the initialisation placed the dialog itself
    bool hasOwner = false;
    bool ownerEnabled = false;
};

// A dialog is centred only when nobody has placed or shown it yet, and it is not
// a modeless window beside an owner that is still in use.
bool ShouldCentre(const CentringFacts& facts);

// The dialog's new rectangle, of its own size: centred over `owner` when given
// (the owner is shown and not minimised), else over `workArea`; then pushed back
// into `workArea` where it would stick out, right and bottom first, then left and
// top, so its top-left corner stays reachable even when it is larger than the area.
Rect CentredRect(const Rect& dialog, const std::optional<Rect>& owner, const Rect& workArea);

// After a display change: a window that no longer meets any monitor is moved,
// unchanged in size, to the centre of the primary monitor's work area, by the same
// rule as a first show without an owner. A window that still shows on some monitor
// stays where it is (no value); touching a monitor's edge is not showing on it.
std::optional<Rect> BringBackIntoView(const Rect& window, std::span<const Rect> monitors,
                                      const Rect& primaryWorkArea);

// Where the icon is drawn while the main dialog is minimised: centred in the
// client area, rounding up, with signed arithmetic that truncates toward zero.
Point MinimisedIconPosition(std::int32_t clientWidth, std::int32_t clientHeight,
                            std::int32_t iconWidth, std::int32_t iconHeight);

}  // namespace zentile
