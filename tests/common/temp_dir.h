// A fresh directory for one test, removed with everything in it afterwards.
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

private:
    std::wstring m_path;
};
