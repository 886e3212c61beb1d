// The contract between the driver (uidriver.cpp) and the hook DLL it plants in the program under
// test (uihook.cpp). Both sides include this file and nothing else of each other.
//
// A query runs like this: the driver sets a WH_CALLWNDPROC hook from uihook.dll on the window's
// thread, then sends the registered message kQueryMessageName to the window with
// wParam = query code and lParam = the driver's reply window. The hook sees the message on the
// target's own thread (where Wine allows GetSystemMenu, WM_GETICON, ...), computes the answer as
// one wide string, and sends it back with WM_COPYDATA (dwData = query code) before returning.
#pragma once

namespace uidriver::protocol {

inline constexpr wchar_t kQueryMessageName[] = L"uidriver.InProcessQuery.v1";
inline constexpr char kHookProcName[] = "UiHookCallWndProc";

// Separators inside an answer: chosen from the C0 "information separators" so that menu texts
// (which may hold tabs, as in "&Close\tAlt+F4") pass through untouched.
inline constexpr wchar_t kFieldSep = L'\x1f';
inline constexpr wchar_t kRecordSep = L'\x1e';

enum Query : unsigned {
    // One record per item of GetSystemMenu(hwnd, FALSE): fType, fState, wID (decimal), text.
    kQuerySystemMenu = 1,
    // One record: WM_GETICON ICON_BIG, ICON_SMALL, ICON_SMALL2, GCLP_HICON, GCLP_HICONSM as 0/1.
    kQueryIcons = 2,
    // One record: GetQueueStatus(QS_ALLINPUT) of the window's thread, decimal. Its high word tells
    // which kinds of message still wait in that thread's queue.
    kQueryQueueStatus = 3,
    // Repaints the window, its frame and its children at once (RedrawWindow with RDW_UPDATENOW)
    // and answers "1" when that is done.
    kQueryRepaint = 4,
};

}  // namespace uidriver::protocol
