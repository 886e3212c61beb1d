// What keeps a file from being replaced by a complete copy of its new content,
// as far as the system's reason establishes it. Found while the copy is
// prepared, before anything starts whose outcome the file is to record.
#pragma once

namespace zentile {

enum class ReplaceObstacle {
    None,
    FolderRefusesNewFiles,  // access to the folder denied: no copy can be made beside the file
    FileIsAFolder,          // a folder has the file's name
    FileInUse,              // another program has the file open
    FileReadOnly,           // the file's read-only attribute is set
    FileNotWritable,        // this account may not change the file
    FileNotDeletable,       // this account may change the file but not delete it
    DiskFull,               // the disk that is to hold the copy is full
    Unexplained,            // any other reason, which says no more than its own text
};

}  // namespace zentile
