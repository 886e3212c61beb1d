// The layout file's side of the monitor reassignment: the original, opened for
// the rewrite and read as its source, and the steps of its replacement.
#pragma once
#include <windows.h>

#include <cstddef>
#include <string>

#include "core/byte_stream.h"
#include "platform/handles.h"
#include "platform/safe_replace.h"

namespace zentile {

// The steps of a layout file's rewrite: opening and reading the original, and the
// steps of its replacement. Tests override single steps to make them fail.
class LayoutReplaceSteps : public ReplaceSteps {
public:
    // The existing file for reading and writing, shared with nobody; never
    // created. An invalid handle when it cannot be opened.
    virtual UniqueHandle OpenExclusive(const std::wstring& path);
    // One ReadFile: what it read goes to `got`, 0 at the end of the file.
    virtual DWORD Read(HANDLE file, char* buffer, DWORD capacity, DWORD& got);
};

// The open layout file `path` as the rewrite reads it. A failed read throws the
// file error of `path`.
class LayoutFileSource final : public ByteSource {
public:
    LayoutFileSource(LayoutReplaceSteps& steps, HANDLE file, const std::wstring& path)
        : m_steps(steps), m_file(file), m_path(path)
    {
    }
    std::size_t Read(char* buffer, std::size_t capacity) override;

private:
    LayoutReplaceSteps& m_steps;
    HANDLE m_file;
    const std::wstring& m_path;
};

}  // namespace zentile
