#include "launch/launcher.h"

#include "core/command_lines.h"
#include "platform/error_box.h"
#include "platform/shell.h"
#include "platform/win_error.h"

namespace zentile {

bool LaunchToolCommand(HWND owner, std::wstring_view parameters, const std::wstring& appDir)
{
    const std::wstring interpreter = InterpreterPath(SystemDirectory());
    const std::wstring params(parameters);

    const StartResult result = ShellOpen(interpreter, params, appDir);
    if (result.started)
        return true;

    const std::wstring text = L"Zentile could not start " + interpreter + L" " + params +
                              L"\r\nin " + appDir + L".\r\n\r\n" + SystemErrorText(result.error);
    ShowErrorBox(owner, text.c_str());
    return false;
}

}  // namespace zentile
