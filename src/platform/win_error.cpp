#include "platform/win_error.h"

#include "core/error_texts.h"
#include "core/ignore.h"
#include "platform/scope_guard.h"

namespace zentile {

std::wstring SystemErrorText(DWORD code)
{
    wchar_t* buffer = nullptr;
    const DWORD flags =
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    const DWORD length =
        ::FormatMessageW(flags, nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // The system's buffer is freed also when the copy runs out of memory.
    const ScopeGuard freeBuffer([buffer] { Ignore(::LocalFree(buffer)); });
    std::wstring text;
    if (length != 0 && buffer != nullptr)
        text.assign(buffer, length);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
        text.pop_back();
    if (text.empty())
        text = UnknownSystemErrorText(code);
    return text;
}

DWORD LastErrorOr(DWORD fallback)
{
    const DWORD error = ::GetLastError();
    return error != ERROR_SUCCESS ? error : fallback;
}

bool IsDiskFull(DWORD error)
{
    return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL;
}

UserError::UserError(std::wstring text) : m_text(std::move(text)) {}

const char* UserError::what() const noexcept
{
    return "Zentile error";
}

RewriteError::RewriteError(const std::wstring& path, DWORD code)
    : UserError(RewriteErrorText(path, SystemErrorText(code))), m_code(code)
{
}

}  // namespace zentile
