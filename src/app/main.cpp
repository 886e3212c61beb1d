// Start-up: the common controls, the restart registration, and the main dialog.
#include <windows.h>

#include <commctrl.h>

#include "core/ignore.h"
#include "platform/restart.h"
#include "ui/main_dlg.h"

namespace {

class CZentileApp {
public:
    // Runs the whole program: every way out of the main dialog ends the process.
    int InitInstance()
    {
        INITCOMMONCONTROLSEX controls{};
        controls.dwSize = sizeof(controls);
        controls.dwICC = ICC_WIN95_CLASSES;
        zentile::Ignore(::InitCommonControlsEx(&controls));

        zentile::Ignore(zentile::RegisterForRestart());

        CZentileDlg dlg;
        zentile::Ignore(dlg.DoModal(nullptr));
        return 0;
    }
};

CZentileApp theApp;

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    return theApp.InitInstance();
}
