// The platform's profile functions for the settings file.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace zentile {

// GetPrivateProfileIntW: the key's value, or the default when the file, the
// section or the key is missing.
std::uint32_t ReadProfileInt(const std::wstring& path, std::wstring_view section,
                             std::wstring_view key, int defaultValue);

// WritePrivateProfileStringW: sets the key and leaves everything else of the file
// as it was. The edit is made on a copy that then replaces the file in one step,
// so that the file is never found empty or half-written. A missing file is
// created; a read-only file or one that another program holds is not changed.
// Returns 0 (ERROR_SUCCESS) when the write succeeded, else the system's error
// code; the file is then exactly as it was.
std::uint32_t WriteProfileText(const std::wstring& path, std::wstring_view section,
                               std::wstring_view key, std::wstring_view value);

}  // namespace zentile
