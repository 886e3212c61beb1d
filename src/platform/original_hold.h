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

// How often, and how long apart, a step that another program's hold refuses is
// tried again: about half a second in all, as long as another copy of Zentile
// takes to read the file at its start many times over, and as long as a virus
// scanner or an indexer keeps a file open that was just written.
inline constexpr int kHeldTries = 25;
inline constexpr DWORD kHeldPauseMs = 20;

// Runs `attempt` until it gives an error for which `held` is false, or
// ERROR_SUCCESS, or kHeldTries have been made, pausing through
// ReplaceSteps::WaitForHolder between tries; what the last try gave. Nothing
// waits unless there is a holder.
template <class Attempt, class Held>
DWORD RetryWhileHeld(ReplaceSteps& steps, Held held, Attempt attempt)
{
    for (int tries = 1;; ++tries) {
        const DWORD error = attempt();
        if (error == ERROR_SUCCESS || !held(error) || tries == kHeldTries)
            return error;
        steps.WaitForHolder(kHeldPauseMs);
    }
}

// The file that a replacement is to take the place of, opened with `access`
// (reading and writing unless told otherwise) and shared with nobody, so that
// any other open handle, which would refuse the rename, refuses the open; never
// created. Asking for write access refuses a file that is locked or denied to
// us, as an edit in place would be refused; a read-only file is refused as on
// Windows, also where the file system would let a privileged user write it
// anyway. An invalid handle, with the reason in GetLastError, when it cannot be
// opened.
UniqueHandle OpenForReplacement(const std::wstring& path,
                                DWORD access = GENERIC_READ | GENERIC_WRITE);

// Looks for other programs that have the original `path` open
// (ReplaceSteps::OpenOriginal) and then holds it itself: ERROR_SUCCESS with the hold in `hold`,
// which stays invalid for a file that does not exist yet, or the reason why the file cannot be
// replaced. A hold by another program that ends within about half a second is given that time. The
// hold lets others read the file and nobody else write it.
DWORD HoldOriginalWhenFree(const std::wstring& path, ReplaceSteps& steps, UniqueHandle& hold);

// What a failure to open or hold the original `path` with `error` establishes,
// from the error and the file's own state. A folder that refuses the copy beside
// the file is named first, since a file mended there would still be refused.
// Finding it creates nothing.
ReplaceObstacle OriginalObstacle(const std::wstring& path, DWORD error);

// Whether another program has `path` open, as an open that shares nothing finds.
bool OpenElsewhere(const std::wstring& path, ReplaceSteps& steps);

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
