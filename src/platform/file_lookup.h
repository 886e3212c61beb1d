// Asking the system whether a file is there, and what the environment holds.
#pragma once
#include <windows.h>

#include <string>

namespace zentile {

// False only when the system says that nothing, or a folder, is at `path`. A file
// that cannot be looked at (a folder that may not be listed, say) counts as there:
// the interpreter then decides, as it would without the question.
bool FileIsThere(const std::wstring& path);

// The value of one of this process's environment variables; empty when it is not set.
std::wstring EnvironmentValue(const wchar_t* name);

}  // namespace zentile
