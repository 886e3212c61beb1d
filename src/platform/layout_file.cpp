#include "platform/layout_file.h"

#include "platform/win_error.h"

namespace zentile {

UniqueHandle LayoutReplaceSteps::OpenExclusive(const std::wstring& path)
{
    return OpenForReplacement(path, 0);
}

DWORD LayoutReplaceSteps::Read(HANDLE file, char* buffer, DWORD capacity, DWORD& got)
{
    return ::ReadFile(file, buffer, capacity, &got, nullptr) ? ERROR_SUCCESS : ::GetLastError();
}

std::size_t LayoutFileSource::Read(char* buffer, std::size_t capacity)
{
    const DWORD want = capacity > 0x10000000u ? 0x10000000u : static_cast<DWORD>(capacity);
    DWORD got = 0;
    if (const DWORD error = m_steps.Read(m_file, buffer, want, got); error != ERROR_SUCCESS)
        throw RewriteError(m_path, error);
    return got;
}

}  // namespace zentile
