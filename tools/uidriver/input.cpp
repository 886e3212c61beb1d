// Input: real clicks and keys, sent once the target is ready for them and never acted on twice.
#include "driver_internal.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace uidriver {
namespace {

INPUT MouseInput(DWORD flags, POINT pt)
{
    INPUT in{};
    in.type = INPUT_MOUSE;
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    in.mi.dx = MulDiv(pt.x, 65535, std::max(1, width - 1));
    in.mi.dy = MulDiv(pt.y, 65535, std::max(1, height - 1));
    in.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
    return in;
}

INPUT KeyInput(WORD vk, bool up)
{
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return in;
}

// A key press and release; with `alt`, Alt is held around it.
std::vector<INPUT> KeyBatch(WORD vk, bool alt)
{
    std::vector<INPUT> batch;
    if (alt)
        batch.push_back(KeyInput(VK_MENU, false));
    batch.push_back(KeyInput(vk, false));
    batch.push_back(KeyInput(vk, true));
    if (alt)
        batch.push_back(KeyInput(VK_MENU, true));
    return batch;
}

// A left click at `pt`: move, down, up. The down and the up carry the point too: under Wine the
// pointer can be moved back between the inputs of a batch, when a program's X driver reports
// where the X server's pointer still was, and a click then lands there (seen on a close box).
std::vector<INPUT> ClickBatch(POINT pt)
{
    return {MouseInput(MOUSEEVENTF_MOVE, pt),
            MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN, pt),
            MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTUP, pt)};
}

void Send(const std::vector<INPUT>& batch)
{
    const UINT n = static_cast<UINT>(batch.size());
    if (SendInput(n, const_cast<INPUT*>(batch.data()), sizeof(INPUT)) != n)
        ThrowWin32("SendInput");
}

constexpr char kNotInFront[] = "the window is not in front";

// One reason, or empty when `top` has the keyboard: a key sent now reaches it. Only looks.
std::string KeyboardReason(HWND top)
{
    if (!IsWindow(top))
        return "the window is gone";
    if (!IsWindowVisible(top))
        return "the window is hidden";
    if (!IsWindowEnabled(top))
        return "the window is disabled";
    DWORD_PTR ignored = 0;
    if (!SendMessageTimeoutW(top, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &ignored)) {
        return "the window does not answer messages";
    }
    if (const HWND front = GetForegroundWindow(); front != top) {
        if (front == nullptr)
            return std::string(kNotInFront) + ": no window has the foreground";
        DWORD pid = 0;
        GetWindowThreadProcessId(front, &pid);
        return std::string(kNotInFront) + ": the foreground is a " + Utf8(ClassName(front)) +
               " window of process id " + std::to_string(pid);
    }
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(top, nullptr), &info)) {
        return Win32ErrorMessage("GetGUIThreadInfo", GetLastError());
    }
    if (info.hwndActive != top)
        return "the window's thread has another active window";
    if (info.hwndFocus != top && !IsChild(top, info.hwndFocus))
        return "the focus is not in the window";
    return {};
}

// One reason, or empty when input for `top` is safe now; brings it to the front while it is not.
std::string NotReadyReason(HWND top)
{
    for (const ProcessInfo& p : ConsoleProcesses()) {
        return "a console process still runs: " + Utf8(p.exeName) + " (id " + std::to_string(p.id) +
               ")";
    }
    std::string reason = KeyboardReason(top);
    if (reason.starts_with(kNotInFront))
        (void)SetForegroundWindow(top);
    return reason;
}

bool Gone(HWND top)
{
    return !IsWindow(top) || !IsWindowVisible(top) || !IsWindowEnabled(top);
}

std::mutex g_observerMutex;
std::function<void(int, bool)> g_observer;

void Observe(int attempt, bool sent)
{
    std::function<void(int, bool)> observer;
    {
        std::lock_guard lock(g_observerMutex);
        observer = g_observer;
    }
    if (observer)
        observer(attempt, sent);
}

