#include "platform/display_modes.h"

#include <windows.h>

namespace zentile {

std::int32_t PrimaryScreenWidth()
{
    return ::GetSystemMetrics(SM_CXSCREEN);
}

std::vector<std::int32_t> DisplayModeWidths()
{
    std::vector<std::int32_t> widths;
    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    for (DWORD index = 0; ::EnumDisplaySettingsW(nullptr, index, &mode); ++index)
        widths.push_back(static_cast<std::int32_t>(mode.dmPelsWidth));
    return widths;
}

}  // namespace zentile
