// The confirmation's view of the user's hands, against the real platform under Wine.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "platform/user_input.h"

using namespace zentile;

namespace {

std::vector<RAWINPUTDEVICE> Registered()
{
    UINT count = 0;
    if (::GetRegisteredRawInputDevices(nullptr, &count, sizeof(RAWINPUTDEVICE)) != 0)
        return {};
    std::vector<RAWINPUTDEVICE> devices(count);
    if (count == 0)
        return devices;
    const UINT got = ::GetRegisteredRawInputDevices(devices.data(), &count, sizeof(RAWINPUTDEVICE));
    devices.resize(got == static_cast<UINT>(-1) ? 0 : got);
    return devices;
}

// The commands that a dialog of template 200 (a default button "OK", "Cancel" and button 10)
// was given, in order.
std::vector<WORD> g_commands;

INT_PTR CALLBACK RecordCommands(HWND, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_COMMAND) {
        g_commands.push_back(LOWORD(wParam));
        return TRUE;
    }
    return message == WM_INITDIALOG;
}

}  // namespace

TEST(UserInput, TheSinkHearsTheMouseAndTheKeyboardEverywhereWhileItLives)
{
    const HWND window = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr,
                                          nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Registered().empty());
    {
        const RawInputSink sink(window);
        ASSERT_TRUE(sink.Active());
        const std::vector<RAWINPUTDEVICE> devices = Registered();
        ASSERT_EQ(devices.size(), 2u);
        for (const RAWINPUTDEVICE& d : devices) {
            SCOPED_TRACE(d.usUsage);
            EXPECT_EQ(d.usUsagePage, 1);
            EXPECT_TRUE(d.usUsage == 2 || d.usUsage == 6);  // the mouse, the keyboard
            EXPECT_EQ(d.hwndTarget, window);
            EXPECT_EQ(d.dwFlags & RIDEV_INPUTSINK, static_cast<DWORD>(RIDEV_INPUTSINK));
        }
    }
    EXPECT_TRUE(Registered().empty());
    ::DestroyWindow(window);
}

// The dialog manager as it handles a key-down of Enter for the focused control: a fresh press
// gives a command, a repeat (previous key state down) none.
TEST(UserInput, ARepeatOfARefusedKeyGivesTheDialogNoCommand)
{
    const HWND dialog = ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(200),
                                             nullptr, &RecordCommands, 0);
    ASSERT_NE(dialog, nullptr);
    const HWND focused = ::GetDlgItem(dialog, 10);
    ASSERT_TRUE(RefuseKeyRepeats(focused, VK_RETURN));
    ::SetFocus(focused);
    const auto enter = [&](bool repeat) {
        g_commands.clear();
        const LPARAM firstPress = 1 | (static_cast<LPARAM>(::MapVirtualKeyW(VK_RETURN, 0)) << 16);
        MSG msg{};
        msg.hwnd = focused;
        msg.message = WM_KEYDOWN;
        msg.wParam = VK_RETURN;
        msg.lParam = repeat ? firstPress | (LPARAM{1} << 30) : firstPress;
        EXPECT_TRUE(::IsDialogMessageW(dialog, &msg) || repeat);
        return g_commands.size();
    };
    EXPECT_EQ(enter(true), 0u);
    EXPECT_EQ(enter(false), 1u);
    EXPECT_EQ(enter(true), 0u);
    ::DestroyWindow(dialog);
}
