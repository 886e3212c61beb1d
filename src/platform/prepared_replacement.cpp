#include "platform/prepared_replacement.h"

#include "core/ignore.h"
#include "core/path.h"
#include "platform/leftover_removal.h"
#include "platform/original_hold.h"
#include "platform/scope_guard.h"

namespace zentile {

namespace {

// Whether a rename's failure is what another handle on the file gives: the
// system refuses a rename over a file that any other handle has open.
bool RefusedByAHandle(DWORD error)
{
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
}

// What a failure to make the copy establishes.
ReplaceObstacle CopyObstacle(DWORD error)
{
    return IsDiskFull(error) ? ReplaceObstacle::DiskFull : ReplaceObstacle::Unexplained;
}

}  // namespace

PreparedReplacement PrepareReplacement(const std::wstring& path, const ReplacementFill& fill,
                                       UniqueHandle original, ReplaceSteps& steps)
{
    // Made in the file's own directory, so that the rename stays on one volume.
    const std::wstring directory = RemoveFileSpec(path);
    RemoveLeftoversOnce(directory);

    // A refusal is found before the copy is made, so that it leaves nothing of
    // the user's changed, not even the folder's time stamp.
    if (!original) {
        if (const DWORD error = HoldOriginalWhenFree(path, steps, original); error != ERROR_SUCCESS)
            throw PreparationError(path, OriginalObstacle(path, error), error);
    }

    UniqueHandle file;
    std::wstring tempPath;
    if (const DWORD error = steps.CreateTemporary(directory, file, tempPath);
        error != ERROR_SUCCESS) {
        throw PreparationError(path,
                               error == ERROR_ACCESS_DENIED ? ReplaceObstacle::FolderRefusesNewFiles
                                                            : CopyObstacle(error),
                               error);
    }
    TemporaryFileSink copy(steps, path, std::move(file), tempPath);
    ScopeGuard removeCopy([&copy, &tempPath] {
        copy.Close();
        Ignore(::DeleteFileW(tempPath.c_str()));
    });

    try {
        OriginalSource current(steps, original.Get(), path);
        fill(current, copy);
        copy.Finish();
        if (const DWORD error = steps.CarryOver(path, tempPath); error != ERROR_SUCCESS)
            throw RewriteError(path, error);
    } catch (const PreparationError&) {
        throw;
    } catch (const RewriteError& e) {
        throw PreparationError(path, CopyObstacle(e.Code()), e.Code());
    }

    PreparedReplacement prepared;
    prepared.m_steps = &steps;
    prepared.m_path = path;
    prepared.m_copyPath = tempPath;
    prepared.m_copy = copy.Release();
    prepared.m_original = std::move(original);
    removeCopy.Dismiss();
    return prepared;
}

CommitResult PreparedReplacement::Commit() noexcept
{
    if (!Ready())
        return {ERROR_INVALID_HANDLE, ReplaceObstacle::Unexplained};
    m_original.Reset();
    const DWORD error = RetryWhileHeld(*m_steps, RefusedByAHandle,
                                       [this] { return m_steps->Rename(m_path, m_copyPath); });
    if (error != ERROR_SUCCESS) {
        Drop();
        const bool held = RefusedByAHandle(error) && OpenElsewhere(m_path, *m_steps);
        return {error, held ? ReplaceObstacle::FileInUse : ReplaceObstacle::Unexplained};
    }
    m_copy.Reset();
    return {};
}

void PreparedReplacement::Drop() noexcept
{
    m_original.Reset();
    if (!m_copy)
        return;
    m_copy.Reset();
    // Should the removal fail, the copy is a leftover like any other, which the
    // next replacement in the folder removes.
    Ignore(::DeleteFileW(m_copyPath.c_str()));
}

DWORD ReplaceSteps::Rename(const std::wstring& original, const std::wstring& temp)
{
    if (!::MoveFileExW(temp.c_str(), original.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return ::GetLastError();
    return ERROR_SUCCESS;
}

void ReplaceFileSafely(const std::wstring& path, const ReplacementFill& fill, UniqueHandle original,
                       ReplaceSteps& steps)
{
    PreparedReplacement prepared = PrepareReplacement(path, fill, std::move(original), steps);
    if (const CommitResult result = prepared.Commit(); result.error != ERROR_SUCCESS)
        throw RewriteError(path, result.error);
}

void ReplaceFileSafely(const std::wstring& path, const ReplacementFill& fill)
{
    ReplaceSteps steps;
    ReplaceFileSafely(path, fill, UniqueHandle(), steps);
}

PreparationError::PreparationError(const std::wstring& path, ReplaceObstacle obstacle, DWORD code)
    : RewriteError(path, code), m_obstacle(obstacle)
{
}

PreparedReplacement::PreparedReplacement(PreparedReplacement&& other) noexcept
    : m_steps(other.m_steps), m_path(std::move(other.m_path)),
      m_copyPath(std::move(other.m_copyPath)), m_copy(std::move(other.m_copy)),
      m_original(std::move(other.m_original))
{
}

PreparedReplacement& PreparedReplacement::operator=(PreparedReplacement&& other) noexcept
{
    if (this != &other) {
        Drop();
        m_steps = other.m_steps;
        m_path = std::move(other.m_path);
        m_copyPath = std::move(other.m_copyPath);
        m_copy = std::move(other.m_copy);
        m_original = std::move(other.m_original);
    }
    return *this;
}

}  // namespace zentile
