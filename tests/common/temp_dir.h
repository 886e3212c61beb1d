// A fresh directory for one test, removed with everything in it afterwards.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A file's bytes, read beside other readers and writers; nothing when it cannot
// be opened.
std::optional<std::string> ReadFileBytes(const std::wstring& path);

// What a change of one file can touch in its folder: the folder's names and time
// stamp, and the file's bytes and time stamp (0 where there is none).
struct FolderTrace {
    std::vector<std::wstring> names;
    std::uint64_t folderStamp = 0;
    std::optional<std::string> bytes;
    std::uint64_t fileStamp = 0;
    bool operator==(const FolderTrace&) const = default;
};

class TempDir {
public:
    // "<temp>\<hint> <pid>-<n>": the hint may hold blanks and any letters.
    explicit TempDir(std::wstring_view hint = L"zt");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::wstring& Path() const { return m_path; }
    std::wstring File(std::wstring_view name) const { return m_path + L"\\" + std::wstring(name); }
    void Write(std::wstring_view name, std::string_view bytes) const;
    // The file's bytes, or nothing when it does not exist.
    std::optional<std::string> Read(std::wstring_view name) const;
    bool Exists(std::wstring_view name) const;
    void CopyIn(const std::wstring& source, std::wstring_view name) const;
    void Remove(std::wstring_view name) const;
    std::vector<std::wstring> Names() const;
    // The names in order, for comparing what a folder held before and after.
    std::vector<std::wstring> SortedNames() const;
    // Gives the folder and its item `name` (a file or a folder) a time stamp long
    // past, so that any change shows; false when it cannot.
    bool AgeStamps(std::wstring_view name) const;
    // The folder and its item `name` as they are now.
    FolderTrace TraceOf(std::wstring_view name) const;

private:
    std::wstring m_path;
};
