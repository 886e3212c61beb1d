#include "ui/geometry.h"

#include <algorithm>

namespace zentile {

Point MinimisedIconPosition(std::int32_t clientWidth, std::int32_t clientHeight,
                            std::int32_t iconWidth, std::int32_t iconHeight)
{
    return Point{(clientWidth - iconWidth + 1) / 2, (clientHeight - iconHeight + 1) / 2};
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
    const std::int32_t w = window.Width();
    const std::int32_t h = window.Height();
    const std::int32_t left = primaryWorkArea.left + (primaryWorkArea.Width() - w) / 2;
    const std::int32_t top = primaryWorkArea.top + (primaryWorkArea.Height() - h) / 2;
    return Rect{left, top, left + w, top + h};
}

}  // namespace zentile
