#include "platform/original_hold.h"

#include <vector>

#include "core/path.h"
#include "platform/file_security.h"
#include "platform/win_error.h"

namespace zentile {

namespace {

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

// Whether an open of the existing `path` with `access` alone is denied.
bool Refuses(const std::wstring& path, DWORD access)
{
    const UniqueHandle file(::CreateFileW(path.c_str(), access,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, 0, nullptr));
    return !file && ::GetLastError() == ERROR_ACCESS_DENIED;
}

// Whether the folder's access list denies this account the right to add a
// file, as the system's own check decides it; false where that cannot be read.
bool FolderRefusesNewFiles(const std::wstring& directory)
{
    const SECURITY_INFORMATION what =
        OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    std::vector<unsigned char> descriptor = ReadSecurity(directory, what);
    if (descriptor.empty())
        return false;
    HANDLE process = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY, &process))
        return false;
    const UniqueHandle processToken(process);
    HANDLE impersonation = nullptr;
    if (!::DuplicateToken(processToken.Get(), SecurityImpersonation, &impersonation))
        return false;
    const UniqueHandle token(impersonation);
    GENERIC_MAPPING mapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE,
                            FILE_ALL_ACCESS};
    PRIVILEGE_SET privileges{};
    DWORD privilegesSize = sizeof privileges;
    DWORD granted = 0;
    BOOL allowed = FALSE;
    return ::AccessCheck(descriptor.data(), token.Get(), FILE_ADD_FILE, &mapping, &privileges,
                         &privilegesSize, &granted, &allowed) &&
           !allowed;
}

}  // namespace

UniqueHandle OpenForReplacement(const std::wstring& path, DWORD access)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return UniqueHandle();
    }
    return UniqueHandle(::CreateFileW(path.c_str(), access, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
}

DWORD ReplaceSteps::OpenOriginal(const std::wstring& path, UniqueHandle& file)
{
    file = OpenForReplacement(path, GENERIC_READ | GENERIC_WRITE | DELETE);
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
    return RetryWhileHeld(steps, IsHeld, [&] {
        UniqueHandle probe;
        DWORD error = steps.OpenOriginal(path, probe);
        probe.Reset();
        if (error == ERROR_FILE_NOT_FOUND)
            return DWORD{ERROR_SUCCESS};  // the rename makes it, as a new file
        if (error == ERROR_SUCCESS) {
            hold = OpenOriginalHold(path);
            if (!hold)
                error = LastErrorOr(ERROR_OPEN_FAILED);
        }
        return error;
    });
}

ReplaceObstacle OriginalObstacle(const std::wstring& path, DWORD error)
{
    if (FolderRefusesNewFiles(RemoveFileSpec(path)))
        return ReplaceObstacle::FolderRefusesNewFiles;
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return ReplaceObstacle::FileIsAFolder;
    if (IsHeld(error))
        return ReplaceObstacle::FileInUse;
    if (IsDiskFull(error))
        return ReplaceObstacle::DiskFull;
    if (error != ERROR_ACCESS_DENIED)
        return ReplaceObstacle::Unexplained;
    // Which right is missing, each asked alone and sharing everything, so that
    // a holder plays no part.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return ReplaceObstacle::FileReadOnly;
    if (Refuses(path, GENERIC_WRITE))
        return ReplaceObstacle::FileNotWritable;
    if (Refuses(path, DELETE))
        return ReplaceObstacle::FileNotDeletable;
    return ReplaceObstacle::Unexplained;
}

bool OpenElsewhere(const std::wstring& path, ReplaceSteps& steps)
{
    UniqueHandle probe;
    return IsHeld(steps.OpenOriginal(path, probe));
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
