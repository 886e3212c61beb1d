#include "core/placement.h"

#include <algorithm>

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

namespace {
bool Intersects(const Rect& a, const Rect& b)
{
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}
}  // namespace

std::optional<Rect> BringBackIntoView(const Rect& window, std::span<const Rect> monitors,
                                      const Rect& primaryWorkArea)
{
    for (const Rect& m : monitors) {
        if (Intersects(window, m))
            return std::nullopt;
    }
    return CentredRect(window, std::nullopt, primaryWorkArea);
}

Point MinimisedIconPosition(std::int32_t clientWidth, std::int32_t clientHeight,
                            std::int32_t iconWidth, std::int32_t iconHeight)
{
    return Point{(clientWidth - iconWidth + 1) / 2, (clientHeight - iconHeight + 1) / 2};
}

}  // namespace zentile
