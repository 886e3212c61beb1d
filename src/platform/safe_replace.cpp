#include "platform/safe_replace.h"

#include "platform/ignore.h"
#include "core/path.h"
#include "core/temp_names.h"

#include <cstdint>
#include <vector>

namespace zentile {

namespace {

// Attributes a file keeps across a replacement; the rest describe the new file
// itself. A read-only file is never replaced, and a read-only temporary file
// could not be removed after a failed rename.
constexpr DWORD kCarriedAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                     FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED |
                                     FILE_ATTRIBUTE_OFFLINE;

bool ProcessRunning(std::uint32_t processId)
{
    UniqueHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process)
        // A process we may not look at still exists; only a missing one has ended.
        return ::GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    return ::GetExitCodeProcess(process.Get(), &code) && code == STILL_ACTIVE;
}

// The file's owner, group and access list in self-relative form; empty when
// they cannot be read.
std::vector<unsigned char> ReadSecurity(const std::wstring& path, SECURITY_INFORMATION what)
{
    DWORD needed = 0;
    Ignore(::GetFileSecurityW(path.c_str(), what, nullptr, 0, &needed));
    std::vector<unsigned char> descriptor(needed);
    if (needed == 0 || !::GetFileSecurityW(path.c_str(), what, descriptor.data(), needed, &needed))
        descriptor.clear();
    return descriptor;
}

DWORD CarryOverSecurity(const std::wstring& original, const std::wstring& temp)
{
    const SECURITY_INFORMATION full =
        OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    std::vector<unsigned char> descriptor = ReadSecurity(original, full);
    // Nothing that can be read is nothing to keep. A descriptor the new file has
    // already is not written again: where the system maps it onto other
    // permissions, writing it back can change them.
    if (descriptor.empty() || ReadSecurity(temp, full) == descriptor)
        return ERROR_SUCCESS;
    if (::SetFileSecurityW(temp.c_str(), full, descriptor.data()))
        return ERROR_SUCCESS;
    // Setting the owner can need a privilege the user lacks; who may read and
    // write the file is what must survive.
    if (::SetFileSecurityW(temp.c_str(), DACL_SECURITY_INFORMATION, descriptor.data()))
        return ERROR_SUCCESS;
    const DWORD error = ::GetLastError();
    // A file system without access lists has none to keep.
    return error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION ? ERROR_SUCCESS : error;
}

}  // namespace

UniqueHandle CreateTemporaryFile(const std::wstring& directory, std::wstring& path, DWORD& error)
{
    static std::uint32_t sequence = 0;
    const auto processId = static_cast<std::uint32_t>(::GetCurrentProcessId());
    // A name can only be taken by a file that is still held open, so a few tries suffice.
    for (int attempt = 0; attempt < 64; ++attempt) {
        path = JoinPath(directory, TemporaryFileName(processId, sequence++));
        UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file) {
            error = ERROR_SUCCESS;
            return file;
        }
        error = ::GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            break;
    }
    path.clear();
    return UniqueHandle();
}

void RemoveLeftoverTemporaries(const std::wstring& directory) noexcept
{
    struct Search {
        ~Search()
        {
            if (handle != INVALID_HANDLE_VALUE)
                Ignore(::FindClose(handle));
        }
        HANDLE handle = INVALID_HANDLE_VALUE;
    };
    try {
        const std::wstring pattern =
            JoinPath(directory, std::wstring(kTemporaryPrefix) + L"*" + std::wstring(kTemporarySuffix));
        WIN32_FIND_DATAW found{};
        // The pattern also matches short names; the rule below looks at the long one.
        Search search;
        search.handle = ::FindFirstFileW(pattern.c_str(), &found);
        if (search.handle == INVALID_HANDLE_VALUE)
            return;
        const auto self = static_cast<std::uint32_t>(::GetCurrentProcessId());
        do {
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
                !IsRemovableLeftover(found.cFileName, self, ProcessRunning))
                continue;
            // Opening with no sharing fails while anybody holds the file open, and
            // the file goes when this one handle closes.
            const std::wstring path = JoinPath(directory, found.cFileName);
            UniqueHandle leftover(::CreateFileW(path.c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                                FILE_FLAG_DELETE_ON_CLOSE, nullptr));
        } while (::FindNextFileW(search.handle, &found));
    } catch (...) {
        // Out of memory for a path: the leftovers wait for the next run.
    }
}

DWORD ReplaceByRename(const std::wstring& original, const std::wstring& temp)
{
    const DWORD attributes = ::GetFileAttributesW(original.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        const DWORD carried = attributes & kCarriedAttributes;
        if (!::SetFileAttributesW(temp.c_str(), carried != 0 ? carried : FILE_ATTRIBUTE_NORMAL))
            return ::GetLastError();
        if (const DWORD error = CarryOverSecurity(original, temp); error != ERROR_SUCCESS)
            return error;
    }
    if (!::MoveFileExW(temp.c_str(), original.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return ::GetLastError();
    return ERROR_SUCCESS;
}

}  // namespace zentile
