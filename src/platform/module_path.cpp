#include "platform/module_path.h"

#include "core/error_texts.h"
#include "platform/win_error.h"

namespace zentile {

std::wstring ModuleFileName(HMODULE module)
{
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD capacity = static_cast<DWORD>(buffer.size());
        ::SetLastError(ERROR_SUCCESS);
        const DWORD length = ::GetModuleFileNameW(module, buffer.data(), capacity);
        if (length == 0)
            throw UserError(NoOwnPathText(SystemErrorText(::GetLastError())));
        // A cut-off path fills the buffer completely (and the system says so).
        if (length < capacity && ::GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
            buffer.resize(length);
            return buffer;
        }
        if (buffer.size() >= 32768 * 2)
            throw UserError(kOwnPathTooLongText);
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace zentile
