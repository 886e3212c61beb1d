// The platform's profile functions for the settings file.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/replace_obstacle.h"
#include "platform/prepared_replacement.h"
#include "platform/replace_steps.h"

namespace zentile {

// GetPrivateProfileIntW: the key's value, or the default when the file, the
// section or the key is missing.
std::uint32_t ReadProfileInt(const std::wstring& path, std::wstring_view section,
                             std::wstring_view key, int defaultValue);

// A write of one key, prepared: a copy of the file with the key set waits beside
// it for the rename that puts it in place, or the reason why there is none.
class PreparedProfileWrite {
public:
    explicit PreparedProfileWrite(PreparedReplacement copy) noexcept : m_copy(std::move(copy)) {}
    PreparedProfileWrite(ReplaceObstacle obstacle, std::uint32_t error) noexcept
        : m_obstacle(obstacle), m_error(error)
    {
    }

    // ReplaceObstacle::None when the copy waits or went in place; else what
    // kept the file from being written, and the system's error code.
    ReplaceObstacle Obstacle() const noexcept { return m_obstacle; }
    std::uint32_t Error() const noexcept { return m_error; }

    // Puts the copy in place: 0 (ERROR_SUCCESS), or the system's error code with
    // the file exactly as it was; for a write that was not prepared, its error.
    std::uint32_t Commit() noexcept;

private:
    PreparedReplacement m_copy;
    ReplaceObstacle m_obstacle = ReplaceObstacle::None;
    std::uint32_t m_error = 0;
};

// WritePrivateProfileStringW, prepared: the key is set in a copy of the file, and
// everything else of the file stays as it was. The copy replaces the file in one
// step at Commit, so that the file is never found empty or half-written; until
// then the file is untouched, and a copy that is never committed goes. A missing
// file is created; a read-only file or one that another program holds is not
// changed. The copy renames through `steps`, which must outlive it.
PreparedProfileWrite PrepareProfileText(const std::wstring& path, std::wstring_view section,
                                        std::wstring_view key, std::wstring_view value,
                                        ReplaceSteps& steps);

// Prepares and commits in one: 0 (ERROR_SUCCESS) when the write succeeded, else
// the system's error code; the file is then exactly as it was.
std::uint32_t WriteProfileText(const std::wstring& path, std::wstring_view section,
                               std::wstring_view key, std::wstring_view value);

}  // namespace zentile
