// The system calls of a file's replacement, one virtual each, so that tests can
// make a single one fail the way a full or vanished disk or another program
// would. Each gives ERROR_SUCCESS or the system's reason. Each call is defined
// beside the part of the replacement that makes it: the look for holders and the
// hold on the original (original_hold.cpp), the temporary file (temporary_file.cpp)
// and the rename (prepared_replacement.cpp).
#pragma once
#include <windows.h>

#include <string>

#include "platform/handles.h"

namespace zentile {

class ReplaceSteps {
public:
    virtual ~ReplaceSteps() = default;

    // The original.
    // One try to open the file to be replaced with what the rename over it
    // needs, reading, writing and deletion, sharing nothing: any other open
    // handle, whatever it shares, would refuse the rename, and so refuses this
    // open.
    virtual DWORD OpenOriginal(const std::wstring& path, UniqueHandle& file);
    // The pause before the next try when another program held the original.
    virtual void WaitForHolder(DWORD milliseconds);
    // One ReadFile of the original through the handle that holds it: what it
    // read goes to `got`, 0 at the end of the file.
    virtual DWORD Read(HANDLE file, char* buffer, DWORD capacity, DWORD& got);

    // The temporary file.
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

    // The rename.
    // Renames `temp` over `original` in one step. After a failure `original` is
    // exactly as it was.
    virtual DWORD Rename(const std::wstring& original, const std::wstring& temp);
};

}  // namespace zentile
