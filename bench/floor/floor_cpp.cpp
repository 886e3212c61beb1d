// The floor with the C++ runtime in it: the same dialog as the plain one, plus
// a std::wstring and one exception thrown and caught during the initialisation,
// so that the static C++ runtime and its unwinder are loaded and used.
#include <windows.h>

#include <commctrl.h>

#include <stdexcept>
#include <string>

#include "resource.h"

namespace {

std::wstring g_directory;

INT_PTR CALLBACK FloorProc(HWND dlg, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        try {
            wchar_t path[MAX_PATH] = {};
            const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
            g_directory.assign(path, length);
            const std::size_t cut = g_directory.rfind(L'\\');
            if (cut == std::wstring::npos)
                throw std::runtime_error("module path without a folder");
            g_directory.resize(cut);
            throw std::runtime_error("unwound and caught on every start");
        } catch (const std::exception&) {
        }
        return TRUE;
    }
    if (message == WM_COMMAND) {
        switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
        case IDC_RESUME:
            ::EndDialog(dlg, LOWORD(wParam));
            return TRUE;
        }
    }
    return FALSE;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_WIN95_CLASSES;
    ::InitCommonControlsEx(&controls);
    ::DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_MAIN_DIALOG), nullptr, FloorProc, 0);
    return 0;
}
