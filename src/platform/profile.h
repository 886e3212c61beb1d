// The platform's profile functions, for section Main of the settings file.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace zentile {

// GetPrivateProfileIntW: the key's value, or the default when the file, the
// section or the key is missing.
std::uint32_t ReadProfileInt(const std::wstring& path, std::wstring_view key, int defaultValue);

// WritePrivateProfileStringW: sets the key and leaves everything else of the file
// as it was. Returns whether the platform reported success.
bool WriteProfileText(const std::wstring& path, std::wstring_view key, std::wstring_view value);

}  // namespace zentile
