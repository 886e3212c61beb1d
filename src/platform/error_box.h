// The program's error box: its text, an exclamation mark and an OK button.
#pragma once
#include <windows.h>

namespace zentile {

void ShowErrorBox(HWND owner, const wchar_t* text) noexcept;

// Shows the error box for the exception being handled: its text, or a plain
// sentence for an exception that carries none meant for the user.
void ReportCurrentException(HWND owner) noexcept;

}  // namespace zentile
