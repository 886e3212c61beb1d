// Replacing a user's file so that its name always holds either the whole old or
// the whole new file: a complete, flushed copy takes its place in one rename.
// The layout rewrite and the settings write both go through ReplaceFileSafely.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "core/byte_stream.h"
#include "core/replace_check.h"
#include "platform/handles.h"

namespace zentile {

// The file that a replacement is to take the place of, opened for reading and
// writing with `share`; never created. Asking for write access refuses a file
// that is locked or denied to us, as an edit in place would be refused; a
// read-only file is refused as on Windows, also where the file system would let
// a privileged user write it anyway. An invalid handle, with the reason in
// GetLastError, when it cannot be opened.
UniqueHandle OpenForReplacement(const std::wstring& path, DWORD share);

// The temporary file, as the fill of a replacement sees it.
class ReplacementSink : public ByteSink {
public:
    // For a platform function that changes a file only by its name: runs `edit`
    // on the temporary file, which by then holds everything written so far.
    // `edit` returns false when it failed, with the reason in GetLastError.
    virtual void EditByName(const std::function<bool(const std::wstring& path)>& edit) = 0;
};

// Writes the new content of a file.
using ReplacementFill = std::function<void(ReplacementSink& copy)>;

// The system calls of a replacement, one virtual each, so that tests can make a
// single one fail the way a full or vanished disk would. Each gives
// ERROR_SUCCESS or the system's reason.
class ReplaceSteps {
public:
    virtual ~ReplaceSteps() = default;
    // A new, empty temporary file of the program's own in `directory`, created
    // exclusively and open for writing; its path goes to `path`.
    virtual DWORD CreateTemporary(const std::wstring& directory, UniqueHandle& file,
                                  std::wstring& path);
    // One WriteFile; how much it took goes to `written`.
    virtual DWORD Write(HANDLE file, const char* data, DWORD size, DWORD& written);
    virtual DWORD Flush(HANDLE file);
    // Gives `temp` the attributes and, where it can be read, the security
    // descriptor of `original`, then renames it over `original` in one step.
    // After a failure `original` is exactly as it was.
    virtual DWORD Replace(const std::wstring& original, const std::wstring& temp);
};

// Replaces the file `path` with what `fill` writes:
//  - the run's first replacement in the directory removes what killed or
//    failed runs left there (RemoveLeftoverTemporaries);
//  - `fill` writes to a new temporary file beside `path`, which is flushed;
//  - `original`, the open original when the caller holds it, is closed only
//    now, so that it stays locked until its replacement is on disk;
//  - one rename puts the copy in its place.
// Any failure leaves `path` exactly as it was and removes the temporary file;
// it throws what `fill` threw, or the RewriteError of `path` (its name and the
// system's reason).
void ReplaceFileSafely(const std::wstring& path, const ReplacementFill& fill, UniqueHandle original,
                       ReplaceSteps& steps);
void ReplaceFileSafely(const std::wstring& path, const ReplacementFill& fill);

// Whether `path` could be replaced now, found without changing anything of the
// user's: a copy can be made beside it (by `steps`, as a replacement makes it,
// and removed again at once), and the file, where there is one, is neither a
// folder nor refused as OpenForReplacement refuses it, nor held open by anybody,
// which would make the rename over it fail.
ReplaceCheck CheckReplacement(const std::wstring& path, ReplaceSteps& steps);
ReplaceCheck CheckReplacement(const std::wstring& path);

// Removes the program's own temporary files in `directory` that nobody holds
// open, which is what killed or failed runs left behind. A file that any
// process holds open stays, and so does every file whose name is not exactly
// one the program makes.
void RemoveLeftoverTemporaries(const std::wstring& directory) noexcept;

}  // namespace zentile
