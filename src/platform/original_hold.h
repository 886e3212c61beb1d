// The file that a replacement is to take the place of: the look for other
// programs that hold it, the hold on it until the rename, and its reading.
#pragma once
#include <windows.h>

#include <cstddef>
#include <string>

#include "core/byte_stream.h"
#include "core/replace_obstacle.h"
#include "platform/handles.h"
#include "platform/replace_steps.h"

namespace zentile {

// The file that a replacement is to take the place of, opened with `access`
// (reading and writing unless told otherwise) and `share`; never created.
// Asking for write access refuses a file that is locked or denied to us, as an
// edit in place would be refused; a read-only file is refused as on Windows,
// also where the file system would let a privileged user write it anyway. An
// invalid handle, with the reason in GetLastError, when it cannot be opened.
UniqueHandle OpenForReplacement(const std::wstring& path, DWORD share,
                                DWORD access = GENERIC_READ | GENERIC_WRITE);

// Looks for other programs that hold the original `path` (ReplaceSteps::OpenOriginal)
// and then holds it itself: ERROR_SUCCESS with the hold in `hold`, which stays
// invalid for a file that does not exist yet, or the reason why the file cannot
// be replaced. A hold by another program that ends within about half a second is
// given that time. The hold lets others read the file and nobody else write it.
DWORD HoldOriginalWhenFree(const std::wstring& path, ReplaceSteps& steps, UniqueHandle& hold);

// What a failure to open or hold the original `path` with `error` establishes.
ReplaceObstacle OriginalObstacle(const std::wstring& path, DWORD error);

// The original as a replacement reads its content: through the handle that holds
// it (ReplaceSteps::Read), and nothing for a file that does not exist yet. A
// failed read throws the RewriteError of `path`.
class OriginalSource final : public ByteSource {
public:
    OriginalSource(ReplaceSteps& steps, HANDLE file, const std::wstring& path)
        : m_steps(steps), m_file(file), m_path(path)
    {
    }
    std::size_t Read(char* buffer, std::size_t capacity) override;

private:
    ReplaceSteps& m_steps;
    HANDLE m_file;
    const std::wstring& m_path;
};

}  // namespace zentile
