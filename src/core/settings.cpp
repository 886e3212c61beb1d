#include "core/settings.h"

#include "core/path.h"

namespace zentile {

StartupSettings ReadStartupSettings(const ProfileIntReader& read)
{
    std::array<std::uint32_t, kStartupKeys.size()> raw{};
    for (std::size_t i = 0; i < kStartupKeys.size(); ++i)
        raw[i] = read(kStartupKeys[i].name, kStartupKeys[i].defaultValue);

    // The platform hands back unsigned 32-bit values; no range check is applied,
    // they are taken as the signed integers they were written as.
    StartupSettings s;
    s.combo = static_cast<std::uint8_t>(raw[0] & 0xFFu);
    s.count = static_cast<std::int32_t>(raw[1]);
    s.setting = static_cast<std::int32_t>(raw[2]);
    s.setting4K = static_cast<std::int32_t>(raw[3]);
    for (std::size_t i = 0; i < s.monitors.size(); ++i)
        s.monitors[i] = static_cast<std::int32_t>(raw[4 + i]);
    return s;
}

std::wstring SettingsPath(std::wstring_view appDir)
{
    return JoinPath(appDir, kSettingsFileName);
}

std::wstring LayoutFilePath(std::wstring_view appDir, std::int32_t setting4K)
{
    return JoinPath(appDir, setting4K != 0 ? L"A3.txt" : L"A1.txt");
}

}  // namespace zentile
