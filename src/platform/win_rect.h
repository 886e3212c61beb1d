// The platform's rectangles as the core's plain ones.
#pragma once
#include <windows.h>

#include "core/rect.h"

namespace zentile {

inline Rect FromWin(const RECT& r)
{
    return Rect{r.left, r.top, r.right, r.bottom};
}

}  // namespace zentile
