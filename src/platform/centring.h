// Where a dialog first shows: centred over its owner and kept on the screen.
#pragma once
#include <optional>

#include "platform/rect.h"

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

}  // namespace zentile
