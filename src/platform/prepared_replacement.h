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
#include "platform/replace_steps.h"
#include "platform/temporary_file.h"
#include "platform/win_error.h"

namespace zentile {

// Writes the new content of a file to `copy`; `original` reads the file as it is
// (nothing for a file that does not exist yet).
using ReplacementFill = std::function<void(ByteSource& original, ReplacementSink& copy)>;

// A replacement that could not be prepared: the RewriteError of the file, and
// what the system's reason establishes about the cause.
class PreparationError : public RewriteError {
public:
    PreparationError(const std::wstring& path, ReplaceObstacle obstacle, DWORD code);
    ReplaceObstacle Obstacle() const noexcept { return m_obstacle; }

private:
    ReplaceObstacle m_obstacle;
};

// How a commit ended: ERROR_SUCCESS, or the system's reason and what the file's
// state then established (FileInUse while another program had it open, else
// Unexplained).
struct CommitResult {
    DWORD error = ERROR_SUCCESS;
    ReplaceObstacle obstacle = ReplaceObstacle::None;
};

// The complete new copy of a file, flushed and given the file's attributes and
// security beside it, which waits for the one rename that puts it in place. A
// copy that is never renamed is removed by its owner; a killed run leaves it for
// RemoveLeftoverTemporaries. It renames through the steps it was prepared with,
// which its maker keeps until then.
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
    // Lets go of the original and renames the copy over it in one step. A rename
    // that another program's handle on the file refuses is tried again for
    // about half a second, as a scanner's or an indexer's moment with the file
    // ends. On failure the file is exactly as it was and the copy is removed.
    // Either way nothing is prepared afterwards.
    CommitResult Commit() noexcept;
    // Removes the copy; the file stays as it is.
    void Drop() noexcept;

private:
    friend PreparedReplacement PrepareReplacement(const std::wstring& path,
                                                  const ReplacementFill& fill,
                                                  UniqueHandle original, ReplaceSteps& steps);
    ReplaceSteps* m_steps = nullptr;
    std::wstring m_path;
    std::wstring m_copyPath;
    // Held from its creation until after its rename (see TemporaryFileSink).
    UniqueHandle m_copy;
    // The hold on the original (the caller's, or the preparation's), closed
    // right before the rename, which another handle on the file would refuse.
    UniqueHandle m_original;
};

// Prepares the replacement of the file `path` by what `fill` writes:
//  - the run's first replacement in the directory removes what killed or
//    failed runs left there (RemoveLeftoversOnce);
//  - unless the caller holds it as `original`, the file, where there is one,
//    is looked at and held (HoldOriginalWhenFree), to find a refusal or a
//    holder before anything is made: a hold that ends within about half a
//    second is waited for. Until the commit lets go of it right before the
//    rename, the hold lets other programs, the profile functions included,
//    read the file, and nobody else write it;
//  - `fill` reads the file through that hold and writes to a new temporary file
//    beside `path`, which is flushed and given the file's attributes and
//    security.
// Any failure leaves `path` exactly as it was and removes the temporary file;
// it throws what `fill` threw, or the PreparationError of `path`. `steps` must
// outlive the result, which renames through them.
PreparedReplacement PrepareReplacement(const std::wstring& path, const ReplacementFill& fill,
                                       UniqueHandle original, ReplaceSteps& steps);

// Prepares and commits in one call; a failed rename throws the RewriteError of
// `path`. `original`, the open original when the caller holds it, is closed
// only right before the rename, so that it stays locked until its replacement
// is on disk.
void ReplaceFileSafely(const std::wstring& path, const ReplacementFill& fill, UniqueHandle original,
                       ReplaceSteps& steps);
void ReplaceFileSafely(const std::wstring& path, const ReplacementFill& fill);

}  // namespace zentile
