#include "platform/profile.h"

#include <windows.h>

#include "config/settings.h"

namespace zentile {

std::uint32_t ReadProfileInt(const std::wstring& path, std::wstring_view key, int defaultValue)
{
    const std::wstring section(kSettingsSection);
    const std::wstring keyText(key);
    return ::GetPrivateProfileIntW(section.c_str(), keyText.c_str(), defaultValue, path.c_str());
}

bool WriteProfileText(const std::wstring& path, std::wstring_view key, std::wstring_view value)
{
    const std::wstring section(kSettingsSection);
    const std::wstring keyText(key);
    const std::wstring valueText(value);
    return ::WritePrivateProfileStringW(section.c_str(), keyText.c_str(), valueText.c_str(),
                                        path.c_str()) != FALSE;
}

}  // namespace zentile
