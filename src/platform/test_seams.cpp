#include "platform/test_seams.h"

#include <cwchar>

namespace zentile {

DWORD InjectedFailure(const wchar_t* variable)
{
    wchar_t value[16] = {};
    const DWORD n = ::GetEnvironmentVariableW(variable, value, 16);
    if (n == 0 || n >= 16)
        return ERROR_SUCCESS;
    return static_cast<DWORD>(std::wcstoul(value, nullptr, 10));
}

}  // namespace zentile
