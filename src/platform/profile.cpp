#include "platform/profile.h"

#include <windows.h>

#include "platform/handles.h"
#include "platform/safe_replace.h"
#include "platform/win_error.h"

namespace zentile {

namespace {

// The whole file; false when it cannot be read.
bool ReadAll(HANDLE file, std::string& bytes)
{
    char buffer[1 << 14];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file, buffer, sizeof buffer, &got, nullptr))
            return false;
        if (got == 0)
            return true;
        bytes.append(buffer, got);
    }
}

}  // namespace

std::uint32_t ReadProfileInt(const std::wstring& path, std::wstring_view section,
                             std::wstring_view key, int defaultValue)
{
    const std::wstring sectionText(section);
    const std::wstring keyText(key);
    return ::GetPrivateProfileIntW(sectionText.c_str(), keyText.c_str(), defaultValue,
                                   path.c_str());
}

std::uint32_t PreparedProfileWrite::Commit() noexcept
{
    return m_obstacle != ReplaceObstacle::None ? m_error : m_copy.Commit();
}

PreparedProfileWrite PrepareProfileText(const std::wstring& path, std::wstring_view section,
                                        std::wstring_view key, std::wstring_view value,
                                        ReplaceSteps& steps)
{
    const std::wstring sectionText(section);
    const std::wstring keyText(key);
    const std::wstring valueText(value);
    try {
        return PreparedProfileWrite(PrepareReplacement(
            path,
            [&](ReplacementSink& copy) {
                std::string bytes;
                // Read beside the preparation's hold, which writes.
                UniqueHandle current =
                    OpenForReplacement(path, FILE_SHARE_READ | FILE_SHARE_WRITE, GENERIC_READ);
                if (current) {
                    if (!ReadAll(current.Get(), bytes))
                        throw RewriteError(path, LastErrorOr(ERROR_READ_FAULT));
                } else if (const DWORD error = ::GetLastError(); error != ERROR_FILE_NOT_FOUND) {
                    throw RewriteError(path, error);
                }
                // A missing file starts as an empty copy, which the profile
                // function fills just as it would fill a file it creates.
                current.Reset();
                copy.Write(bytes.data(), bytes.size());
                copy.EditByName([&](const std::wstring& copyPath) {
                    return ::WritePrivateProfileStringW(sectionText.c_str(), keyText.c_str(),
                                                        valueText.c_str(),
                                                        copyPath.c_str()) != FALSE;
                });
            },
            UniqueHandle(), steps));
    } catch (const ReplacementRefused& e) {
        return PreparedProfileWrite(e.Obstacle(), e.Code());
    }
}

PreparedProfileWrite PrepareProfileText(const std::wstring& path, std::wstring_view section,
                                        std::wstring_view key, std::wstring_view value)
{
    // The steps outlive the prepared copy, which renames through them.
    static ReplaceSteps steps;
    return PrepareProfileText(path, section, key, value, steps);
}

std::uint32_t WriteProfileText(const std::wstring& path, std::wstring_view section,
                               std::wstring_view key, std::wstring_view value)
{
    return PrepareProfileText(path, section, key, value).Commit();
}

}  // namespace zentile
