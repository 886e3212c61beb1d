// Another program that keeps a file open for reading, sharing reading, writing
// and deletion, as viewers, virus scanners, backup and sync programs and the
// search indexer open files.
//   file_holder.exe FILE SIGNALS [AFTER_CLICK_MS]
// It opens FILE and then makes SIGNALS\holding. It lets go once SIGNALS\release
// exists, or, with AFTER_CLICK_MS, that long after the next click of the left
// mouse button anywhere (seen by a low-level mouse hook), as a scanner lets go
// of a file a moment after it was looked at. Then it makes SIGNALS\released.
// Exits 2 when FILE cannot be opened.
#include <windows.h>

#include <shellapi.h>

#include <cwchar>
#include <string>

namespace {

ULONGLONG g_clickedAt = 0;  // the tick count of the first click, 0 before it

LRESULT CALLBACK OnMouse(int code, WPARAM message, LPARAM data)
{
    if (code == HC_ACTION && message == WM_LBUTTONDOWN && g_clickedAt == 0)
        g_clickedAt = ::GetTickCount64();
    return ::CallNextHookEx(nullptr, code, message, data);
}

void Make(const std::wstring& path)
{
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE)
        ::CloseHandle(h);
}

bool Exists(const std::wstring& path)
{
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (argv == nullptr || argc < 3)
        return 3;
    const std::wstring signals = argv[2];
    const bool onClick = argc > 3;
    const ULONGLONG afterClickMs = onClick ? std::wcstoull(argv[3], nullptr, 10) : 0;
    HANDLE file =
        ::CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 2;
    HHOOK hook = onClick ? ::SetWindowsHookExW(WH_MOUSE_LL, OnMouse, ::GetModuleHandleW(nullptr), 0)
                         : nullptr;
    if (onClick && hook == nullptr)
        return 4;
    Make(signals + L"\\holding");
    // The hook is called on this thread, which must keep its messages going.
    for (;;) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        MSG msg{};
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageW(&msg);
        if (Exists(signals + L"\\release"))
            break;
        if (g_clickedAt != 0 && ::GetTickCount64() - g_clickedAt >= afterClickMs)
            break;
    }
    ::CloseHandle(file);
    Make(signals + L"\\released");
    if (hook != nullptr)
        ::UnhookWindowsHookEx(hook);
    return 0;
}
