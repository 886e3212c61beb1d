#include "platform/dialog_placement.h"

#include "core/ignore.h"
#include "core/placement.h"
#include "platform/win_rect.h"

#include <optional>
#include <vector>

namespace zentile {

namespace {

// No exception may leave the callback: a list that cannot grow ends the walk.
BOOL CALLBACK CollectMonitor(HMONITOR, HDC, LPRECT rect, LPARAM data) noexcept
{
    try {
        reinterpret_cast<std::vector<Rect>*>(data)->push_back(FromWin(*rect));
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

void MoveTo(HWND window, const Rect& placed) noexcept
{
    Ignore(::SetWindowPos(window, nullptr, placed.left, placed.top, 0, 0,
                          SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
}

}  // namespace

void CentreIfUnplaced(HWND dialog, const RECT& beforeInit, bool visibleInTemplate) noexcept
{
    RECT now{};
    if (!::GetWindowRect(dialog, &now))
        return;
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(dialog, GWL_STYLE));
    HWND owner = ::GetWindow(dialog, GW_OWNER);
    const CentringFacts facts{
        visibleInTemplate,       (style & WS_VISIBLE) != 0,
        (style & WS_CHILD) != 0, now.left != beforeInit.left || now.top != beforeInit.top,
        owner != nullptr,        owner != nullptr && ::IsWindowEnabled(owner) != FALSE,
    };
    if (!ShouldCentre(facts))
        return;

    // An owner that cannot be seen gives no place to centre on; its monitor still
    // decides where the dialog must fit.
    std::optional<Rect> over;
    RECT ownerRect{};
    if (owner != nullptr && ::IsWindowVisible(owner) && !::IsIconic(owner) &&
        ::GetWindowRect(owner, &ownerRect))
        over = FromWin(ownerRect);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    HMONITOR nearest =
        ::MonitorFromWindow(owner != nullptr ? owner : dialog, MONITOR_DEFAULTTONEAREST);
    if (!::GetMonitorInfoW(nearest, &monitor))
        return;

    const Rect placed = CentredRect(FromWin(now), over, FromWin(monitor.rcWork));
    if (placed.left != now.left || placed.top != now.top)
        MoveTo(dialog, placed);
}

void BringBackIfOffScreen(HWND window) noexcept
{
    RECT rect{};
    if (!::GetWindowRect(window, &rect))
        return;
    std::vector<Rect> monitors;
    if (!::EnumDisplayMonitors(nullptr, nullptr, &CollectMonitor,
                               reinterpret_cast<LPARAM>(&monitors)))
        return;

    MONITORINFO info{};
    info.cbSize = sizeof(info);
    const POINT origin{0, 0};
    if (!::GetMonitorInfoW(::MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), &info))
        return;

    if (const auto moved = BringBackIntoView(FromWin(rect), monitors, FromWin(info.rcWork)))
        MoveTo(window, *moved);
}

}  // namespace zentile
