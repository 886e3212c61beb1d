// Path arithmetic on Windows path strings, without touching the file system.
#pragma once
#include <string>
#include <string_view>

namespace zentile {

// The directory part of a path, as the shell's "remove file spec" gives it:
// the last component and the backslash before it go, a drive root keeps its
// backslash ("C:\Zentile.exe" -> "C:\"), and a UNC share keeps its name.
std::wstring RemoveFileSpec(std::wstring_view path);

// `directory` + "\" + `name`, the way every file name of the program is formed.
// A root directory therefore gives two backslashes in a row, which Windows accepts.
std::wstring JoinPath(std::wstring_view directory, std::wstring_view name);

}  // namespace zentile
