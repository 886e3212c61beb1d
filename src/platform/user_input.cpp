#include "platform/user_input.h"

#include <commctrl.h>

namespace zentile {

namespace {
constexpr USHORT kGenericDesktop = 0x01;
constexpr USHORT kMouse = 0x02;
constexpr USHORT kKeyboard = 0x06;

bool Register(HWND window, DWORD flags) noexcept
{
    const RAWINPUTDEVICE devices[] = {{kGenericDesktop, kMouse, flags, window},
                                      {kGenericDesktop, kKeyboard, flags, window}};
    return ::RegisterRawInputDevices(devices, 2, sizeof devices[0]) != FALSE;
}

constexpr USHORT kButtonsDown = RI_MOUSE_LEFT_BUTTON_DOWN | RI_MOUSE_RIGHT_BUTTON_DOWN |
                                RI_MOUSE_MIDDLE_BUTTON_DOWN | RI_MOUSE_BUTTON_4_DOWN |
                                RI_MOUSE_BUTTON_5_DOWN;

InputSeen::Kind PointerKind(const RAWMOUSE& mouse) noexcept
{
    if ((mouse.usButtonFlags & kButtonsDown) != 0)
        return InputSeen::Kind::ButtonDown;
    if (mouse.usButtonFlags == 0)
        return InputSeen::Kind::PointerMove;
    return InputSeen::Kind::Other;  // a button let go, a wheel turned
}

// Bit 30 of a key message's lParam: the key was down before this message.
constexpr LPARAM kPreviousKeyState = LPARAM{1} << 30;

constexpr UINT_PTR kRepeatSubclass = 1;

LRESULT CALLBACK RefuseRepeatsProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR id, DWORD_PTR vk)
{
    if (message == WM_GETDLGCODE && lParam != 0) {
        const MSG& msg = *reinterpret_cast<const MSG*>(lParam);
        if (msg.message == WM_KEYDOWN && msg.wParam == vk && (msg.lParam & kPreviousKeyState) != 0)
            return DLGC_WANTMESSAGE;
    }
    if (message == WM_NCDESTROY)
        ::RemoveWindowSubclass(hwnd, &RefuseRepeatsProc, id);
    return ::DefSubclassProc(hwnd, message, wParam, lParam);
}
}  // namespace

RawInputSink::RawInputSink(HWND window) noexcept : m_active(Register(window, RIDEV_INPUTSINK)) {}

RawInputSink::~RawInputSink()
{
    if (m_active)
        static_cast<void>(Register(nullptr, RIDEV_REMOVE));
}

std::optional<InputSeen> ReadRawInput(HWND window, WPARAM wParam, LPARAM lParam) noexcept
{
    RAWINPUT raw{};
    UINT size = sizeof raw;
    if (::GetRawInputData(reinterpret_cast<HRAWINPUT>(lParam), RID_INPUT, &raw, &size,
                          sizeof(RAWINPUTHEADER)) == static_cast<UINT>(-1))
        return std::nullopt;
    if (raw.header.dwType == RIM_TYPEMOUSE) {
        // Where the pointer was when the input came: the window under it received it.
        const DWORD at = ::GetMessagePos();
        const POINT point{static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
        const HWND under = ::WindowFromPoint(point);
        const bool over = under != nullptr && ::GetAncestor(under, GA_ROOT) == window;
        return InputSeen{PointerKind(raw.data.mouse), 0, over, nullptr};
    }
    if (raw.header.dwType == RIM_TYPEKEYBOARD) {
        const RAWKEYBOARD& key = raw.data.keyboard;
        // 255 marks a part of an escaped sequence, no key of its own.
        if (key.VKey >= 255)
            return InputSeen{InputSeen::Kind::Other, 0, false, nullptr};
        const bool up = (key.Flags & RI_KEY_BREAK) != 0;
        // Keys go to the window in front: this program's, or another's, which is in front
        // still unless it has changed since.
        const bool ours = GET_RAWINPUT_CODE_WPARAM(wParam) == RIM_INPUT;
        const HWND front = ::GetForegroundWindow();
        const HWND receiver = ours ? window : (front != window ? front : nullptr);
        return InputSeen{up ? InputSeen::Kind::KeyUp : InputSeen::Kind::KeyDown, key.VKey, ours,
                         receiver};
    }
    return std::nullopt;
}

bool RefuseKeyRepeats(HWND control, UINT vk) noexcept
{
    return ::SetWindowSubclass(control, &RefuseRepeatsProc, kRepeatSubclass, vk) != FALSE;
}

}  // namespace zentile
