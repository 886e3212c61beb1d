#include "ui/keep_in_view.h"

#include "platform/ignore.h"
#include "platform/win_rect.h"
#include "ui/geometry.h"

#include <vector>

namespace zentile {

namespace {
BOOL CALLBACK CollectMonitor(HMONITOR, HDC, LPRECT rect, LPARAM data)
{
    reinterpret_cast<std::vector<Rect>*>(data)->push_back(FromWin(*rect));
    return TRUE;
}
}  // namespace

void KeepInView(HWND hwnd)
{
    RECT window{};
    if (!::GetWindowRect(hwnd, &window))
        return;
    std::vector<Rect> monitors;
    Ignore(::EnumDisplayMonitors(nullptr, nullptr, &CollectMonitor,
                                 reinterpret_cast<LPARAM>(&monitors)));

    MONITORINFO info{};
    info.cbSize = sizeof(info);
    const POINT origin{0, 0};
    if (!::GetMonitorInfoW(::MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), &info))
        return;

    if (const auto moved = BringBackIntoView(FromWin(window), monitors, FromWin(info.rcWork)))
        Ignore(::SetWindowPos(hwnd, nullptr, moved->left, moved->top, 0, 0,
                              SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
}

}  // namespace zentile
