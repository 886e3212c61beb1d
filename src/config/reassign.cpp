#include "config/reassign.h"

#include "core/settings.h"
#include "platform/ignore.h"
#include "platform/profile.h"
#include "platform/safe_replace.h"
#include "platform/win_error.h"

#include <vector>

namespace zentile {

UniqueHandle LayoutFileSystem::OpenExclusive(const std::wstring& path)
{
    // A read-only file cannot be opened for writing on Windows; say so here too,
    // where the file system would let a privileged user write it anyway.
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return UniqueHandle();
    return UniqueHandle(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

void LayoutFileSystem::RemoveLeftovers(const std::wstring& directory) noexcept
{
    RemoveLeftoverTemporaries(directory);
}

UniqueHandle LayoutFileSystem::CreateTemporary(const std::wstring& directory,
                                               std::wstring& tempPath)
{
    // Made in the layout file's own directory, so that the rename stays on one volume.
    DWORD error = ERROR_SUCCESS;
    UniqueHandle h = CreateTemporaryFile(directory, tempPath, error);
    if (!h)
        throw FileError(reportedPath, error);
    return h;
}

std::size_t LayoutFileSystem::Read(HANDLE file, char* buffer, std::size_t capacity)
{
    DWORD got = 0;
    const DWORD want = capacity > 0x10000000u ? 0x10000000u : static_cast<DWORD>(capacity);
    if (!::ReadFile(file, buffer, want, &got, nullptr))
        throw FileError(reportedPath, ::GetLastError());
    return got;
}

void LayoutFileSystem::Write(HANDLE file, const char* data, std::size_t size)
{
    while (size > 0) {
        const DWORD chunk = size > 0x10000000u ? 0x10000000u : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!::WriteFile(file, data, chunk, &written, nullptr))
            throw FileError(reportedPath, ::GetLastError());
        if (written == 0)
            throw FileError(reportedPath, ERROR_WRITE_FAULT);
        data += written;
        size -= written;
    }
}

void LayoutFileSystem::Flush(HANDLE file)
{
    if (!::FlushFileBuffers(file))
        throw FileError(reportedPath, ::GetLastError());
}

void LayoutFileSystem::Replace(const std::wstring& original, const std::wstring& temp)
{
    if (const DWORD error = ReplaceByRename(original, temp); error != ERROR_SUCCESS)
        throw FileError(reportedPath, error);
}

void LayoutFileSystem::Remove(const std::wstring& path) noexcept
{
    Ignore(::DeleteFileW(path.c_str()));
}

namespace {

class HandleSource final : public ByteSource {
public:
    HandleSource(LayoutFileSystem& files, HANDLE h) : m_files(files), m_h(h) {}
    std::size_t Read(char* buffer, std::size_t capacity) override
    {
        return m_files.Read(m_h, buffer, capacity);
    }

private:
    LayoutFileSystem& m_files;
    HANDLE m_h;
};

// Collects small writes into large ones.
class HandleSink final : public ByteSink {
public:
    HandleSink(LayoutFileSystem& files, HANDLE h) : m_files(files), m_h(h) { m_buffer.reserve(kSize); }
    void Write(const char* data, std::size_t size) override
    {
        if (m_buffer.size() + size > kSize)
            Drain();
        if (size >= kSize)
            m_files.Write(m_h, data, size);
        else
            m_buffer.insert(m_buffer.end(), data, data + size);
    }
    void Drain()
    {
        if (!m_buffer.empty())
            m_files.Write(m_h, m_buffer.data(), m_buffer.size());
        m_buffer.clear();
    }

private:
    static constexpr std::size_t kSize = 1 << 16;
    LayoutFileSystem& m_files;
    HANDLE m_h;
    std::vector<char> m_buffer;
};

void ClearRequest(const std::wstring& iniPath)
{
    Ignore(WriteProfileText(iniPath, kSettingsSection, kKeySetting, kSettingDone));
}

}  // namespace

void ReassignLayoutMonitors(const std::wstring& appDir, const std::wstring& iniPath,
                            std::int32_t setting4K, std::int32_t count,
                            const MonitorNumbers& monitors, LayoutFileSystem& files)
{
    const std::wstring path = LayoutFilePath(appDir, setting4K);
    files.reportedPath = path;
    files.RemoveLeftovers(appDir);

    UniqueHandle original = files.OpenExclusive(path);
    if (!original) {
        ClearRequest(iniPath);
        return;
    }
    if (count <= 0) {
        // Nothing is written back, so every byte stays as it is without a rewrite.
        original.Reset();
        ClearRequest(iniPath);
        return;
    }

    std::wstring tempPath;
    try {
        UniqueHandle temp = files.CreateTemporary(appDir, tempPath);
        HandleSource source(files, original.Get());
        HandleSink sink(files, temp.Get());
        RewriteLayout(source, sink, count, monitors);
        sink.Drain();
        files.Flush(temp.Get());
        temp.Reset();
        // The original stays locked until its replacement is complete on disk.
        original.Reset();
        files.Replace(path, tempPath);
    } catch (...) {
        original.Reset();
        if (!tempPath.empty())
            files.Remove(tempPath);
        throw;
    }
    ClearRequest(iniPath);
}

void ReassignLayoutMonitors(const std::wstring& appDir, const std::wstring& iniPath,
                            std::int32_t setting4K, std::int32_t count,
                            const MonitorNumbers& monitors)
{
    LayoutFileSystem files;
    ReassignLayoutMonitors(appDir, iniPath, setting4K, count, monitors, files);
}

}  // namespace zentile
