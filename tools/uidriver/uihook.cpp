// uihook.dll: answers the driver's in-process queries on the thread that owns the window.
// To add a query: give it a code in uihook_protocol.h, a function below, and a row in kHandlers.
#include <windows.h>

#include <string>

#include "uihook_protocol.h"

namespace {

using namespace uidriver::protocol;

void AppendField(std::wstring& out, const std::wstring& field)
{
    out += field;
    out += kFieldSep;
}

std::wstring AnswerSystemMenu(HWND hwnd)
{
    std::wstring out;
    HMENU menu = GetSystemMenu(hwnd, FALSE);
    if (!menu)
        return out;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOW mii{};
        mii.cbSize = sizeof mii;
        mii.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING;
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &mii))
            continue;
        std::wstring text(mii.cch + 1, L'\0');
        mii.dwTypeData = text.data();
        mii.cch = static_cast<UINT>(text.size());
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &mii))
            continue;
        text.resize(mii.cch);
        if (mii.fType & MFT_SEPARATOR)
            text.clear();
        AppendField(out, std::to_wstring(mii.fType));
        AppendField(out, std::to_wstring(mii.fState));
        AppendField(out, std::to_wstring(mii.wID));
        AppendField(out, text);
        out += kRecordSep;
    }
    return out;
}

std::wstring AnswerIcons(HWND hwnd)
{
    const auto flag = [](auto value) { return std::wstring(value ? L"1" : L"0"); };
    std::wstring out;
    AppendField(out, flag(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0)));
    AppendField(out, flag(SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0)));
    AppendField(out, flag(SendMessageW(hwnd, WM_GETICON, ICON_SMALL2, 0)));
    AppendField(out, flag(GetClassLongPtrW(hwnd, GCLP_HICON)));
    AppendField(out, flag(GetClassLongPtrW(hwnd, GCLP_HICONSM)));
    out += kRecordSep;
    return out;
}

std::wstring AnswerQueueStatus(HWND)
{
    return std::to_wstring(GetQueueStatus(QS_ALLINPUT)) + kRecordSep;
}

std::wstring AnswerRepaint(HWND hwnd)
{
    const BOOL painted = RedrawWindow(hwnd, nullptr, nullptr,
                                      RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN |
                                          RDW_UPDATENOW | RDW_ERASENOW);
    (void)GdiFlush();
    return std::wstring(painted ? L"1" : L"0") + kRecordSep;
}

struct Handler {
    unsigned code;
    std::wstring (*answer)(HWND);
};

constexpr Handler kHandlers[] = {
    {kQuerySystemMenu, AnswerSystemMenu},
    {kQueryIcons, AnswerIcons},
    {kQueryQueueStatus, AnswerQueueStatus},
    {kQueryRepaint, AnswerRepaint},
};

UINT QueryMessage()
{
    static const UINT message = RegisterWindowMessageW(kQueryMessageName);
    return message;
}

void Answer(HWND hwnd, unsigned code, HWND replyTo)
{
    for (const Handler& handler : kHandlers) {
        if (handler.code != code)
            continue;
        std::wstring answer = handler.answer(hwnd);
        COPYDATASTRUCT cds{};
        cds.dwData = code;
        cds.cbData = static_cast<DWORD>(answer.size() * sizeof(wchar_t));
        cds.lpData = answer.data();
        DWORD_PTR ignored = 0;
        // The driver waits in SendMessageTimeout for our caller's message and takes this as soon as
        // it runs again, so the answer is in before that message returns. Not SMTO_ABORTIFHUNG: the
        // driver's thread reads no messages between its queries, so Wine takes it for hung whenever
        // it has not yet reached its wait (a loaded machine) and drops the answer at once. A
        // driver that has gone has destroyed its reply window, and the send fails at once too; the
        // timeout only bounds how long a driver that stopped waiting can hold up the program.
        (void)SendMessageTimeoutW(replyTo, WM_COPYDATA, reinterpret_cast<WPARAM>(hwnd),
                                  reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, 30000, &ignored);
        return;
    }
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK UiHookCallWndProc(int code, WPARAM wParam,
                                                                    LPARAM lParam)
{
    if (code == HC_ACTION) {
        const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (cwp->message == QueryMessage()) {
            Answer(cwp->hwnd, static_cast<unsigned>(cwp->wParam),
                   reinterpret_cast<HWND>(cwp->lParam));
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        (void)DisableThreadLibraryCalls(instance);
    return TRUE;
}
