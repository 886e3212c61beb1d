/* The floor for the wait between a click on "2X2" and the confirmation: the
   main dialog's template, and on its button the joining command started
   through the system's interpreter as Zentile starts it (the shell, in the
   program's folder, shown without taking the foreground), then the
   confirmation's template shown over the main dialog. Nothing else. */
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include "resource.h"

static wchar_t g_folder[MAX_PATH];
static wchar_t g_interpreter[MAX_PATH];

static INT_PTR CALLBACK ConfirmProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dlg, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

static INT_PTR CALLBACK FloorProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND) {
        switch (LOWORD(wParam)) {
        case IDOK:
            ShellExecuteW(NULL, L"open", g_interpreter, L"/u /c Gridweld.exe A1.txt", g_folder,
                          SW_SHOWNOACTIVATE);
            DialogBoxParamW(GetModuleHandleW(NULL), MAKEINTRESOURCEW(IDD_CHECK_DIALOG), dlg,
                            ConfirmProc, 0);
            EndDialog(dlg, IDOK);
            return TRUE;
        case IDCANCEL:
        case IDC_RESUME:
            EndDialog(dlg, LOWORD(wParam));
            return TRUE;
        }
    }
    return FALSE;
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int show)
{
    INITCOMMONCONTROLSEX controls;
    DWORD length;
    UINT system;
    (void)previous;
    (void)commandLine;
    (void)show;
    length = GetModuleFileNameW(NULL, g_folder, MAX_PATH);
    while (length > 0 && g_folder[length - 1] != L'\\')
        --length;
    g_folder[length > 0 ? length - 1 : 0] = L'\0';
    system = GetSystemDirectoryW(g_interpreter, MAX_PATH - 8);
    if (system == 0 || system >= MAX_PATH - 8)
        return 1;
    lstrcatW(g_interpreter, L"\\cmd.exe");
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&controls);
    DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_MAIN_DIALOG), NULL, FloorProc, 0);
    return 0;
}
