// Replacing a user's file so that its name always holds either the whole old or
// the whole new file: a complete, flushed copy takes its place in one rename.
#pragma once
#include <windows.h>

#include <string>

#include "platform/handles.h"

namespace zentile {

// A new, empty temporary file of the program's own in `directory`, created
// exclusively and open for writing with no sharing; its path goes to `path`.
// An invalid handle, with the system's reason in `error`, when none can be made.
UniqueHandle CreateTemporaryFile(const std::wstring& directory, std::wstring& path, DWORD& error);

// Removes the program's own temporary files in `directory` that a killed or
// failed run left behind. A file that any process holds open stays, and so does
// every file whose name is not exactly one the program makes.
void RemoveLeftoverTemporaries(const std::wstring& directory) noexcept;

// Gives `temp` the attributes and, where it can be read, the security descriptor
// of `original`, then renames it over `original` in one step. ERROR_SUCCESS, or
// the system's reason; after a failure `original` is exactly as it was.
DWORD ReplaceByRename(const std::wstring& original, const std::wstring& temp);

}  // namespace zentile
