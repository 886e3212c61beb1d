#include "launch/launcher.h"

#include "core/command_lines.h"
#include "core/error_texts.h"
#include "core/path.h"
#include "platform/error_box.h"
#include "platform/file_lookup.h"
#include "platform/shell.h"
#include "platform/win_error.h"

namespace zentile {

namespace {

// Whether the interpreter, started in `appDir`, finds `tool`: in the program
// directory, or else on the search path, which it inherits from this process.
bool ToolIsThere(const std::wstring& appDir, std::wstring_view tool)
{
    if (FileIsThere(JoinPath(appDir, tool)))
        return true;
    const std::wstring path = EnvironmentValue(L"PATH");
    for (std::wstring_view rest = path; !rest.empty();) {
        const std::wstring place = NextToolPlace(appDir, rest, tool);
        if (!place.empty() && FileIsThere(place))
            return true;
    }
    return false;
}

}  // namespace

std::wstring MissingFileText(std::wstring_view parameters, const std::wstring& appDir)
{
    const NeededFiles needed = FilesNeededBy(parameters);
    if (!ToolIsThere(appDir, needed.tool))
        return NotFoundText(needed.tool, false, appDir);
    // The tool is handed the bare name and opens it in its working directory.
    if (!needed.layoutFile.empty() && !FileIsThere(JoinPath(appDir, needed.layoutFile)))
        return NotFoundText(needed.layoutFile, true, appDir);
    return {};
}

bool LaunchToolCommand(HWND owner, std::wstring_view parameters, const std::wstring& appDir)
{
    if (const std::wstring missing = MissingFileText(parameters, appDir); !missing.empty()) {
        ShowErrorBox(owner, missing.c_str());
        return false;
    }

    const std::wstring interpreter = InterpreterPath(SystemDirectory());
    const std::wstring params(parameters);

    const StartResult result = ShellOpen(interpreter, params, appDir);
    if (result.started)
        return true;

    ShowErrorBox(
        owner, CannotStartText(interpreter, params, appDir, SystemErrorText(result.error)).c_str());
    return false;
}

}  // namespace zentile
