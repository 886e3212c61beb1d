// The self-test's program under test: a main dialog shaped like Zentile's (hidden controls,
// BS_ICON checkboxes, an appended system-menu item opening an About box) and a confirmation
// dialog with a hidden default button. Usage: selftest_app.exe <log file> [confirm]
// Every message the tests care about is appended to the log file as one line; the exit code is the
// main dialog's result: 1 ("2X2"), 2 (cancel), or 100 + the confirmation dialog's result.
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cwchar>

#include "selftest_app_resource.h"

namespace {

FILE* g_log = nullptr;
bool g_openConfirm = false;

void Log(const char* format, ...)
{
    if (!g_log)
        return;
    va_list args;
    va_start(args, format);
    (void)vfprintf(g_log, format, args);
    va_end(args);
    (void)fputc('\n', g_log);
    (void)fflush(g_log);
}

INT_PTR CALLBACK AboutProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM)
{
    if (msg == WM_INITDIALOG) {
        Log("about init");
        return TRUE;
    }
    if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        Log("about command %d", LOWORD(wParam));
        (void)EndDialog(dlg, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK ConfirmProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG:
        Log("confirm init");
        // Focus on a static, not on the "OK" push button: a focused push button would take Enter
        // for itself; this way Enter goes to the (hidden) default button's id.
        (void)SetFocus(GetDlgItem(dlg, IDC_SELFTEST_TEXT1));
        return FALSE;
    case WM_COMMAND:
        Log("confirm command %d", LOWORD(wParam));
        if (LOWORD(wParam) == IDC_SELFTEST_WRONG || LOWORD(wParam) == IDC_SELFTEST_OK) {
            (void)EndDialog(dlg, LOWORD(wParam));
        }
        return TRUE;
    case WM_SYSCOMMAND:
        Log("confirm syscommand %04X", static_cast<unsigned>(wParam & 0xFFF0));
        return FALSE;
    case WM_NCLBUTTONDOWN:
        Log("confirm nclbuttondown %d", static_cast<int>(wParam));
        return FALSE;
    case WM_CLOSE:
        Log("confirm close");
        return FALSE;
    }
    return FALSE;
}

void OnMainInit(HWND dlg)
{
    Log("main init");
    HICON icon = LoadIconW(nullptr, IDI_APPLICATION);
    (void)SendMessageW(dlg, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    (void)SendMessageW(dlg, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    (void)CheckDlgButton(dlg, IDC_SELFTEST_CHECK_A, BST_CHECKED);
    HMENU menu = GetSystemMenu(dlg, FALSE);
    (void)AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    (void)AppendMenuW(menu, MF_STRING, IDM_SELFTEST_ABOUT, L"&About Selftest...");
    if (g_openConfirm)
        (void)PostMessageW(dlg, WM_COMMAND, IDC_SELFTEST_RESUME, 0);
}

INT_PTR CALLBACK MainProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG:
        OnMainInit(dlg);
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        Log("main command %d", id);
        if (id == IDC_SELFTEST_2X2 || id == IDCANCEL) {
            (void)EndDialog(dlg, id);
        } else if (id == IDC_SELFTEST_RESUME) {
            // In "confirm" mode this runs before the modal loop has shown the main dialog.
            (void)ShowWindow(dlg, SW_SHOW);
            const INT_PTR result =
                DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_SELFTEST_CONFIRM),
                                dlg, ConfirmProc, 0);
            Log("confirm result %d", static_cast<int>(result));
            (void)EndDialog(dlg, 100 + result);
        }
        return TRUE;
    }
    case WM_SYSCOMMAND:
        Log("main syscommand %04X", static_cast<unsigned>(wParam & 0xFFF0));
        if ((wParam & 0xFFF0) == IDM_SELFTEST_ABOUT) {
            (void)DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_SELFTEST_ABOUT),
                                  dlg, AboutProc, 0);
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        Log("main close");
        return FALSE;
    case WM_NCACTIVATE:
        Log("main ncactivate %d", static_cast<int>(wParam));
        return FALSE;
    case WM_ACTIVATE:
        Log("main activate %d", static_cast<int>(LOWORD(wParam)));
        return FALSE;
    }
    return FALSE;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    if (__argc >= 2)
        g_log = _wfopen(__wargv[1], L"a");
    g_openConfirm = __argc >= 3 && std::wcscmp(__wargv[2], L"confirm") == 0;
    const INT_PTR result =
        DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_SELFTEST_MAIN), nullptr, MainProc, 0);
    Log("main exit %d", static_cast<int>(result));
    if (g_log)
        (void)fclose(g_log);
    return static_cast<int>(result);
}
