// Windows: finding a program's top-level windows and reading them and their children.
#include "driver_internal.h"

#include <algorithm>

namespace uidriver {

std::vector<HWND> TopLevelWindows(DWORD pid, bool visibleOnly)
{
    struct Search {
        DWORD pid;
        bool visibleOnly;
        std::vector<HWND> found;
    } search{pid, visibleOnly, {}};
    (void)EnumWindows(
        [](HWND hwnd, LPARAM lParam) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lParam);
            DWORD owner = 0;
            (void)GetWindowThreadProcessId(hwnd, &owner);
            if (owner == s->pid && (!s->visibleOnly || IsWindowVisible(hwnd)))
                s->found.push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring ClassName(HWND hwnd)
{
    wchar_t buffer[256] = {};
    const int n = GetClassNameW(hwnd, buffer, 256);
    return std::wstring(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

POINT CentreOf(HWND hwnd)
{
    RECT r{};
    if (!GetWindowRect(hwnd, &r))
        ThrowWin32("GetWindowRect(centre)");
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

std::wstring WindowText(HWND hwnd, DWORD timeoutMs)
{
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, timeoutMs, &length)) {
        return {};
    }
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                             SMTO_ABORTIFHUNG, timeoutMs, &copied)) {
        return {};
    }
    text.resize(std::min<size_t>(copied, length));
    return text;
}

bool Matches(HWND hwnd, const WindowMatch& match)
{
    if (match.mustBeVisible && !IsWindowVisible(hwnd))
        return false;
    if (!match.className.empty() && ClassName(hwnd) != match.className)
        return false;
    if (match.caption) {
        // InternalGetWindowText sends no message, so a busy target cannot slow the search.
        wchar_t buffer[512] = {};
        const int n = InternalGetWindowText(hwnd, buffer, 512);
        if (std::wstring(buffer, n > 0 ? static_cast<size_t>(n) : 0) != *match.caption)
            return false;
    }
    return true;
}

HWND WaitForWindow(DWORD pid, const std::function<bool(HWND)>& pred, DWORD timeoutMs)
{
    HWND found = nullptr;
    (void)WaitUntil(
        [&] {
            for (HWND hwnd : TopLevelWindows(pid, false)) {
                if (pred(hwnd)) {
                    found = hwnd;
                    return true;
                }
            }
            return false;
        },
        timeoutMs, 10);
    return found;
}

HWND WaitForWindow(DWORD pid, const WindowMatch& match, DWORD timeoutMs)
{
    return WaitForWindow(pid, [&](HWND hwnd) { return Matches(hwnd, match); }, timeoutMs);
}

const ChildState* WindowState::Child(int id) const
{
    for (const ChildState& child : children) {
        if (child.id == id)
            return &child;
    }
    return nullptr;
}

HWND Child(HWND parent, int id)
{
    HWND child = GetDlgItem(parent, id);
    if (!child)
        ThrowWin32(("GetDlgItem(" + std::to_string(id) + ")").c_str());
    return child;
}

WindowState ReadWindow(HWND hwnd)
{
    if (!IsWindow(hwnd))
        Throw("ReadWindow: not a window");
    WindowState state;
    state.caption = WindowText(hwnd);
    state.className = ClassName(hwnd);
    state.style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
    state.exStyle = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
    if (!GetWindowRect(hwnd, &state.rect))
        ThrowWin32("GetWindowRect");
    state.owner = GetWindow(hwnd, GW_OWNER);
    state.enabled = IsWindowEnabled(hwnd) != FALSE;
    state.visible = IsWindowVisible(hwnd) != FALSE;
    for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        ChildState c;
        c.hwnd = child;
        c.id = GetDlgCtrlID(child);
        c.className = ClassName(child);
        c.text = WindowText(child);
        c.style = static_cast<DWORD>(GetWindowLongPtrW(child, GWL_STYLE));
        c.visible = (c.style & WS_VISIBLE) != 0;
        c.enabled = IsWindowEnabled(child) != FALSE;
        if (_wcsicmp(c.className.c_str(), L"Button") == 0) {
            DWORD_PTR check = 0;
            if (SendMessageTimeoutW(child, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 2000, &check)) {
                c.check = static_cast<int>(check);
            }
        }
        state.children.push_back(std::move(c));
    }
    return state;
}

LRESULT SendMessageTo(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, DWORD timeoutMs)
{
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(hwnd, msg, wParam, lParam, SMTO_ABORTIFHUNG, timeoutMs, &result)) {
        ThrowWin32("SendMessageTimeoutW");
    }
    return static_cast<LRESULT>(result);
}

void PostMessageTo(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!PostMessageW(hwnd, msg, wParam, lParam))
        ThrowWin32("PostMessageW");
}

}  // namespace uidriver
