/* The physical floor for Zentile's start-up: the same dialog template and
   manifest, the common controls, and a dialog procedure that only ends. */
#include <windows.h>

#include <commctrl.h>

#include "resource.h"

static INT_PTR CALLBACK FloorProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND) {
        switch (LOWORD(wParam)) {
        case IDOK:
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
    (void)previous;
    (void)commandLine;
    (void)show;
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&controls);
    DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_MAIN_DIALOG), NULL, FloorProc, 0);
    return 0;
}
