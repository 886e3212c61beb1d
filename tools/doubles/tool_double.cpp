// A stand-in for a sibling tool (Gridweld.exe, Modeswap.exe) or an intruder
// (cmd.exe). It appends one line to tools.log beside itself: its own file name,
// its arguments, its full command line and its working directory, separated by
// tabs, in UTF-8. With ZENTILE_DOUBLE_SHOW=1 it also shows what it was given.
// With ZENTILE_DOUBLE_HOLD naming a file, it stays, as a slow tool would, until
// that file exists, and then appends "<name>\t#done": the test decides when the
// tool is done, not a clock. While it is held, with ZENTILE_DOUBLE_FRONT naming a
// file, it brings its console window to the front once that file exists, as a
// console host that ignores the show command does, with no input, and then
// appends "<name>\t#front\t<tick count>" when the console had the foreground (or
// a reason in place of the tick count); it removes the file, so the next double
// started does not do the same. Once that name with "-window" after it exists,
// the double shows a window of its own at the upper left of the screen and brings
// that to the front instead, as a tool's own status window does; the tick count
// is then the one at which that window was activated.
#include <windows.h>

#include <shellapi.h>

#include <string>

#include "win_text.h"

namespace {

std::wstring ExePath()
{
    std::wstring path(32768, L'\0');
    path.resize(::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path;
}

void AppendLine(const std::wstring& logPath, const std::string& line)
{
    // Several doubles may start at once; retry while another one holds the log.
    for (int attempt = 0; attempt < 200; ++attempt) {
        HANDLE h = ::CreateFileW(logPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                 OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            ::WriteFile(h, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
            ::CloseHandle(h);
            return;
        }
        ::Sleep(10);
    }
}

std::wstring Variable(const wchar_t* name)
{
    std::wstring value(32768, L'\0');
    value.resize(::GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size())));
    return value;
}

void PumpMessages()
{
    MSG msg{};
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

// The tick count at which the double's own window was first activated, or 0. Only
// SetForegroundWindow activates it, as it gives it the foreground; a window that
// takes it back can do so before the double looks at the foreground, and then
// only the activation shows that the window had it.
DWORD g_ownWindowActivatedAt = 0;

LRESULT CALLBACK OwnWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE && g_ownWindowActivatedAt == 0)
        g_ownWindowActivatedAt = ::GetTickCount();
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// A window of the double's own, at the upper left of the screen, away from where the tests
// move the pointer.
HWND OwnWindow()
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = OwnWindowProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"Tool double window";
    ::RegisterClassW(&wc);
    HWND w = ::CreateWindowExW(0, wc.lpszClassName, L"Tool at work", WS_OVERLAPPEDWINDOW, 0, 0, 360,
                               200, nullptr, nullptr, wc.hInstance, nullptr);
    if (w != nullptr)
        ::ShowWindow(w, SW_SHOWNOACTIVATE);
    return w;
}

// The console window of the interpreter that started this double, or a window of its own: it
// takes the foreground as its host, or the tool, would. A tool's own SetForegroundWindow
// activates its window before it returns.
std::string TakeForeground(bool ownWindow)
{
    HWND window = nullptr;
    if (ownWindow) {
        window = OwnWindow();
        if (window == nullptr)
            return "no window of its own";
    } else {
        window = ::GetConsoleWindow();
        if (window == nullptr && ::AttachConsole(ATTACH_PARENT_PROCESS))
            window = ::GetConsoleWindow();
        if (window == nullptr)
            return "no console window";
    }
    if (!::SetForegroundWindow(window))
        return "SetForegroundWindow refused";
    // Looked at before the window's own messages are handled, which can take longer than the
    // moment the window has the foreground.
    for (int attempt = 0; attempt < 5000; ++attempt) {
        if (ownWindow && g_ownWindowActivatedAt != 0)
            return std::to_string(g_ownWindowActivatedAt);
        if (::GetForegroundWindow() == window)
            return std::to_string(::GetTickCount());
        PumpMessages();
        ::Sleep(1);
    }
    return "the window never had the foreground";
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    const std::wstring exe = ExePath();
    const std::size_t slash = exe.find_last_of(L'\\');
    const std::wstring dir = exe.substr(0, slash);
    const std::wstring name = exe.substr(slash + 1);

    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    std::wstring args;
    for (int i = 1; argv != nullptr && i < argc; ++i) {
        if (i > 1)
            args += L' ';
        args += argv[i];
    }
    if (argv != nullptr)
        ::LocalFree(argv);

    std::wstring cwd(32768, L'\0');
    cwd.resize(::GetCurrentDirectoryW(static_cast<DWORD>(cwd.size()), cwd.data()));

    const std::wstring line = name + L'\t' + args + L'\t' + ::GetCommandLineW() + L'\t' + cwd;
    AppendLine(dir + L"\\tools.log", Utf8(line) + "\r\n");

    const std::wstring hold = Variable(L"ZENTILE_DOUBLE_HOLD");
    const std::wstring front = Variable(L"ZENTILE_DOUBLE_FRONT");
    if (!hold.empty()) {
        while (::GetFileAttributesW(hold.c_str()) == INVALID_FILE_ATTRIBUTES) {
            for (const bool ownWindow : {false, true}) {
                const std::wstring asked = ownWindow ? front + L"-window" : front;
                if (!front.empty() && ::DeleteFileW(asked.c_str()))
                    AppendLine(dir + L"\\tools.log",
                               Utf8(name) + "\t#front\t" + TakeForeground(ownWindow) + "\r\n");
            }
            PumpMessages();
            ::Sleep(20);
        }
        AppendLine(dir + L"\\tools.log", Utf8(name) + "\t#done\r\n");
    }

    wchar_t show[4] = {};
    if (::GetEnvironmentVariableW(L"ZENTILE_DOUBLE_SHOW", show, 4) == 1 && show[0] == L'1') {
        const std::wstring text = L"Started with: " + args + L"\nWorking directory: " + cwd;
        ::MessageBoxW(nullptr, text.c_str(), name.c_str(), MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
    }
    return 0;
}
