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

// ShellExecuteW with verb "open"; does not wait. The program's window shows in its
// normal size and place without taking the foreground (SW_SHOWNOACTIVATE), so the
// keyboard stays where it was.
StartResult ShellOpen(const std::wstring& file, const std::wstring& parameters,
                      const std::wstring& directory);

}  // namespace zentile
