// The temporary file that becomes the new content of a replaced file: how it is
// made and held, and the sink through which it is filled.
#pragma once
#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/byte_stream.h"
#include "platform/handles.h"
#include "platform/replace_steps.h"

namespace zentile {

// The temporary file, as the fill of a replacement sees it.
class ReplacementSink : public ByteSink {
public:
    // For a platform function that changes a file only by its name: runs `edit`
    // on the temporary file, which by then holds everything written so far.
    // `edit` returns false when it failed, with the reason in GetLastError.
    virtual void EditByName(const std::function<bool(const std::wstring& path)>& edit) = 0;
};

// The temporary file while it is filled, held open from its creation until its
// owner renames or removes it. Small writes are collected into large ones. A
// failure throws the RewriteError of `reported`, the file being replaced.
class TemporaryFileSink final : public ReplacementSink {
public:
    TemporaryFileSink(ReplaceSteps& steps, const std::wstring& reported, UniqueHandle file,
                      const std::wstring& path);

    void Write(const char* data, std::size_t size) override;
    void EditByName(const std::function<bool(const std::wstring& path)>& edit) override;

    // Writes what is still collected and flushes the file to disk.
    void Finish();
    void Close() noexcept { m_file.Reset(); }
    // The held copy, for its owner after the fill.
    UniqueHandle Release() noexcept { return std::move(m_file); }

private:
    static constexpr std::size_t kBufferSize = std::size_t{1} << 16;

    void WriteThrough(const char* data, std::size_t size);
    void Drain();
    void FailOnError(DWORD error) const;
    [[noreturn]] void Fail(DWORD error) const;

    ReplaceSteps& m_steps;
    const std::wstring& m_reported;
    UniqueHandle m_file;
    const std::wstring m_path;
    std::vector<char> m_buffer;
};

}  // namespace zentile
