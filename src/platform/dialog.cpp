#include "platform/dialog.h"

#include "core/ignore.h"
#include "core/placement.h"
#include "platform/error_box.h"
#include "platform/win_error.h"
#include "platform/win_rect.h"

#include <cstring>
#include <exception>
#include <optional>
#include <vector>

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

// The style word of a dialog template of this module, in either template form.
std::optional<DWORD> TemplateStyle(HMODULE module, UINT templateId)
{
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(templateId), RT_DIALOG);
    if (found == nullptr)
        return std::nullopt;
    const DWORD size = ::SizeofResource(module, found);
    HGLOBAL loaded = ::LoadResource(module, found);
    const auto* bytes =
        static_cast<const unsigned char*>(loaded ? ::LockResource(loaded) : nullptr);
    if (bytes == nullptr || size < 16)
        return std::nullopt;
    // The extended form begins with version 1 and the signature 0xFFFF, then the
    // help identifier and the extended style; the plain form begins with the style.
    const bool extended = bytes[0] == 1 && bytes[1] == 0 && bytes[2] == 0xFF && bytes[3] == 0xFF;
    DWORD style = 0;
    std::memcpy(&style, bytes + (extended ? 12 : 0), sizeof(style));
    return style;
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
        {WM_DISPLAYCHANGE, 0, 0,
         [](CDialogBase& d, WPARAM, LPARAM) -> LRESULT {
             d.BringBackIfOffScreen();
             d.Default();
             return 0;
         }},
        {0, 0, 0, nullptr},
    };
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
            CentreIfUnplaced(beforeInit);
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

void CDialogBase::CentreIfUnplaced(const RECT& beforeInit) noexcept
{
    RECT now{};
    if (!::GetWindowRect(m_hWnd, &now))
        return;
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE));
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    const CentringFacts facts{
        m_visibleInTemplate,     (style & WS_VISIBLE) != 0,
        (style & WS_CHILD) != 0, now.left != beforeInit.left || now.top != beforeInit.top,
        owner != nullptr,        owner != nullptr && ::IsWindowEnabled(owner) != FALSE,
    };
    if (!ShouldCentre(facts))
        return;

    // An owner that cannot be seen gives no place to centre on; its monitor still
    // decides where the dialog must fit.
    std::optional<Rect> over;
    RECT ownerRect{};
    if (owner != nullptr && ::IsWindowVisible(owner) && !::IsIconic(owner) &&
        ::GetWindowRect(owner, &ownerRect))
        over = FromWin(ownerRect);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    HMONITOR nearest =
        ::MonitorFromWindow(owner != nullptr ? owner : m_hWnd, MONITOR_DEFAULTTONEAREST);
    if (!::GetMonitorInfoW(nearest, &monitor))
        return;

    const Rect placed = CentredRect(FromWin(now), over, FromWin(monitor.rcWork));
    if (placed.left != now.left || placed.top != now.top)
        Ignore(::SetWindowPos(m_hWnd, nullptr, placed.left, placed.top, 0, 0,
                              SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
}

namespace {
// No exception may leave the callback: a list that cannot grow ends the walk.
BOOL CALLBACK CollectMonitor(HMONITOR, HDC, LPRECT rect, LPARAM data) noexcept
{
    try {
        reinterpret_cast<std::vector<Rect>*>(data)->push_back(FromWin(*rect));
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}
}  // namespace

void CDialogBase::BringBackIfOffScreen() noexcept
{
    RECT window{};
    if (!::GetWindowRect(m_hWnd, &window))
        return;
    std::vector<Rect> monitors;
    if (!::EnumDisplayMonitors(nullptr, nullptr, &CollectMonitor,
                               reinterpret_cast<LPARAM>(&monitors)))
        return;

    MONITORINFO info{};
    info.cbSize = sizeof(info);
    const POINT origin{0, 0};
    if (!::GetMonitorInfoW(::MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), &info))
        return;

    if (const auto moved = BringBackIntoView(FromWin(window), monitors, FromWin(info.rcWork)))
        Ignore(::SetWindowPos(m_hWnd, nullptr, moved->left, moved->top, 0, 0,
                              SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
}

}  // namespace zentile
