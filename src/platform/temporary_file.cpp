#include "platform/temporary_file.h"

#include "core/path.h"
#include "core/temp_names.h"
#include "platform/file_security.h"
#include "platform/win_error.h"

#include <algorithm>
#include <cstdint>

namespace zentile {

namespace {

// Attributes a file keeps across a replacement; the rest describe the new file
// itself. A read-only file is never replaced, and a read-only temporary file
// could not be removed after a failed rename.
constexpr DWORD kCarriedAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                     FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED |
                                     FILE_ATTRIBUTE_OFFLINE;

// The most that one WriteFile is asked to take.
constexpr std::size_t kLargestWrite = 0x10000000u;

// The temporary file as it is held from its creation until after its rename.
// The clean-up of leftovers removes only a file that it can open unshared, which
// fails while this handle is open: nobody holding a temporary file is the whole
// sign that its run has ended. The rename of an open file works when its handle
// shares deletion (the rename opens the file for deletion beside it), and the
// unshared open still fails because this handle writes. So the file is never
// closed before the rename: there is no moment in which a complete copy belongs
// to nobody while its run goes on, and a run killed at any point leaves a file
// that nobody holds.
UniqueHandle OpenTemporaryFile(const std::wstring& path, DWORD disposition)
{
    return UniqueHandle(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                      disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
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

DWORD ReplaceSteps::CreateTemporary(const std::wstring& directory, UniqueHandle& file,
                                    std::wstring& path)
{
    static std::uint32_t sequence = 0;
    const auto processId = static_cast<std::uint32_t>(::GetCurrentProcessId());
    // A name can only be taken by a file that is still held open, so a few tries suffice.
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < 64; ++attempt) {
        path = JoinPath(directory, TemporaryFileName(processId, sequence++));
        file = OpenTemporaryFile(path, CREATE_NEW);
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

TemporaryFileSink::TemporaryFileSink(ReplaceSteps& steps, const std::wstring& reported,
                                     UniqueHandle file, const std::wstring& path)
    : m_steps(steps), m_reported(reported), m_file(std::move(file)), m_path(path)
{
    m_buffer.reserve(kBufferSize);
}

void TemporaryFileSink::Write(const char* data, std::size_t size)
{
    if (m_buffer.size() + size > kBufferSize)
        Drain();
    if (size >= kBufferSize)
        WriteThrough(data, size);
    else
        m_buffer.insert(m_buffer.end(), data, data + size);
}

void TemporaryFileSink::EditByName(const std::function<bool(const std::wstring& path)>& edit)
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
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        0, nullptr));
    if (!identity)
        Fail(::GetLastError());
    m_file.Reset();
    if (!edit(m_path))
        Fail(LastErrorOr(ERROR_WRITE_FAULT));
    m_file = OpenTemporaryFile(m_path, OPEN_EXISTING);
    if (!m_file)
        Fail(::GetLastError());
    if (!SameFile(identity.Get(), m_file.Get()))
        Fail(ERROR_FILE_INVALID);
}

void TemporaryFileSink::Finish()
{
    Drain();
    FailOnError(m_steps.Flush(m_file.Get()));
}

// The one loop that writes a file, in pieces that a single WriteFile takes.
void TemporaryFileSink::WriteThrough(const char* data, std::size_t size)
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

void TemporaryFileSink::Drain()
{
    if (!m_buffer.empty())
        WriteThrough(m_buffer.data(), m_buffer.size());
    m_buffer.clear();
}

void TemporaryFileSink::FailOnError(DWORD error) const
{
    if (error != ERROR_SUCCESS)
        Fail(error);
}

void TemporaryFileSink::Fail(DWORD error) const
{
    throw RewriteError(m_reported, error);
}

}  // namespace zentile