// Sends `batch` to `top` once it is ready for input; repeats it only when the input shows no effect
// once `top` has taken everything from its queue, so it is never acted on twice. That is asked
// also when `top` kept the foreground: under Wine a click or a key can come to nothing then too.
void SendToWindow(HWND top, const std::vector<INPUT>& batch, const Effect& effect,
                  const std::function<void()>& beforeEach = {})
{
    constexpr int kAttempts = 5;
    for (int attempt = 1;; ++attempt) {
        WaitForInputReady(top);
        if (beforeEach)
            beforeEach();
        Observe(attempt, false);
        Send(batch);
        Observe(attempt, true);
        if (TookEffect(top, effect, kInputTimeoutMs))
            return;
        if (attempt == kAttempts)
            Throw("input: the input showed no effect, however often it was sent");
    }
}

}  // namespace

bool TookEffect(HWND top, const Effect& effect, DWORD timeoutMs)
{
    const auto happened = [&] { return effect ? effect() : Gone(top); };
    bool result = false;
    const bool decided = WaitUntil(
        [&] {
            if (happened() || !IsWindow(top))
                return result = true;
            const std::optional<DWORD> status = QueueStatus(top, 1000);
            if (!status)
                return false;
            if ((HIWORD(*status) & (QS_INPUT | QS_POSTMESSAGE)) != 0)
                return false;
            result = happened() || !IsWindow(top);
            return true;
        },
        timeoutMs, 10);
    if (!decided)
        Throw("input: cannot tell whether the input reached the window (its queue stays busy)");
    return result;
}

void WaitForInputReady(HWND hwnd, DWORD timeoutMs)
{
    HWND top = TopLevelOf(hwnd);
    std::string reason;
    if (!WaitUntil([&] { return (reason = NotReadyReason(top)).empty(); }, timeoutMs, 10)) {
        Throw("WaitForInputReady: " + reason);
    }
}

void BringToForeground(HWND hwnd, DWORD timeoutMs)
{
    WaitForInputReady(hwnd, timeoutMs);
}

void SetInputObserver(std::function<void(int attempt, bool sent)> observer)
{
    std::lock_guard lock(g_observerMutex);
    g_observer = std::move(observer);
}

void ClickAt(HWND topLevel, POINT pt, const Effect& effect)
{
    HWND top = TopLevelOf(topLevel);
    SendToWindow(top, ClickBatch(pt), effect, [&] {
        // A window that has only just been shown or moved can take a moment to own its
        // area on a slow machine: wait for the point to be the target's, then insist.
        HWND under = nullptr;
        if (!WaitUntil(
                [&] {
                    under = WindowFromPoint(pt);
                    return under && TopLevelOf(under) == top;
                },
                kInputTimeoutMs, 10)) {
            Throw("ClickAt: another window covers the point (" + Utf8(ClassName(under)) + ")");
        }
    });
}

void Click(HWND control, const Effect& effect)
{
    ClickAt(TopLevelOf(control), CentreOf(control), effect);
}

void ClickByMessage(HWND button)
{
    if (!PostMessageW(button, BM_CLICK, 0, 0))
        ThrowWin32("PostMessageW(BM_CLICK)");
}

void PressKey(HWND topLevel, WORD vk, bool alt, const Effect& effect)
{
    SendToWindow(TopLevelOf(topLevel), KeyBatch(vk, alt), effect);
}

bool WaitForKeyboard(HWND hwnd, DWORD timeoutMs, std::string* why)
{
    HWND top = TopLevelOf(hwnd);
    // The reasons in the order seen, newest first: a window that is gone in the end was kept
    // from the keyboard by something else before.
    constexpr std::size_t kShown = 4;
    std::vector<std::string> reasons;
    const bool has = WaitUntil(
        [&] {
            std::string now = KeyboardReason(top);
            if (reasons.empty() || now != reasons.front())
                reasons.insert(reasons.begin(), std::move(now));
            if (reasons.size() > kShown)
                reasons.pop_back();
            return reasons.front().empty();
        },
        timeoutMs, 10);
    if (!has && why != nullptr) {
        *why = reasons.front();
        for (std::size_t i = 1; i < reasons.size(); ++i)
            *why += "; before that, " + reasons[i];
    }
    return has;
}

