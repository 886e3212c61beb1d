#include "temp_dir.h"

#include <algorithm>
#include <stdexcept>

namespace {

std::vector<std::wstring> NamesIn(const std::wstring& dir, std::vector<bool>* isDir = nullptr)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW((dir + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring n = data.cFileName;
        if (n == L"." || n == L"..")
            continue;
        names.push_back(n);
        if (isDir)
            isDir->push_back((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    return names;
}

// A file or a folder, opened for its time stamps only.
HANDLE OpenStamps(const std::wstring& path, DWORD access)
{
    // Backup semantics open a folder as well as a file.
    return ::CreateFileW(path.c_str(), access,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

std::uint64_t LastWrite(const std::wstring& path)
{
    const HANDLE item = OpenStamps(path, FILE_READ_ATTRIBUTES);
    if (item == INVALID_HANDLE_VALUE)
        return 0;
    FILETIME written{};
    if (!::GetFileTime(item, nullptr, nullptr, &written))
        written = FILETIME{};
    ::CloseHandle(item);
    return (std::uint64_t{written.dwHighDateTime} << 32) | written.dwLowDateTime;
}

// Keeps the item's attributes: Windows keeps a read-only file read-only when its
// stamps are set, Wine 10 clears the attribute, and a test of a read-only file would
// then test a writable one.
bool SetOldStamp(const std::wstring& path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    const HANDLE item = OpenStamps(path, FILE_WRITE_ATTRIBUTES);
    if (item == INVALID_HANDLE_VALUE)
        return false;
    const SYSTEMTIME when{2001, 3, 0, 4, 5, 6, 7, 0};
    FILETIME stamp{};
    const bool set =
        ::SystemTimeToFileTime(&when, &stamp) && ::SetFileTime(item, &stamp, &stamp, &stamp);
    ::CloseHandle(item);
    if (set && ::GetFileAttributesW(path.c_str()) != attributes)
        ::SetFileAttributesW(path.c_str(), attributes);
    return set && ::GetFileAttributesW(path.c_str()) == attributes;
}

void RemoveTree(const std::wstring& dir)
{
    std::vector<bool> isDir;
    const auto names = NamesIn(dir, &isDir);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::wstring p = dir + L"\\" + names[i];
        if (isDir[i]) {
            RemoveTree(p);
        } else {
            ::SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_NORMAL);
            ::DeleteFileW(p.c_str());
        }
    }
    ::RemoveDirectoryW(dir.c_str());
}

}  // namespace

TempDir::TempDir(std::wstring_view hint)
{
    wchar_t base[MAX_PATH + 1] = {};
    ::GetTempPathW(MAX_PATH, base);
    static unsigned counter = 0;
    for (;;) {
        m_path = std::wstring(base) + std::wstring(hint) + L" " +
                 std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(++counter);
        if (::CreateDirectoryW(m_path.c_str(), nullptr))
            return;
        if (::GetLastError() != ERROR_ALREADY_EXISTS)
            throw std::runtime_error("cannot create a temporary directory");
    }
}

TempDir::~TempDir()
{
    RemoveTree(m_path);
}

void TempDir::Write(std::wstring_view name, std::string_view bytes) const
{
    HANDLE h = ::CreateFileW(File(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot write a test file");
    DWORD written = 0;
    ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(h);
}

std::optional<std::string> ReadFileBytes(const std::wstring& path)
{
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    while (::ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    ::CloseHandle(h);
    return bytes;
}

std::optional<std::string> TempDir::Read(std::wstring_view name) const
{
    return ReadFileBytes(File(name));
}

bool TempDir::Exists(std::wstring_view name) const
{
    return ::GetFileAttributesW(File(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void TempDir::CopyIn(const std::wstring& source, std::wstring_view name) const
{
    if (!::CopyFileW(source.c_str(), File(name).c_str(), FALSE))
        throw std::runtime_error("cannot copy a test file");
}

void TempDir::Remove(std::wstring_view name) const
{
    if (!::DeleteFileW(File(name).c_str()))
        throw std::runtime_error("cannot remove a test file");
}

std::vector<std::wstring> TempDir::Names() const
{
    return NamesIn(m_path);
}

std::vector<std::wstring> TempDir::SortedNames() const
{
    std::vector<std::wstring> names = Names();
    std::sort(names.begin(), names.end());
    return names;
}

bool TempDir::AgeStamps(std::wstring_view name) const
{
    // The item first: setting its stamp does not change the folder's.
    return SetOldStamp(File(name)) && SetOldStamp(m_path);
}

FolderTrace TempDir::TraceOf(std::wstring_view name) const
{
    return {SortedNames(), LastWrite(m_path), Read(name), LastWrite(File(name))};
}
