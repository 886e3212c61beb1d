#include "platform/dialog.h"

#include "core/ignore.h"
#include "platform/dialog_placement.h"
#include "platform/dialog_template.h"
#include "platform/error_box.h"

#include <optional>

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

}  // namespace

const MessageMap* CDialogBase::GetThisMessageMap()
{
    using ThisClass = CDialogBase;
    // clang-format off
    static const MessageEntry entries[] = {
        ZT_ON_BN_CLICKED(IDOK, OnOK)
        ZT_ON_BN_CLICKED(IDCANCEL, OnCancel)
        ZT_MESSAGE_ROW(WM_DISPLAYCHANGE, 0, 0, self.OnDisplayChange())
        {0, 0, 0, nullptr},
    };
    // clang-format on
    static const MessageMap map{nullptr, entries};
    return &map;
}

INT_PTR CDialogBase::DoModal(HWND parent)
{
    HMODULE module = ::GetModuleHandleW(nullptr);
    const std::optional<DWORD> style = TemplateStyle(module, m_nIDTemplate);
    m_visibleInTemplate = style && (*style & WS_VISIBLE) != 0;
    const INT_PTR result =
        ::DialogBoxParamW(module, MAKEINTRESOURCEW(m_nIDTemplate), parent,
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
        Ignore(::SetWindowLongPtrW(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(self)));
    } else {
        self = reinterpret_cast<CDialogBase*>(::GetWindowLongPtrW(hwnd, DWLP_USER));
    }
    if (self == nullptr)
        return FALSE;
    const INT_PTR result = self->DialogProc(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        Ignore(::SetWindowLongPtrW(hwnd, DWLP_USER, 0));
        self->m_hWnd = nullptr;
    }
    return result;
}

INT_PTR CDialogBase::DialogProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // No exception may unwind through the window manager: every handler runs
    // inside this one guard, which reports what escaped it in the error box.
    if (message == WM_INITDIALOG) {
        RECT beforeInit{};
        Ignore(::GetWindowRect(m_hWnd, &beforeInit));
        BOOL focus = TRUE;
        try {
            focus = OnInitDialog();
        } catch (...) {
            ReportCurrentException(m_hWnd);
        }
        if (m_hWnd != nullptr)
            CentreIfUnplaced(m_hWnd, beforeInit, m_visibleInTemplate);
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
        Ignore(::SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, result));
    return TRUE;
}

void CDialogBase::OnDisplayChange()
{
    BringBackIfOffScreen(m_hWnd);
    Default();
}

}  // namespace zentile
