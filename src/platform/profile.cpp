#include "platform/profile.h"

#include <windows.h>

#include "platform/handles.h"
#include "platform/ignore.h"
#include "core/path.h"
#include "platform/safe_replace.h"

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

bool WriteAll(HANDLE file, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(bytes.size() - done > 0x10000000u
                                                   ? 0x10000000u
                                                   : bytes.size() - done);
        if (!::WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return true;
}

bool FlushPath(const std::wstring& path)
{
    UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    return file && ::FlushFileBuffers(file.Get());
}

// The temporary copy goes unless it has replaced the settings file.
class TemporaryCopy {
public:
    ~TemporaryCopy()
    {
        if (!path.empty())
            Ignore(::DeleteFileW(path.c_str()));
    }
    std::wstring path;
};

}  // namespace

std::uint32_t ReadProfileInt(const std::wstring& path, std::wstring_view section,
                             std::wstring_view key, int defaultValue)
{
    const std::wstring sectionText(section);
    const std::wstring keyText(key);
    return ::GetPrivateProfileIntW(sectionText.c_str(), keyText.c_str(), defaultValue,
                                   path.c_str());
}

bool WriteProfileText(const std::wstring& path, std::wstring_view section, std::wstring_view key,
                      std::wstring_view value)
{
    const std::wstring directory = RemoveFileSpec(path);
    RemoveLeftoverTemporaries(directory);

    // Asking for write access refuses a file that is locked or denied to us, as an
    // edit in place would be refused; a read-only file is refused like on Windows,
    // also where a privileged user could write it anyway.
    std::string bytes;
    {
        const DWORD attributes = ::GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
            return false;
        UniqueHandle current(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (current) {
            if (!ReadAll(current.Get(), bytes))
                return false;
        } else if (::GetLastError() != ERROR_FILE_NOT_FOUND) {
            return false;
        }
        // A missing file starts as an empty copy, which the profile function fills
        // just as it would fill a file it creates.
    }

    TemporaryCopy copy;
    {
        DWORD error = ERROR_SUCCESS;
        UniqueHandle temp = CreateTemporaryFile(directory, copy.path, error);
        if (!temp || !WriteAll(temp.Get(), bytes))
            return false;
    }

    const std::wstring sectionText(section);
    const std::wstring keyText(key);
    const std::wstring valueText(value);
    if (!::WritePrivateProfileStringW(sectionText.c_str(), keyText.c_str(), valueText.c_str(),
                                      copy.path.c_str()) ||
        !FlushPath(copy.path) || ReplaceByRename(path, copy.path) != ERROR_SUCCESS)
        return false;
    copy.path.clear();
    return true;
}

}  // namespace zentile
