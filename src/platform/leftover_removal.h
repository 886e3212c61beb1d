// The removal of the temporary files that killed or failed runs left beside the
// files they were replacing.
#pragma once
#include <string>

namespace zentile {

// Removes the program's own temporary files in `directory` that nobody holds
// open, which is what killed or failed runs left behind. A file that any
// process holds open stays, and so does every file whose name is not exactly
// one the program makes.
void RemoveLeftoverTemporaries(const std::wstring& directory) noexcept;

// The same, once a run for each directory: before the run's first replacement
// there. The run removes its own temporary files itself.
void RemoveLeftoversOnce(const std::wstring& directory) noexcept;

}  // namespace zentile
