// What the driver's parts share and the header does not show.
#pragma once

#include "uidriver.h"

#include <chrono>
#include <stdexcept>
#include <string>

#include "win_text.h"

namespace uidriver {

using Clock = std::chrono::steady_clock;

[[noreturn]] inline void ThrowWin32(const char* what, DWORD error = GetLastError())
{
    throw std::runtime_error(Win32ErrorMessage(what, error));
}

// A window that did not answer a message within the time given: busy, hung, or gone meanwhile.
struct NoAnswer : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void Throw(const std::string& what)
{
    throw std::runtime_error(what);
}

// The top-level window that `hwnd` belongs to (itself if it is one).
inline HWND TopLevelOf(HWND hwnd)
{
    HWND root = GetAncestor(hwnd, GA_ROOT);
    return root ? root : hwnd;
}

}  // namespace uidriver
