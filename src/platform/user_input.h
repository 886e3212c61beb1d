// What the user's hands do, as a window of the program needs to see it: every button
// and key wherever it goes, and a key that repeats because it is held down.
#pragma once
#include <windows.h>

#include <optional>

#include "core/foreground.h"

namespace zentile {

// While it lives, the mouse and the keyboard report every input to `window` as
// WM_INPUT, also input that goes to other programs' windows. Raw input costs the
// input nothing: unlike a low-level hook, nothing waits for the window's thread,
// and the system never removes it on its own. `Active()` says whether the system
// took the registration.
class RawInputSink {
public:
    explicit RawInputSink(HWND window) noexcept;
    ~RawInputSink();
    RawInputSink(const RawInputSink&) = delete;
    RawInputSink& operator=(const RawInputSink&) = delete;

    bool Active() const noexcept { return m_active; }

private:
    bool m_active = false;
};

// What a WM_INPUT of a RawInputSink for `window` reports, read while it is being
// handled (the pointer's place is the message's). Nothing for a report that cannot be
// read or comes from another device.
std::optional<InputSeen> ReadRawInput(HWND window, WPARAM wParam, LPARAM lParam) noexcept;

// From now on the dialog manager gives the dialog no key-down of `vk` whose key was
// already down (a repeat while it is held) as long as `control` has the focus: the
// control asks for it, and lets it pass unused. A fresh press acts as before.
// Lasts as long as the control.
bool RefuseKeyRepeats(HWND control, UINT vk) noexcept;

}  // namespace zentile
