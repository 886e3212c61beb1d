// Starting the sibling tools through the command interpreter.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

namespace zentile {

// Starts the system's own cmd.exe with `parameters`, in the program directory
// and a normal window, without waiting. When the interpreter itself cannot be
// started, the error box names what and why, and the result is false; what the
// tool then does inside the interpreter is not the program's to see.
bool LaunchToolCommand(HWND owner, std::wstring_view parameters, const std::wstring& appDir);

}  // namespace zentile
