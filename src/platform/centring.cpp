#include "platform/centring.h"

namespace zentile {

bool ShouldCentre(const CentringFacts& facts)
{
    if (facts.visibleInTemplate || facts.visibleNow || facts.child || facts.movedByInit)
        return false;
    return !facts.hasOwner || !facts.ownerEnabled;
}

Rect CentredRect(const Rect& dialog, const std::optional<Rect>& owner, const Rect& workArea)
{
    const Rect& over = owner ? *owner : workArea;
    const std::int32_t width = dialog.Width();
    const std::int32_t height = dialog.Height();
    std::int32_t left = over.left + (over.Width() - width) / 2;
    std::int32_t top = over.top + (over.Height() - height) / 2;

    if (left + width > workArea.right)
        left = workArea.right - width;
    if (top + height > workArea.bottom)
        top = workArea.bottom - height;
    if (left < workArea.left)
        left = workArea.left;
    if (top < workArea.top)
        top = workArea.top;
    return Rect{left, top, left + width, top + height};
}

}  // namespace zentile
