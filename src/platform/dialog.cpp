#include "platform/dialog.h"

#include "platform/ignore.h"
#include "platform/win_error.h"

#include <exception>
#include <string>

namespace zentile {

namespace {

// Dialog procedures hand most results back through DWLP_MSGRESULT; these few
// messages return theirs directly.
bool ReturnsResultDirectly(UINT message)
{
    switch (message) {
    case WM_INITDIALOG:
    case WM_QUERYDRAGICON:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
        return true;
    default:
        return false;
    }
}

std::wstring Widen(const char* text)
{
    std::wstring wide;
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (n > 1) {
        wide.resize(static_cast<std::size_t>(n));
        ::MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), n);
        wide.resize(static_cast<std::size_t>(n - 1));
    }
    return wide;
}

}  // namespace

const MessageMap* CDialogBase::GetThisMessageMap()
{
    static const MessageEntry entries[] = {
        {WM_COMMAND, BN_CLICKED, IDOK,
         [](CDialogBase& d, WPARAM, LPARAM) -> LRESULT {
             d.OnOK();
             return 0;
         }},
        {WM_COMMAND, BN_CLICKED, IDCANCEL,
         [](CDialogBase& d, WPARAM, LPARAM) -> LRESULT {
             d.OnCancel();
             return 0;
         }},
        {0, 0, 0, nullptr},
    };
    static const MessageMap map{nullptr, entries};
    return &map;
}

INT_PTR CDialogBase::DoModal(HWND parent)
{
    const INT_PTR result =
        ::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(m_nIDTemplate), parent,
                          &CDialogBase::StaticDialogProc, reinterpret_cast<LPARAM>(this));
    m_hWnd = nullptr;
    return result;
}

void CDialogBase::EndDialog(INT_PTR result) noexcept
{
    if (m_hWnd == nullptr)
        return;
    // The platform records the newest result and leaves the closing to the
    // modal loop, which ends once; a repeated request is therefore harmless.
    Ignore(::EndDialog(m_hWnd, result));
}

const MessageEntry* CDialogBase::FindEntry(UINT message, WPARAM wParam) const
{
    const UINT code = HIWORD(wParam);
    const UINT id = LOWORD(wParam);
    for (const MessageMap* map = GetMessageMap(); map != nullptr; map = map->base) {
        for (const MessageEntry* e = map->entries; e->invoke != nullptr; ++e) {
            if (e->message != message)
                continue;
            if (message == WM_COMMAND && (e->code != code || e->id != id))
                continue;
            return e;
        }
    }
    return nullptr;
}

INT_PTR CALLBACK CDialogBase::StaticDialogProc(HWND hwnd, UINT message, WPARAM wParam,
                                               LPARAM lParam)
{
    CDialogBase* self = nullptr;
    if (message == WM_INITDIALOG) {
        self = reinterpret_cast<CDialogBase*>(lParam);
        self->m_hWnd = hwnd;
        ::SetWindowLongPtrW(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
    } else {
        self = reinterpret_cast<CDialogBase*>(::GetWindowLongPtrW(hwnd, DWLP_USER));
    }
    if (self == nullptr)
        return FALSE;
    const INT_PTR result = self->DialogProc(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(hwnd, DWLP_USER, 0);
        self->m_hWnd = nullptr;
    }
    return result;
}

INT_PTR CDialogBase::DialogProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // No exception may unwind through the window manager: every handler runs
    // inside this one guard, which reports what escaped it in the error box.
    if (message == WM_INITDIALOG) {
        BOOL focus = TRUE;
        try {
            focus = OnInitDialog();
        } catch (...) {
            ReportCurrentException(m_hWnd);
        }
        return focus;
    }

    const MessageEntry* entry = FindEntry(message, wParam);
    if (entry == nullptr)
        return FALSE;

    m_defaultRequested = false;
    LRESULT result = 0;
    try {
        result = entry->invoke(*this, wParam, lParam);
    } catch (...) {
        ReportCurrentException(m_hWnd);
    }
    if (m_defaultRequested) {
        m_defaultRequested = false;
        return FALSE;
    }
    if (ReturnsResultDirectly(message))
        return static_cast<INT_PTR>(result);
    if (m_hWnd != nullptr)
        ::SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, result);
    return TRUE;
}

void ShowErrorBox(HWND owner, const wchar_t* text) noexcept
{
    Ignore(::MessageBoxW(owner, text, L"Zentile", MB_OK | MB_ICONEXCLAMATION));
}

void ReportCurrentException(HWND owner) noexcept
{
    try {
        try {
            throw;
        } catch (const UserError& e) {
            ShowErrorBox(owner, e.Text().c_str());
        } catch (const std::bad_alloc&) {
            ShowErrorBox(owner, L"Out of memory.");
        } catch (const std::exception& e) {
            ShowErrorBox(owner, Widen(e.what()).c_str());
        } catch (...) {
            ShowErrorBox(owner, L"An unknown error occurred.");
        }
    } catch (...) {
        ShowErrorBox(owner, L"An unknown error occurred.");
    }
}

}  // namespace zentile
