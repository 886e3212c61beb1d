#include "launch/launcher.h"

#include "core/command_lines.h"
#include "core/path.h"
#include "platform/error_box.h"
#include "platform/file_lookup.h"
#include "platform/shell.h"
#include "platform/win_error.h"

namespace zentile {

std::optional<std::wstring> FindTool(const std::wstring& appDir, std::wstring_view tool)
{
    for (const std::wstring& place : ToolSearchOrder(appDir, EnvironmentValue(L"PATH"), tool)) {
        if (FileIsThere(place))
            return place;
    }
    return std::nullopt;
}

std::optional<std::wstring> MissingFileText(std::wstring_view parameters,
                                            const std::wstring& appDir)
{
    const NeededFiles needed = FilesNeededBy(parameters);
    if (!FindTool(appDir, needed.tool))
        return MissingToolText(needed.tool, appDir);
    // The tool is handed the bare name and opens it in its working directory.
    if (!needed.layoutFile.empty() && !FileIsThere(JoinPath(appDir, needed.layoutFile)))
        return MissingLayoutFileText(needed.layoutFile, appDir);
    return std::nullopt;
}

bool LaunchToolCommand(HWND owner, std::wstring_view parameters, const std::wstring& appDir)
{
    if (const std::optional<std::wstring> missing = MissingFileText(parameters, appDir)) {
        ShowErrorBox(owner, missing->c_str());
        return false;
    }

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
