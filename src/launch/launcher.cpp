#include "launch/launcher.h"

#include "launch/command_lines.h"
#include "platform/dialog.h"
#include "platform/shell.h"
#include "platform/win_error.h"

#include <cwchar>

namespace zentile {

namespace {
// Only ever makes a start fail; it cannot change what would be started.
DWORD InjectedFailure()
{
    wchar_t value[16] = {};
    const DWORD n = ::GetEnvironmentVariableW(kLaunchFailureVariable, value, 16);
    if (n == 0 || n >= 16)
        return ERROR_SUCCESS;
    return static_cast<DWORD>(std::wcstoul(value, nullptr, 10));
}
}  // namespace

bool LaunchToolCommand(HWND owner, std::wstring_view parameters, const std::wstring& appDir)
{
    const std::wstring interpreter = InterpreterPath(SystemDirectory());
    const std::wstring params(parameters);

    StartResult result{false, InjectedFailure()};
    if (result.error == ERROR_SUCCESS)
        result = ShellOpen(interpreter, params, appDir);
    if (result.started)
        return true;

    const std::wstring text = L"Zentile could not start " + interpreter + L" " + params +
                              L"\r\nin " + appDir + L".\r\n\r\n" + SystemErrorText(result.error);
    ShowErrorBox(owner, text.c_str());
    return false;
}

}  // namespace zentile
