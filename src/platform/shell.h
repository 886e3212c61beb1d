// Starting a program through the shell, and the system directory.
#pragma once
#include <windows.h>

#include <string>

namespace zentile {

// The system directory, where the system's own command interpreter lives.
std::wstring SystemDirectory();

struct StartResult {
    bool started;
    DWORD error;  // the system's reason when not started
};

// ShellExecuteW with verb "open" and a normal window; does not wait.
StartResult ShellOpen(const std::wstring& file, const std::wstring& parameters,
                      const std::wstring& directory);

}  // namespace zentile
