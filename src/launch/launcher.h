// Starting the sibling tools through the command interpreter.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

namespace zentile {

// Why the command `parameters` cannot do its job in `appDir`: the text of the error
// box that names the missing tool or layout file and where it was looked for. The
// tool is looked for where the interpreter finds it, in the program directory and
// then on the search path; the layout file in the program directory. Empty when
// both are there.
std::wstring MissingFileText(std::wstring_view parameters, const std::wstring& appDir);

// Starts the system's own cmd.exe with `parameters`, in the program directory,
// without waiting. Its console window shows in its normal size and place but does
// not take the keyboard from the confirmation. A command whose tool or layout file is
// missing is not started, and neither is one whose interpreter cannot start: the
// error box says what and why, and the result is false. What the tool then does
// inside the interpreter is not the program's to see.
bool LaunchToolCommand(HWND owner, std::wstring_view parameters, const std::wstring& appDir);

}  // namespace zentile