void SendKey(WORD vk, bool alt)
{
    Send(KeyBatch(vk, alt));
}

void SendClick(POINT pt)
{
    Send(ClickBatch(pt));
}

int PressWhenInFront(HWND window, WORD vk, bool alt, DWORD timeoutMs)
{
    constexpr int kAttempts = 5;
    for (int attempt = 1;; ++attempt) {
        std::string why;
        if (!WaitForKeyboard(window, timeoutMs, &why))
            throw std::runtime_error("no key sent, the window does not have the keyboard: " + why);
        SendKey(vk, alt);
        // A window that has just taken the keyboard under Wine brings Wine's key state in line
        // with the X server's, which knows nothing of sent keys, and so can let go of Alt before
        // the key comes: Alt+F4 then arrives as F4 alone, which does nothing. A person whose
        // Alt+F4 did nothing presses it again. Once the window's thread has taken everything from
        // its queue, a window that still shows is one that the keys did not close.
        if (!alt || TookEffect(window, {}, timeoutMs))
            return attempt;
        if (attempt == kAttempts)
            throw std::runtime_error("the key with Alt did nothing, however often it was pressed");
    }
}

void SysCommand(HWND hwnd, WPARAM code)
{
    if (!PostMessageW(hwnd, WM_SYSCOMMAND, code, 0))
        ThrowWin32("PostMessageW(WM_SYSCOMMAND)");
}

std::optional<POINT> CloseBoxCentre(HWND topLevel)
{
    RECT wr{};
    if (!GetWindowRect(topLevel, &wr))
        ThrowWin32("GetWindowRect(close box)");
    const auto hit = [&](int x, int y) {
        DWORD_PTR result = HTNOWHERE;
        if (!SendMessageTimeoutW(topLevel, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_ABORTIFHUNG,
                                 2000, &result)) {
            return static_cast<LRESULT>(HTERROR);
        }
        return static_cast<LRESULT>(result);
    };
    // The close box sits at the right end of the caption, within the top ~40 px. Probe rows from
    // the top, right to left, until one hits HTCLOSE; then measure its extent both ways.
    const int maxDepth = std::min<int>(48, wr.bottom - wr.top);
    const int maxWidth = std::min<int>(96, wr.right - wr.left);
    for (int dy = 1; dy < maxDepth; dy += 2) {
        const int y = wr.top + dy;
        for (int dx = 1; dx < maxWidth; dx += 2) {
            const int x = wr.right - dx;
            if (hit(x, y) != HTCLOSE)
                continue;
            int left = x, right = x, top = y, bottom = y;
            while (left - 1 > wr.left && hit(left - 1, y) == HTCLOSE)
                --left;
            while (right + 1 < wr.right && hit(right + 1, y) == HTCLOSE)
                ++right;
            const int cx = (left + right) / 2;
            while (top - 1 >= wr.top && hit(cx, top - 1) == HTCLOSE)
                --top;
            while (bottom + 1 < wr.bottom && hit(cx, bottom + 1) == HTCLOSE)
                ++bottom;
            return POINT{cx, (top + bottom) / 2};
        }
    }
    return std::nullopt;
}

void ClickCloseBox(HWND topLevel, const Effect& effect)
{
    const std::optional<POINT> centre = CloseBoxCentre(topLevel);
    if (!centre)
        Throw("ClickCloseBox: no HTCLOSE area found at the window's top right");
    ClickAt(topLevel, *centre, effect);
}

}  // namespace uidriver
