// The driver's conventions: errors name the call and the system's text, and waits poll a state
// until it holds or the time is up. The parts follow the header's sections: processes.cpp,
// windows.cpp, queries.cpp (in-process queries), input.cpp, screenshots.cpp.
#include "driver_internal.h"

#include <thread>

namespace uidriver {

std::string Win32ErrorMessage(const char* what, DWORD error)
{
    std::wstring text = SystemMessage(error);
    if (text.empty())
        text = L"unknown error";
    return std::string(what) + ": " + Utf8(text) + " (error " + std::to_string(error) + ")";
}

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs, DWORD pollMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (condition())
            return true;
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
}

}  // namespace uidriver
