// What keeps a file from being replaced by a complete copy of its new content,
// found before anything starts whose outcome the file is to record.
#pragma once
#include <cstdint>

namespace zentile {

enum class ReplaceObstacle {
    None,
    FolderRefusesNewFiles,  // no copy can be made beside the file
    FileIsAFolder,          // a folder has the file's name
    FileInUse,              // another program holds the file open
    FileNotWritable,        // read-only, or this account may not change it
};

struct ReplaceCheck {
    ReplaceObstacle obstacle = ReplaceObstacle::None;
    std::uint32_t error = 0;  // the system's error code for the obstacle
    bool operator==(const ReplaceCheck&) const = default;
};

}  // namespace zentile
