#include "platform/shell.h"

#include <shellapi.h>

#include "core/error_texts.h"
#include "platform/win_error.h"

namespace zentile {

std::wstring SystemDirectory()
{
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const UINT length = ::GetSystemDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
        if (length == 0)
            throw UserError(NoSystemDirectoryText(SystemErrorText(::GetLastError())));
        if (length < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        buffer.resize(length + 1);
    }
}

namespace {
// ShellExecuteW reports small codes of its own; the last error is the better
// reason where the system set one.
DWORD ReasonFor(INT_PTR code, DWORD lastError)
{
    if (lastError != ERROR_SUCCESS)
        return lastError;
    switch (code) {
    case 0:
        return ERROR_OUTOFMEMORY;
    case SE_ERR_FNF:
        return ERROR_FILE_NOT_FOUND;
    case SE_ERR_PNF:
        return ERROR_PATH_NOT_FOUND;
    case SE_ERR_ACCESSDENIED:
        return ERROR_ACCESS_DENIED;
    case SE_ERR_OOM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case SE_ERR_SHARE:
        return ERROR_SHARING_VIOLATION;
    case SE_ERR_NOASSOC:
        return ERROR_NO_ASSOCIATION;
    default:
        return ERROR_GEN_FAILURE;
    }
}
}  // namespace

StartResult ShellOpen(const std::wstring& file, const std::wstring& parameters,
                      const std::wstring& directory)
{
    ::SetLastError(ERROR_SUCCESS);
    // Shown normally, the interpreter's console window would take the foreground
    // from the confirmation while the tool runs and leave it with no window when it
    // closes: Enter would never reach the confirmation.
    HINSTANCE h = ::ShellExecuteW(nullptr, L"open", file.c_str(), parameters.c_str(),
                                  directory.c_str(), SW_SHOWNOACTIVATE);
    const DWORD lastError = ::GetLastError();
    const auto code = reinterpret_cast<INT_PTR>(h);
    if (code > 32)
        return {true, ERROR_SUCCESS};
    return {false, ReasonFor(code, lastError)};
}

}  // namespace zentile
