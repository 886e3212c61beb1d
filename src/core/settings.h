// The settings file info.ini: its keys, their defaults and what their values mean.
// The file format itself belongs to the platform's profile functions.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zentile {

inline constexpr std::wstring_view kSettingsFileName = L"info.ini";
inline constexpr std::wstring_view kSettingsSection = L"Main";

inline constexpr std::wstring_view kKeyCombo = L"Combo";
inline constexpr std::wstring_view kKeyCount = L"COUNT";
inline constexpr std::wstring_view kKeySetting = L"SETTING";
inline constexpr std::wstring_view kKeySetting4K = L"4KSETTING";

// The texts the program writes.
inline constexpr std::wstring_view kComboJoined = L"1";
inline constexpr std::wstring_view kComboSeparate = L"0";
inline constexpr std::wstring_view kSettingDone = L"0";

// The defaults of the keys that configure the wall.
inline constexpr std::int32_t kDefaultCount = 4;
inline constexpr std::array<std::int32_t, 4> kDefaultMonitors{0, 1, 2, 3};

struct SettingKey {
    std::wstring_view name;
    int defaultValue;
};

// All eight keys, in the order in which start-up reads them.
inline constexpr std::array<SettingKey, 8> kStartupKeys{{
    {kKeyCombo, 0},
    {kKeyCount, kDefaultCount},
    {kKeySetting, 0},
    {kKeySetting4K, 0},
    {L"Monitor0", kDefaultMonitors[0]},
    {L"Monitor1", kDefaultMonitors[1]},
    {L"Monitor2", kDefaultMonitors[2]},
    {L"Monitor3", kDefaultMonitors[3]},
}};

// What start-up takes from info.ini.
struct StartupSettings {
    std::uint8_t combo = 0;              // low 8 bits of Combo; non-zero means combined
    std::int32_t count = kDefaultCount;  // COUNT, the number of monitors
    std::int32_t setting = 0;            // SETTING, non-zero asks for a reassignment
    std::int32_t setting4K = 0;          // 4KSETTING, non-zero picks A3.txt for it
    std::array<std::int32_t, 4> monitors = kDefaultMonitors;
};

// Reads one key of section Main as the platform's unsigned integer, with the default.
using ProfileIntReader = std::function<std::uint32_t(std::wstring_view key, int defaultValue)>;

// Reads the eight keys, each exactly once and in the order of kStartupKeys.
StartupSettings ReadStartupSettings(const ProfileIntReader& read);

// "%s\info.ini" from the program directory.
std::wstring SettingsPath(std::wstring_view appDir);

// The layout file that a reassignment rewrites: A3.txt for a non-zero 4KSETTING, else A1.txt.
std::wstring LayoutFilePath(std::wstring_view appDir, std::int32_t setting4K);

}  // namespace zentile
