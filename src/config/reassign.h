// The one-time rewrite of A1.txt or A3.txt with the configured monitor numbers.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/layout_rewrite.h"
#include "platform/handles.h"

namespace zentile {

// The file operations of a rewrite. Every failing step throws the file error of
// the layout file; tests replace single steps to make them fail.
class LayoutFileSystem {
public:
    virtual ~LayoutFileSystem() = default;
    // The existing file for reading and writing, shared with nobody; never created.
    // An invalid handle when it cannot be opened.
    virtual UniqueHandle OpenExclusive(const std::wstring& path);
    // Removes what killed or failed runs left of their temporary files in `directory`.
    virtual void RemoveLeftovers(const std::wstring& directory) noexcept;
    // A new, empty temporary file of the program's own beside the layout file,
    // created exclusively; its path goes to `tempPath`.
    virtual UniqueHandle CreateTemporary(const std::wstring& directory, std::wstring& tempPath);
    virtual std::size_t Read(HANDLE file, char* buffer, std::size_t capacity);
    virtual void Write(HANDLE file, const char* data, std::size_t size);
    virtual void Flush(HANDLE file);
    // Puts the temporary file in the original's place in one rename, with the
    // original's attributes and security; a failure leaves the original as it was.
    virtual void Replace(const std::wstring& original, const std::wstring& temp);
    virtual void Remove(const std::wstring& path) noexcept;

    // The layout file whose errors are reported.
    std::wstring reportedPath;
};

// Rewrites the layout file that `setting4K` selects, then writes SETTING "0".
// What earlier runs left of their temporary files in `appDir` is removed first.
// A file that cannot be opened is left alone and SETTING is still cleared. Any
// later failure leaves the file exactly as it was, removes the temporary file,
// keeps SETTING, and throws the file error (the path and the system's reason).
void ReassignLayoutMonitors(const std::wstring& appDir, const std::wstring& iniPath,
                            std::int32_t setting4K, std::int32_t count,
                            const MonitorNumbers& monitors, LayoutFileSystem& files);

void ReassignLayoutMonitors(const std::wstring& appDir, const std::wstring& iniPath,
                            std::int32_t setting4K, std::int32_t count,
                            const MonitorNumbers& monitors);

}  // namespace zentile
