// Replacing a user's file so that its name always holds either the whole old or
// the whole new file: a complete, flushed copy is prepared beside it and takes
// its place in one rename. The layout rewrite and the settings write both go
// through PrepareReplacement.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "core/byte_stream.h"
#include "core/replace_obstacle.h"
#include "platform/handles.h"
#include "platform/win_error.h"

namespace zentile {

// The file that a replacement is to take the place of, opened with `access`
// (reading and writing unless told otherwise) and `share`; never created.
// Asking for write access refuses a file that is locked or denied to us, as an
// edit in place would be refused; a read-only file is refused as on Windows,
// also where the file system would let a privileged user write it anyway. An
// invalid handle, with the reason in GetLastError, when it cannot be opened.
UniqueHandle OpenForReplacement(const std::wstring& path, DWORD share,
                                DWORD access = GENERIC_READ | GENERIC_WRITE);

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
    // One try to open the file to be replaced with what the rename over it
    // needs: reading, writing and deletion, sharing only reading, so that
    // another program that holds it in any other way refuses the open.
    virtual DWORD OpenOriginal(const std::wstring& path, UniqueHandle& file);
    // The pause before the next try when another program held the original.
    virtual void WaitForHolder(DWORD milliseconds);
    // A new, empty temporary file of the program's own in `directory`, created
    // exclusively and open for writing; its path goes to `path`.
    virtual DWORD CreateTemporary(const std::wstring& directory, UniqueHandle& file,
                                  std::wstring& path);
    // One WriteFile; how much it took goes to `written`.
    virtual DWORD Write(HANDLE file, const char* data, DWORD size, DWORD& written);
    virtual DWORD Flush(HANDLE file);
    // Gives `temp` the attributes and, where it can be read, the security
    // descriptor of `original`.
    virtual DWORD CarryOver(const std::wstring& original, const std::wstring& temp);
    // Renames `temp` over `original` in one step. After a failure `original` is
    // exactly as it was.
    virtual DWORD Rename(const std::wstring& original, const std::wstring& temp);
};

// A replacement that could not be prepared: the RewriteError of the file, and
// what the system's reason establishes about the cause.
class ReplacementRefused : public RewriteError {
public:
    ReplacementRefused(const std::wstring& path, ReplaceObstacle obstacle, DWORD code);
    ReplaceObstacle Obstacle() const noexcept { return m_obstacle; }

private:
    ReplaceObstacle m_obstacle;
};

// The complete new copy of a file, flushed and given the file's attributes and
// security beside it, which waits for the one rename that puts it in place. A
// copy that is never renamed is removed by its owner; a killed run leaves it for
// RemoveLeftoverTemporaries.
class PreparedReplacement {
public:
    PreparedReplacement() noexcept = default;
    PreparedReplacement(PreparedReplacement&& other) noexcept;
    PreparedReplacement& operator=(PreparedReplacement&& other) noexcept;
    PreparedReplacement(const PreparedReplacement&) = delete;
    PreparedReplacement& operator=(const PreparedReplacement&) = delete;
    ~PreparedReplacement() { Drop(); }

    // Whether a copy waits for its rename.
    bool Ready() const noexcept { return m_copy.Valid(); }
    // Renames the copy over the file in one step: ERROR_SUCCESS, or the
    // system's reason with the file exactly as it was and the copy removed.
    // Either way nothing is prepared afterwards.
    DWORD Commit() noexcept;
    // Removes the copy; the file stays as it is.
    void Drop() noexcept;

private:
    friend PreparedReplacement PrepareReplacement(const std::wstring& path,
                                                  const ReplacementFill& fill,
                                                  UniqueHandle original, ReplaceSteps& steps);
    ReplaceSteps* m_steps = nullptr;
    std::wstring m_path;
    std::wstring m_copyPath;
    // Held from its creation until after its rename (see OpenHeld).
    UniqueHandle m_copy;
    // The hold on the original (the caller's, or the preparation's), closed
    // only right before the rename.
    UniqueHandle m_original;
};

// Prepares the replacement of the file `path` by what `fill` writes:
//  - the run's first replacement in the directory removes what killed or
//    failed runs left there (RemoveLeftoverTemporaries);
//  - unless the caller holds it as `original`, the file, where there is one,
//    is opened as ReplaceSteps::OpenOriginal opens it, to find a refusal or a
//    holder before anything is made: a hold that ends within about half a
//    second is waited for. From then until the rename the file is held so
//    that nobody else writes it, while other programs, the profile functions
//    included, may read it;
//  - `fill` writes to a new temporary file beside `path`, which is flushed and
//    given the file's attributes and security.
// Any failure leaves `path` exactly as it was and removes the temporary file;
// it throws what `fill` threw, or the ReplacementRefused of `path`.
PreparedReplacement PrepareReplacement(const std::wstring& path, const ReplacementFill& fill,
                                       UniqueHandle original, ReplaceSteps& steps);

// Prepares and commits in one call; a failed rename throws the RewriteError of
// `path`. `original`, the open original when the caller holds it, is closed
// only right before the rename, so that it stays locked until its replacement
// is on disk.
void ReplaceFileSafely(const std::wstring& path, const ReplacementFill& fill, UniqueHandle original,
                       ReplaceSteps& steps);
void ReplaceFileSafely(const std::wstring& path, const ReplacementFill& fill);

// Removes the program's own temporary files in `directory` that nobody holds
// open, which is what killed or failed runs left behind. A file that any
// process holds open stays, and so does every file whose name is not exactly
// one the program makes.
void RemoveLeftoverTemporaries(const std::wstring& directory) noexcept;

}  // namespace zentile
