#include "platform/original_hold.h"

#include "platform/win_error.h"

namespace zentile {

namespace {

// How often, and how long apart, the original is tried again while another
// program holds it: about half a second in all, as long as another copy of
// Zentile takes to read it at its start many times over.
constexpr int kHeldTries = 25;
constexpr DWORD kHeldPauseMs = 20;

// The most that one ReadFile is asked to take.
constexpr std::size_t kLargestRead = 0x10000000u;

bool IsHeld(DWORD error)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

// The original from the preparation until the rename: written by nobody else,
// so that no change made meanwhile is lost under the copy, and read by anyone.
// Holding deletion as well would refuse the profile functions' reads, which do
// not share it.
UniqueHandle OpenOriginalHold(const std::wstring& path)
{
    return UniqueHandle(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

}  // namespace

UniqueHandle OpenForReplacement(const std::wstring& path, DWORD share, DWORD access)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return UniqueHandle();
    }
    return UniqueHandle(::CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
}

DWORD ReplaceSteps::OpenOriginal(const std::wstring& path, UniqueHandle& file)
{
    file = OpenForReplacement(path, FILE_SHARE_READ, GENERIC_READ | GENERIC_WRITE | DELETE);
    return file ? ERROR_SUCCESS : LastErrorOr(ERROR_OPEN_FAILED);
}

void ReplaceSteps::WaitForHolder(DWORD milliseconds)
{
    ::Sleep(milliseconds);
}

DWORD ReplaceSteps::Read(HANDLE file, char* buffer, DWORD capacity, DWORD& got)
{
    return ::ReadFile(file, buffer, capacity, &got, nullptr) ? ERROR_SUCCESS : ::GetLastError();
}

DWORD HoldOriginalWhenFree(const std::wstring& path, ReplaceSteps& steps, UniqueHandle& hold)
{
    for (int attempt = 1;; ++attempt) {
        DWORD error = ERROR_SUCCESS;
        {
            UniqueHandle probe;
            error = steps.OpenOriginal(path, probe);
        }
        if (error == ERROR_FILE_NOT_FOUND)
            return ERROR_SUCCESS;  // the rename makes it, as a new file
        if (error == ERROR_SUCCESS) {
            hold = OpenOriginalHold(path);
            if (hold)
                return ERROR_SUCCESS;
            error = LastErrorOr(ERROR_OPEN_FAILED);
        }
        if (!IsHeld(error) || attempt == kHeldTries)
            return error;
        steps.WaitForHolder(kHeldPauseMs);
    }
}

ReplaceObstacle OriginalObstacle(const std::wstring& path, DWORD error)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return ReplaceObstacle::FileIsAFolder;
    if (error == ERROR_ACCESS_DENIED)
        return ReplaceObstacle::FileNotWritable;
    if (IsHeld(error))
        return ReplaceObstacle::FileInUse;
    return IsDiskFull(error) ? ReplaceObstacle::DiskFull : ReplaceObstacle::Unexplained;
}

std::size_t OriginalSource::Read(char* buffer, std::size_t capacity)
{
    if (m_file == nullptr || m_file == INVALID_HANDLE_VALUE)
        return 0;
    const auto want = static_cast<DWORD>(capacity > kLargestRead ? kLargestRead : capacity);
    DWORD got = 0;
    if (const DWORD error = m_steps.Read(m_file, buffer, want, got); error != ERROR_SUCCESS)
        throw RewriteError(m_path, error);
    return got;
}

}  // namespace zentile
