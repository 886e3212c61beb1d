/*
 * Reads and writes single keys of a settings file through the Windows profile functions. A read
 * goes straight to the file, while a write sets the key in a full copy from PrepareReplacement,
 * and Commit renames that copy over the file. A refused preparation or rename is kept as an
 * obstacle and an error code.
 */
#include "platform/profile.h"

#include <windows.h>

#include "platform/prepared_replacement.h"

namespace zentile {

// The result is unsigned, so a default of -1 comes back as 4294967295.
std::uint32_t ReadProfileInt(const std::wstring& path, std::wstring_view section,
                             std::wstring_view key, int defaultValue)
{
    // A view need not end in a null character, which the system call relies on.
    const std::wstring sectionText(section);
    const std::wstring keyText(key);
    return ::GetPrivateProfileIntW(sectionText.c_str(), keyText.c_str(), defaultValue,
                                   path.c_str());
}

std::uint32_t PreparedProfileWrite::Commit() noexcept
{
    // After a refused preparation or a failed rename, this returns the stored error and tries no
    // rename.
    if (m_obstacle != ReplaceObstacle::None)
        return m_error;
    const CommitResult result = m_copy.Commit();
    m_obstacle = result.obstacle;
    m_error = result.error;
    return m_error;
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
            [&](ByteSource& current, ReplacementSink& copy) {
                // A missing file starts as an empty copy, which the profile
                // function fills just as it would fill a file it creates.
                char buffer[1 << 14];
                while (const std::size_t got = current.Read(buffer, sizeof buffer))
                    copy.Write(buffer, got);
                copy.EditByName([&](const std::wstring& copyPath) {
                    return ::WritePrivateProfileStringW(sectionText.c_str(), keyText.c_str(),
                                                        valueText.c_str(),
                                                        copyPath.c_str()) != FALSE;
                });
            },
            UniqueHandle(), steps));
    } catch (const PreparationError& e) {
        // Other exceptions, such as running out of memory, pass through to the caller.
        return PreparedProfileWrite(e.Obstacle(), e.Code());
    }
}

std::uint32_t WriteProfileText(const std::wstring& path, std::wstring_view section,
                               std::wstring_view key, std::wstring_view value)
{
    // Declared first so that it outlives the prepared write, a temporary that renames through it.
    ReplaceSteps steps;
    return PrepareProfileText(path, section, key, value, steps).Commit();
}

}  // namespace zentile
