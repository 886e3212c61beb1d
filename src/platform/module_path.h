// The full path of the running executable.
#pragma once
#include <windows.h>

#include <string>

namespace zentile {

// The whole path however long it is: the buffer grows until nothing is cut off.
std::wstring ModuleFileName(HMODULE module = nullptr);

}  // namespace zentile
