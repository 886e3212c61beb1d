#include "platform/safe_replace.h"

#include "core/ignore.h"
#include "core/path.h"
#include "core/temp_names.h"
#include "platform/scope_guard.h"
#include "platform/win_error.h"

#include <algorithm>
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

// How often, and how long apart, the original is tried again while another
// program holds it: about half a second in all, as long as another copy of
// Zentile takes to read it at its start many times over.
constexpr int kHeldTries = 25;
constexpr DWORD kHeldPauseMs = 20;

// The most that one WriteFile is asked to take.
constexpr std::size_t kLargestWrite = 0x10000000u;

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

// Whether two handles are open on one and the same file.
bool SameFile(HANDLE a, HANDLE b)
{
    BY_HANDLE_FILE_INFORMATION x{};
    BY_HANDLE_FILE_INFORMATION y{};
    return ::GetFileInformationByHandle(a, &x) && ::GetFileInformationByHandle(b, &y) &&
           x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
           x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
}

// The temporary file as it is held from its creation until after its rename.
// The clean-up of leftovers removes only a file that it can open unshared, which
// fails while this handle is open: nobody holding a temporary file is the whole
// sign that its run has ended. The rename of an open file works when its handle
// shares deletion (the rename opens the file for deletion beside it), and the
// unshared open still fails because this handle writes. So the file is never
// closed before the rename: there is no moment in which a complete copy belongs
// to nobody while its run goes on, and a run killed at any point leaves a file
// that nobody holds.
UniqueHandle OpenHeld(const std::wstring& path, DWORD disposition)
{
    return UniqueHandle(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                      disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// The temporary file while it is filled. Small writes are collected into large ones.
class TemporaryFileSink final : public ReplacementSink {
public:
    TemporaryFileSink(ReplaceSteps& steps, const std::wstring& reported, UniqueHandle file,
                      const std::wstring& path)
        : m_steps(steps), m_reported(reported), m_file(std::move(file)), m_path(path)
    {
        m_buffer.reserve(kBufferSize);
    }

    void Write(const char* data, std::size_t size) override
    {
        if (m_buffer.size() + size > kBufferSize)
            Drain();
        if (size >= kBufferSize)
            WriteThrough(data, size);
        else
            m_buffer.insert(m_buffer.end(), data, data + size);
    }

    void EditByName(const std::function<bool(const std::wstring& path)>& edit) override
    {
        Drain();
        // A platform function that takes a name opens the file unshared, so this
        // run cannot hold the file while the function works, and another run's
        // clean-up may take it for a leftover meanwhile; the function would then
        // make a new file with nothing in it but its one change. An open without
        // data access stays out of the function's way and pins the file (it
        // keeps the file, and so its index, in existence): the copy that is held
        // again afterwards must be the very file that was filled.
        UniqueHandle identity(::CreateFileW(m_path.c_str(), FILE_READ_ATTRIBUTES,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_EXISTING, 0, nullptr));
        if (!identity)
            Fail(::GetLastError());
        m_file.Reset();
        if (!edit(m_path))
            Fail(LastErrorOr(ERROR_WRITE_FAULT));
        m_file = OpenHeld(m_path, OPEN_EXISTING);
        if (!m_file)
            Fail(::GetLastError());
        if (!SameFile(identity.Get(), m_file.Get()))
            Fail(ERROR_FILE_INVALID);
    }

    // Writes what is still collected and flushes the file to disk.
    void Finish()
    {
        Drain();
        FailOnError(m_steps.Flush(m_file.Get()));
    }

    void Close() noexcept { m_file.Reset(); }

    // The held copy, for its owner after the fill.
    UniqueHandle Release() noexcept { return std::move(m_file); }

private:
    static constexpr std::size_t kBufferSize = std::size_t{1} << 16;

    // The one loop that writes a file, in pieces that a single WriteFile takes.
    void WriteThrough(const char* data, std::size_t size)
    {
        while (size > 0) {
            const auto chunk = static_cast<DWORD>(std::min(size, kLargestWrite));
            DWORD written = 0;
            FailOnError(m_steps.Write(m_file.Get(), data, chunk, written));
            if (written == 0)
                Fail(ERROR_WRITE_FAULT);
            data += written;
            size -= written;
        }
    }

    void Drain()
    {
        if (!m_buffer.empty())
            WriteThrough(m_buffer.data(), m_buffer.size());
        m_buffer.clear();
    }

    void FailOnError(DWORD error) const
    {
        if (error != ERROR_SUCCESS)
            Fail(error);
    }

    [[noreturn]] void Fail(DWORD error) const { throw RewriteError(m_reported, error); }

    ReplaceSteps& m_steps;
    const std::wstring& m_reported;
    UniqueHandle m_file;
    const std::wstring m_path;
    std::vector<char> m_buffer;
};

bool IsHeld(DWORD error)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

bool IsDiskFull(DWORD error)
{
    return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL;
}

// What a failure to open the original establishes.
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

// What a failure to make the copy establishes.
ReplaceObstacle CopyObstacle(DWORD error)
{
    return IsDiskFull(error) ? ReplaceObstacle::DiskFull : ReplaceObstacle::Unexplained;
}

// The original from the preparation until the rename: written by nobody else,
// so that no change made meanwhile is lost under the copy, and read by anyone.
// Holding deletion as well would refuse the profile functions' reads, which do
// not share it.
UniqueHandle OpenHold(const std::wstring& path)
{
    return UniqueHandle(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Opens the original as the rename over it needs, and then holds it (OpenHold);
// an invalid handle for a file that does not exist yet. A hold by another
// program that ends soon is given the time to end; only a failed open waits.
UniqueHandle HoldOriginal(const std::wstring& path, ReplaceSteps& steps)
{
    for (int attempt = 1;; ++attempt) {
        DWORD error = ERROR_SUCCESS;
        {
            UniqueHandle probe;
            error = steps.OpenOriginal(path, probe);
        }
        if (error == ERROR_FILE_NOT_FOUND)
            return UniqueHandle();  // the rename makes it, as a new file
        if (error == ERROR_SUCCESS) {
            UniqueHandle hold = OpenHold(path);
            if (hold)
                return hold;
            error = LastErrorOr(ERROR_OPEN_FAILED);
        }
        if (!IsHeld(error) || attempt == kHeldTries)
            throw ReplacementRefused(path, OriginalObstacle(path, error), error);
        steps.WaitForHolder(kHeldPauseMs);
    }
}

// Leftovers are looked for once a run, before its first replacement in a
// directory; the run removes its own temporary files itself.
void RemoveLeftoversOnce(const std::wstring& directory) noexcept
{
    static std::vector<std::wstring> cleared;
    try {
        if (std::find(cleared.begin(), cleared.end(), directory) != cleared.end())
            return;
        cleared.push_back(directory);
    } catch (...) {
        // Out of memory for a name: looking once more does no harm.
    }
    RemoveLeftoverTemporaries(directory);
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

DWORD ReplaceSteps::CreateTemporary(const std::wstring& directory, UniqueHandle& file,
                                    std::wstring& path)
{
    static std::uint32_t sequence = 0;
    const auto processId = static_cast<std::uint32_t>(::GetCurrentProcessId());
    // A name can only be taken by a file that is still held open, so a few tries suffice.
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < 64; ++attempt) {
        path = JoinPath(directory, TemporaryFileName(processId, sequence++));
        file = OpenHeld(path, CREATE_NEW);
        if (file)
            return ERROR_SUCCESS;
        error = ::GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            break;
    }
    path.clear();
    return error;
}

DWORD ReplaceSteps::Write(HANDLE file, const char* data, DWORD size, DWORD& written)
{
    return ::WriteFile(file, data, size, &written, nullptr) ? ERROR_SUCCESS : ::GetLastError();
}

DWORD ReplaceSteps::Flush(HANDLE file)
{
    return ::FlushFileBuffers(file) ? ERROR_SUCCESS : ::GetLastError();
}

DWORD ReplaceSteps::CarryOver(const std::wstring& original, const std::wstring& temp)
{
    const DWORD attributes = ::GetFileAttributesW(original.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return ERROR_SUCCESS;  // a new file: nothing to keep
    const DWORD carried = attributes & kCarriedAttributes;
    if (!::SetFileAttributesW(temp.c_str(), carried != 0 ? carried : FILE_ATTRIBUTE_NORMAL))
        return ::GetLastError();
    return CarryOverSecurity(original, temp);
}

DWORD ReplaceSteps::Rename(const std::wstring& original, const std::wstring& temp)
{
    if (!::MoveFileExW(temp.c_str(), original.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return ::GetLastError();
    return ERROR_SUCCESS;
}

ReplacementRefused::ReplacementRefused(const std::wstring& path, ReplaceObstacle obstacle,
                                       DWORD code)
    : RewriteError(path, code), m_obstacle(obstacle)
{
}

PreparedReplacement::PreparedReplacement(PreparedReplacement&& other) noexcept
    : m_steps(other.m_steps), m_path(std::move(other.m_path)),
      m_copyPath(std::move(other.m_copyPath)), m_copy(std::move(other.m_copy)),
      m_original(std::move(other.m_original))
{
}

PreparedReplacement& PreparedReplacement::operator=(PreparedReplacement&& other) noexcept
{
    if (this != &other) {
        Drop();
        m_steps = other.m_steps;
        m_path = std::move(other.m_path);
        m_copyPath = std::move(other.m_copyPath);
        m_copy = std::move(other.m_copy);
        m_original = std::move(other.m_original);
    }
    return *this;
}

DWORD PreparedReplacement::Commit() noexcept
{
    if (!Ready())
        return ERROR_INVALID_HANDLE;
    m_original.Reset();
    const DWORD error = m_steps->Rename(m_path, m_copyPath);
    if (error != ERROR_SUCCESS) {
        Drop();
        return error;
    }
    m_copy.Reset();
    return ERROR_SUCCESS;
}

void PreparedReplacement::Drop() noexcept
{
    m_original.Reset();
    if (!m_copy)
        return;
    m_copy.Reset();
    // Should the removal fail, the copy is a leftover like any other, which the
    // next replacement in the folder removes.
    Ignore(::DeleteFileW(m_copyPath.c_str()));
}

PreparedReplacement PrepareReplacement(const std::wstring& path, const ReplacementFill& fill,
                                       UniqueHandle original, ReplaceSteps& steps)
{
    // Made in the file's own directory, so that the rename stays on one volume.
    const std::wstring directory = RemoveFileSpec(path);
    RemoveLeftoversOnce(directory);
    // A refusal is found before the copy is made, so that it leaves nothing of
    // the user's changed, not even the folder's time stamp.
    if (!original)
        original = HoldOriginal(path, steps);

    UniqueHandle file;
    std::wstring tempPath;
    if (const DWORD error = steps.CreateTemporary(directory, file, tempPath);
        error != ERROR_SUCCESS) {
        throw ReplacementRefused(path,
                                 error == ERROR_ACCESS_DENIED
                                     ? ReplaceObstacle::FolderRefusesNewFiles
                                     : CopyObstacle(error),
                                 error);
    }
    TemporaryFileSink copy(steps, path, std::move(file), tempPath);
    ScopeGuard removeCopy([&copy, &tempPath] {
        copy.Close();
        Ignore(::DeleteFileW(tempPath.c_str()));
    });
    try {
        fill(copy);
        copy.Finish();
        if (const DWORD error = steps.CarryOver(path, tempPath); error != ERROR_SUCCESS)
            throw RewriteError(path, error);
    } catch (const ReplacementRefused&) {
        throw;
    } catch (const RewriteError& e) {
        throw ReplacementRefused(path, CopyObstacle(e.Code()), e.Code());
    }
    PreparedReplacement prepared;
    prepared.m_steps = &steps;
    prepared.m_path = path;
    prepared.m_copyPath = tempPath;
    prepared.m_copy = copy.Release();
    prepared.m_original = std::move(original);
    removeCopy.Dismiss();
    return prepared;
}

void ReplaceFileSafely(const std::wstring& path, const ReplacementFill& fill, UniqueHandle original,
                       ReplaceSteps& steps)
{
    PreparedReplacement prepared = PrepareReplacement(path, fill, std::move(original), steps);
    if (const DWORD error = prepared.Commit(); error != ERROR_SUCCESS)
        throw RewriteError(path, error);
}

void ReplaceFileSafely(const std::wstring& path, const ReplacementFill& fill)
{
    ReplaceSteps steps;
    ReplaceFileSafely(path, fill, UniqueHandle(), steps);
}

void RemoveLeftoverTemporaries(const std::wstring& directory) noexcept
{
    try {
        const std::wstring pattern = JoinPath(directory, std::wstring(kTemporaryPrefix) + L"*" +
                                                             std::wstring(kTemporarySuffix));
        WIN32_FIND_DATAW found{};
        // The pattern also matches short names; the rule below looks at the long one.
        const HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            return;
        const ScopeGuard closeSearch([search] { Ignore(::FindClose(search)); });
        do {
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
                !IsRemovableLeftover(found.cFileName))
                continue;
            // Opening with no sharing fails while anybody holds the file open, a
            // run that is still at work included, and the file goes when this
            // one handle closes.
            const std::wstring leftover = JoinPath(directory, found.cFileName);
            const UniqueHandle removal(::CreateFileW(leftover.c_str(), DELETE, 0, nullptr,
                                                     OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE,
                                                     nullptr));
        } while (::FindNextFileW(search, &found));
    } catch (...) {
        // Out of memory for a path: the leftovers wait for the next run.
    }
}

}  // namespace zentile
