// The driver: process control, window lookup and reading, real input, screenshots.
#include "uidriver.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <tlhelp32.h>

#include "uihook_protocol.h"

namespace uidriver {
namespace {

using Clock = std::chrono::steady_clock;

std::string ToUtf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    (void)WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(),
                              size, nullptr, nullptr);
    return out;
}

[[noreturn]] void ThrowWin32(const char* what, DWORD error = GetLastError()) {
    throw std::runtime_error(Win32ErrorMessage(what, error));
}

[[noreturn]] void Throw(const std::string& what) { throw std::runtime_error(what); }

void SleepMs(DWORD ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

HWND TopLevelOf(HWND hwnd) {
    HWND root = GetAncestor(hwnd, GA_ROOT);
    return root ? root : hwnd;
}

std::vector<std::wstring> Split(const std::wstring& text, wchar_t separator) {
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != separator) continue;
        parts.push_back(text.substr(start, i - start));
        start = i + 1;
    }
    if (start < text.size()) parts.push_back(text.substr(start));
    return parts;
}

// ---- in-process queries --------------------------------------------------------------------

constexpr wchar_t kReplyClass[] = L"uidriver.ReplyWindow";

struct Reply {
    unsigned code = 0;
    bool received = false;
    std::wstring data;
};

LRESULT CALLBACK ReplyWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COPYDATA) {
        auto* reply = reinterpret_cast<Reply*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (reply && cds && cds->dwData == reply->code) {
            reply->data.assign(static_cast<const wchar_t*>(cds->lpData), cds->cbData / sizeof(wchar_t));
            reply->received = true;
        }
        return TRUE;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

std::mutex g_hookMutex;
std::wstring g_hookPath;  // empty: default
HMODULE g_hookModule = nullptr;
HOOKPROC g_hookProc = nullptr;
std::wstring g_hookLoadedFrom;

std::wstring ModuleDirectory() {
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&ModuleDirectory), &self)) {
        ThrowWin32("GetModuleHandleExW(driver)");
    }
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(self, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) ThrowWin32("GetModuleFileNameW(driver)");
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash);
}

// Loads uihook.dll into the driver's process (SetWindowsHookExW wants its module handle and the
// address of the hook procedure in it; Wine and Windows map it into the target by path).
HOOKPROC LoadHook(HMODULE* module) {
    std::lock_guard lock(g_hookMutex);
    const std::wstring path = g_hookPath.empty() ? ModuleDirectory() + L"\\uihook.dll" : g_hookPath;
    if (!g_hookModule || g_hookLoadedFrom != path) {
        HMODULE loaded = LoadLibraryW(path.c_str());
        if (!loaded) ThrowWin32(("LoadLibraryW(" + ToUtf8(path) + ")").c_str());
        auto proc = reinterpret_cast<HOOKPROC>(
            reinterpret_cast<void*>(GetProcAddress(loaded, protocol::kHookProcName)));
        if (!proc) ThrowWin32(("GetProcAddress(uihook.dll, " + std::string(protocol::kHookProcName) + ")").c_str());
        g_hookModule = loaded;
        g_hookProc = proc;
        g_hookLoadedFrom = path;
    }
    *module = g_hookModule;
    return g_hookProc;
}

void RegisterReplyClass() {
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = ReplyWndProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kReplyClass;
        if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
            ThrowWin32("RegisterClassExW(reply window)");
        }
    });
}

struct HookGuard {
    HHOOK hook;
    ~HookGuard() { (void)UnhookWindowsHookEx(hook); }
};

struct WindowGuard {
    HWND hwnd;
    ~WindowGuard() { (void)DestroyWindow(hwnd); }
};

// ---- input ---------------------------------------------------------------------------------

INPUT MouseInput(DWORD flags, POINT pt) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    in.mi.dx = MulDiv(pt.x, 65535, std::max(1, width - 1));
    in.mi.dy = MulDiv(pt.y, 65535, std::max(1, height - 1));
    in.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
    return in;
}

INPUT KeyInput(WORD vk, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return in;
}

void Send(const std::vector<INPUT>& batch) {
    const UINT n = static_cast<UINT>(batch.size());
    if (SendInput(n, const_cast<INPUT*>(batch.data()), sizeof(INPUT)) != n) ThrowWin32("SendInput");
}

// ---- screenshot ----------------------------------------------------------------------------

bool WriteBmp(const std::wstring& path, int width, int height, const std::vector<BYTE>& pixels) {
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height;  // positive: bottom-up rows, as GetDIBits delivered them
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    info.biSizeImage = static_cast<DWORD>(pixels.size());
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + info.biSizeImage;
    FILE* out = _wfopen(path.c_str(), L"wb");
    if (!out) return false;
    bool ok = fwrite(&file, sizeof file, 1, out) == 1 && fwrite(&info, sizeof info, 1, out) == 1 &&
              fwrite(pixels.data(), 1, pixels.size(), out) == pixels.size();
    ok = (fclose(out) == 0) && ok;
    return ok;
}

}  // namespace

std::string Win32ErrorMessage(const char* what, DWORD error) {
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    std::wstring text = n ? std::wstring(buffer, n) : std::wstring(L"unknown error");
    if (buffer) (void)LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
        text.pop_back();
    }
    return std::string(what) + ": " + ToUtf8(text) + " (error " + std::to_string(error) + ")";
}

// ---- Process -------------------------------------------------------------------------------

Process Process::Start(const std::wstring& exe, const std::wstring& args, const std::wstring& cwd) {
    // Under Wine the first process that asks for the desktop window starts the desktop process.
    // Asking here makes it the driver's child, never one of the program's.
    (void)GetDesktopWindow();
    std::wstring commandLine = L"\"" + exe + L"\"";
    if (!args.empty()) commandLine += L" " + args;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    // Explicitly null standard handles: nothing of the test's output reaches the child.
    si.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION pi{};
    // Wine answers ERROR_INTERNAL_ERROR when the new process died before its start-up was over,
    // before any of the program's own code ran (seen about once in some thousands of starts).
    // That is a start that did not happen, so it is made again, and said so.
    for (int attempt = 1;; ++attempt) {
        if (CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                           cwd.empty() ? nullptr : cwd.c_str(), &si, &pi)) {
            break;
        }
        if (GetLastError() != ERROR_INTERNAL_ERROR || attempt == 3) {
            ThrowWin32(("CreateProcessW(" + ToUtf8(exe) + ")").c_str());
        }
        std::fprintf(stderr,
                     "[ note ] CreateProcessW(%s): the new process died while it started; "
                     "starting it again\n",
                     ToUtf8(exe).c_str());
        std::fflush(stderr);
    }
    Process p;
    p.process_ = pi.hProcess;
    p.thread_ = pi.hThread;
    p.id_ = pi.dwProcessId;
    return p;
}

Process::Process(Process&& other) noexcept
    : process_(other.process_), thread_(other.thread_), id_(other.id_) {
    other.process_ = other.thread_ = nullptr;
    other.id_ = 0;
}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        Close();
        process_ = other.process_;
        thread_ = other.thread_;
        id_ = other.id_;
        other.process_ = other.thread_ = nullptr;
        other.id_ = 0;
    }
    return *this;
}

Process::~Process() { Close(); }

void Process::Close() noexcept {
    if (process_) {
        if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
            (void)TerminateProcess(process_, 1);
            (void)WaitForSingleObject(process_, 5000);
        }
        (void)CloseHandle(process_);
    }
    if (thread_) (void)CloseHandle(thread_);
    process_ = thread_ = nullptr;
    id_ = 0;
}

bool Process::WaitForExit(DWORD ms) const {
    if (!process_) return true;
    const DWORD r = WaitForSingleObject(process_, ms);
    if (r == WAIT_FAILED) ThrowWin32("WaitForSingleObject(process)");
    return r == WAIT_OBJECT_0;
}

std::optional<DWORD> Process::ExitCode() const {
    if (!process_) return std::nullopt;
    if (WaitForSingleObject(process_, 0) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    if (!GetExitCodeProcess(process_, &code)) ThrowWin32("GetExitCodeProcess");
    return code;
}

void Process::Kill() {
    if (!process_ || WaitForSingleObject(process_, 0) == WAIT_OBJECT_0) return;
    if (!TerminateProcess(process_, 1)) ThrowWin32("TerminateProcess");
    (void)WaitForSingleObject(process_, 5000);
}

// ---- finding windows -----------------------------------------------------------------------

std::vector<HWND> TopLevelWindows(DWORD pid, bool visibleOnly) {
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
            if (owner == s->pid && (!s->visibleOnly || IsWindowVisible(hwnd))) s->found.push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring ClassName(HWND hwnd) {
    wchar_t buffer[256] = {};
    const int n = GetClassNameW(hwnd, buffer, 256);
    return std::wstring(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

std::wstring WindowText(HWND hwnd, DWORD timeoutMs) {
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

bool Matches(HWND hwnd, const WindowMatch& match) {
    if (match.mustBeVisible && !IsWindowVisible(hwnd)) return false;
    if (!match.className.empty() && ClassName(hwnd) != match.className) return false;
    if (match.caption) {
        // InternalGetWindowText sends no message, so a busy target cannot slow the search.
        wchar_t buffer[512] = {};
        const int n = InternalGetWindowText(hwnd, buffer, 512);
        if (std::wstring(buffer, n > 0 ? static_cast<size_t>(n) : 0) != *match.caption) return false;
    }
    return true;
}

HWND WaitForWindow(DWORD pid, const std::function<bool(HWND)>& pred, DWORD timeoutMs) {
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

HWND WaitForWindow(DWORD pid, const WindowMatch& match, DWORD timeoutMs) {
    return WaitForWindow(pid, [&](HWND hwnd) { return Matches(hwnd, match); }, timeoutMs);
}

// ---- reading -------------------------------------------------------------------------------

const ChildState* WindowState::Child(int id) const {
    for (const ChildState& child : children) {
        if (child.id == id) return &child;
    }
    return nullptr;
}

HWND Child(HWND parent, int id) {
    HWND child = GetDlgItem(parent, id);
    if (!child) ThrowWin32(("GetDlgItem(" + std::to_string(id) + ")").c_str());
    return child;
}

WindowState ReadWindow(HWND hwnd) {
    if (!IsWindow(hwnd)) Throw("ReadWindow: not a window");
    WindowState state;
    state.caption = WindowText(hwnd);
    state.className = ClassName(hwnd);
    state.style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
    state.exStyle = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
    if (!GetWindowRect(hwnd, &state.rect)) ThrowWin32("GetWindowRect");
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

// ---- in-process queries --------------------------------------------------------------------

void SetHookDllPath(const std::wstring& path) {
    std::lock_guard lock(g_hookMutex);
    g_hookPath = path;
}

std::wstring HookDllPath() {
    std::lock_guard lock(g_hookMutex);
    return g_hookPath.empty() ? ModuleDirectory() + L"\\uihook.dll" : g_hookPath;
}

std::wstring QueryInProcess(HWND hwnd, unsigned code, DWORD timeoutMs) {
    if (!IsWindow(hwnd)) Throw("QueryInProcess: not a window");
    HMODULE module = nullptr;
    HOOKPROC proc = LoadHook(&module);
    RegisterReplyClass();
    const UINT queryMessage = RegisterWindowMessageW(protocol::kQueryMessageName);
    if (!queryMessage) ThrowWin32("RegisterWindowMessageW");

    Reply reply;
    reply.code = code;
    HWND replyWindow = CreateWindowExW(0, kReplyClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                       GetModuleHandleW(nullptr), nullptr);
    if (!replyWindow) ThrowWin32("CreateWindowExW(reply window)");
    WindowGuard windowGuard{replyWindow};
    (void)SetWindowLongPtrW(replyWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&reply));

    const DWORD thread = GetWindowThreadProcessId(hwnd, nullptr);
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, proc, module, thread);
    if (!hook) ThrowWin32("SetWindowsHookExW(WH_CALLWNDPROC, uihook.dll)");
    HookGuard hookGuard{hook};

    // While this waits, the thread takes the hook's WM_COPYDATA (sent messages are delivered to a
    // thread blocked in SendMessageTimeout). The hook sends it before the target's window procedure
    // sees the query, so once the query has returned, the answer is in or the hook did not run.
    DWORD_PTR ignored = 0;
    if (!SendMessageTimeoutW(hwnd, queryMessage, code, reinterpret_cast<LPARAM>(replyWindow),
                             SMTO_ABORTIFHUNG, timeoutMs, &ignored)) {
        ThrowWin32("SendMessageTimeoutW(in-process query)");
    }
    if (!reply.received) {
        Throw("QueryInProcess: the hook in the target did not answer (is " + ToUtf8(HookDllPath()) +
              " loadable there?)");
    }
    return reply.data;
}

std::vector<MenuItem> ReadSystemMenu(HWND hwnd, DWORD timeoutMs) {
    std::vector<MenuItem> items;
    for (const std::wstring& record :
         Split(QueryInProcess(hwnd, protocol::kQuerySystemMenu, timeoutMs), protocol::kRecordSep)) {
        std::vector<std::wstring> fields = Split(record, protocol::kFieldSep);
        fields.resize(4);
        MenuItem item;
        item.type = static_cast<UINT>(std::wcstoul(fields[0].c_str(), nullptr, 10));
        item.state = static_cast<UINT>(std::wcstoul(fields[1].c_str(), nullptr, 10));
        item.id = static_cast<UINT>(std::wcstoul(fields[2].c_str(), nullptr, 10));
        item.text = fields[3];
        items.push_back(std::move(item));
    }
    return items;
}

IconInfo ReadWindowIcons(HWND hwnd, DWORD timeoutMs) {
    const std::vector<std::wstring> records =
        Split(QueryInProcess(hwnd, protocol::kQueryIcons, timeoutMs), protocol::kRecordSep);
    if (records.empty()) Throw("ReadWindowIcons: empty answer");
    std::vector<std::wstring> f = Split(records[0], protocol::kFieldSep);
    f.resize(5);
    IconInfo info;
    info.bigIcon = f[0] == L"1";
    info.smallIcon = f[1] == L"1";
    info.small2Icon = f[2] == L"1";
    info.classIcon = f[3] == L"1";
    info.classSmallIcon = f[4] == L"1";
    return info;
}

// ---- acting --------------------------------------------------------------------------------

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs, DWORD pollMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (condition()) return true;
        if (Clock::now() >= deadline) return false;
        SleepMs(pollMs);
    }
}

namespace {

bool IsConsoleName(const std::wstring& name) {
    return _wcsicmp(name.c_str(), L"cmd.exe") == 0 || _wcsicmp(name.c_str(), L"conhost.exe") == 0;
}

bool Contains(const std::vector<DWORD>& ids, DWORD id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The driver's own process and its ancestors: a test run started from a console keeps that
// console's host, which is no concern of the program under test.
std::vector<DWORD> OwnLine(const std::vector<ProcessInfo>& all) {
    std::vector<DWORD> line{GetCurrentProcessId()};
    for (bool grew = true; grew;) {
        grew = false;
        for (const ProcessInfo& p : all) {
            if (p.id == line.back() && p.parentId != 0 && !Contains(line, p.parentId)) {
                line.push_back(p.parentId);
                grew = true;
                break;
            }
        }
    }
    return line;
}

// One reason, or empty when input for `top` is safe now.
std::string NotReadyReason(HWND top) {
    for (const ProcessInfo& p : ConsoleProcesses()) {
        return "a console process still runs: " + ToUtf8(p.exeName) + " (id " + std::to_string(p.id) + ")";
    }
    if (!IsWindow(top)) return "the window is gone";
    if (!IsWindowVisible(top)) return "the window is hidden";
    if (!IsWindowEnabled(top)) return "the window is disabled";
    DWORD_PTR ignored = 0;
    if (!SendMessageTimeoutW(top, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &ignored)) {
        return "the window does not answer messages";
    }
    if (GetForegroundWindow() != top) {
        (void)SetForegroundWindow(top);
        return "the window is not in front";
    }
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(top, nullptr), &info)) {
        return Win32ErrorMessage("GetGUIThreadInfo", GetLastError());
    }
    if (info.hwndActive != top) return "the window's thread has another active window";
    if (info.hwndFocus != top && !IsChild(top, info.hwndFocus)) return "the focus is not in the window";
    return {};
}

bool Gone(HWND top) { return !IsWindow(top) || !IsWindowVisible(top) || !IsWindowEnabled(top); }

// After a batch during which the foreground changed: true if the input reached `top` (its effect
// shows), false if it went elsewhere. The input reached `top` only if it was queued for it; once
// its thread has taken all input and posted messages (an Alt+F4 posts its close command), whatever
// reached it has acted.
bool TookEffect(HWND top, const Effect& effect, DWORD timeoutMs) {
    const auto happened = [&] { return effect ? effect() : Gone(top); };
    bool result = false;
    const bool decided = WaitUntil(
        [&] {
            if (happened() || !IsWindow(top)) return result = true;
            const std::optional<DWORD> status = QueueStatus(top, 1000);
            if (!status) return false;
            if ((HIWORD(*status) & (QS_INPUT | QS_POSTMESSAGE)) != 0) return false;
            result = happened() || !IsWindow(top);
            return true;
        },
        timeoutMs, 10);
    if (!decided) Throw("input: cannot tell whether the input reached the window (its queue stays busy)");
    return result;
}

std::mutex g_observerMutex;
std::function<void(int, bool)> g_observer;

void Observe(int attempt, bool sent) {
    std::function<void(int, bool)> observer;
    {
        std::lock_guard lock(g_observerMutex);
        observer = g_observer;
    }
    if (observer) observer(attempt, sent);
}

// Sends `batch` to `top` once it is ready for input; repeats it only when the foreground changed
// around it and the input shows no effect, so it is never acted on twice.
void SendToWindow(HWND top, const std::vector<INPUT>& batch, const Effect& effect,
                  const std::function<void()>& beforeEach = {}) {
    constexpr int kAttempts = 5;
    for (int attempt = 1;; ++attempt) {
        WaitForInputReady(top);
        if (beforeEach) beforeEach();
        Observe(attempt, false);
        const HWND before = GetForegroundWindow();
        Send(batch);
        Observe(attempt, true);
        const HWND after = GetForegroundWindow();
        if (before == top && after == top) return;
        if (TookEffect(top, effect, 10000)) return;
        if (attempt == kAttempts) Throw("input: the window kept losing the foreground; input not delivered");
    }
}

}  // namespace

std::vector<ProcessInfo> ListProcesses() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) ThrowWin32("CreateToolhelp32Snapshot");
    std::vector<ProcessInfo> all;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        all.push_back({entry.th32ProcessID, entry.th32ParentProcessID, entry.szExeFile});
    }
    (void)CloseHandle(snapshot);
    return all;
}

std::vector<ProcessInfo> ConsoleProcesses() {
    const std::vector<ProcessInfo> all = ListProcesses();
    const std::vector<DWORD> own = OwnLine(all);
    std::vector<ProcessInfo> found;
    for (const ProcessInfo& p : all) {
        if (!IsConsoleName(p.exeName) || Contains(own, p.id) || Contains(own, p.parentId)) continue;
        found.push_back(p);
    }
    return found;
}

namespace {

// The process's creation time, or nullopt if it cannot be read.
std::optional<ULONGLONG> CreationTime(HANDLE process) {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return std::nullopt;
    return (static_cast<ULONGLONG>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

constexpr DWORD kMemberAccess = SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION;

}  // namespace

ProcessFamily::ProcessFamily(DWORD rootId) {
    HANDLE root = OpenProcess(kMemberAccess, FALSE, rootId);
    if (!root) ThrowWin32("OpenProcess(family root)");
    Member first;
    first.info.id = rootId;
    first.created = CreationTime(root).value_or(0);
    first.handle = root;
    members_.push_back(std::move(first));
    stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!stop_) ThrowWin32("CreateEventW(process watcher)");
    watcher_ = std::thread([this] {
        while (WaitForSingleObject(stop_, 10) == WAIT_TIMEOUT) {
            try {
                (void)Running();
            } catch (const std::runtime_error&) {
                // A failed snapshot is retried with the next one.
            }
        }
    });
}

ProcessFamily::~ProcessFamily() {
    (void)SetEvent(stop_);
    if (watcher_.joinable()) watcher_.join();
    (void)CloseHandle(stop_);
    for (const Member& m : members_) (void)CloseHandle(m.handle);
}

std::vector<ProcessInfo> ProcessFamily::Running() {
    const std::vector<ProcessInfo> all = ListProcesses();
    std::lock_guard lock(mutex_);
    const auto member = [&](DWORD id) -> const Member* {
        for (const Member& m : members_) {
            if (m.info.id == id) return &m;
        }
        return nullptr;
    };
    // Parents may come after their children in a snapshot: repeat until nothing new is learnt.
    for (bool grew = true; grew;) {
        grew = false;
        for (const ProcessInfo& p : all) {
            const Member* parent = member(p.parentId);
            if (!parent || member(p.id)) continue;
            const ULONGLONG parentCreated = parent->created;
            HANDLE h = OpenProcess(kMemberAccess, FALSE, p.id);
            if (!h) continue;  // ended meanwhile
            const std::optional<ULONGLONG> created = CreationTime(h);
            if (!created || *created < parentCreated) {
                (void)CloseHandle(h);
                continue;
            }
            Member child;
            child.info = p;
            child.created = *created;
            child.handle = h;
            members_.push_back(std::move(child));
            grew = true;
        }
    }
    std::vector<ProcessInfo> running;
    for (Member& m : members_) {
        if (WaitForSingleObject(m.handle, 0) != WAIT_TIMEOUT) continue;
        for (const ProcessInfo& p : all) {
            if (p.id == m.info.id) m.info.exeName = p.exeName;
        }
        running.push_back(m.info);
    }
    return running;
}

bool ProcessFamily::WaitUntilEnded(DWORD timeoutMs) {
    return WaitUntil([&] { return Running().empty(); }, timeoutMs, 20);
}

void ProcessFamily::EndRunning() {
    (void)Running();
    std::lock_guard lock(mutex_);
    for (const Member& m : members_) {
        if (WaitForSingleObject(m.handle, 0) != WAIT_TIMEOUT) continue;
        (void)TerminateProcess(m.handle, 1);
        (void)WaitForSingleObject(m.handle, 5000);
    }
}

void WaitForInputReady(HWND hwnd, DWORD timeoutMs) {
    HWND top = TopLevelOf(hwnd);
    std::string reason;
    if (!WaitUntil([&] { return (reason = NotReadyReason(top)).empty(); }, timeoutMs, 10)) {
        Throw("WaitForInputReady: " + reason);
    }
}

void BringToForeground(HWND hwnd, DWORD timeoutMs) { WaitForInputReady(hwnd, timeoutMs); }

void SetInputObserver(std::function<void(int attempt, bool sent)> observer) {
    std::lock_guard lock(g_observerMutex);
    g_observer = std::move(observer);
}

void ClickAt(HWND topLevel, POINT pt, const Effect& effect) {
    HWND top = TopLevelOf(topLevel);
    const std::vector<INPUT> batch = {MouseInput(MOUSEEVENTF_MOVE, pt),
                                      MouseInput(MOUSEEVENTF_LEFTDOWN, pt),
                                      MouseInput(MOUSEEVENTF_LEFTUP, pt)};
    SendToWindow(top, batch, effect, [&] {
        // A window that has only just been shown or moved can take a moment to own its
        // area on a slow machine: wait for the point to be the target's, then insist.
        HWND under = nullptr;
        if (!WaitUntil([&] {
                under = WindowFromPoint(pt);
                return under && TopLevelOf(under) == top;
            }, 10000, 10)) {
            Throw("ClickAt: another window covers the point (" + ToUtf8(ClassName(under)) + ")");
        }
    });
}

void Click(HWND control, const Effect& effect) {
    RECT r{};
    if (!GetWindowRect(control, &r)) ThrowWin32("GetWindowRect(click target)");
    ClickAt(TopLevelOf(control), POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, effect);
}

void ClickByMessage(HWND button) {
    if (!PostMessageW(button, BM_CLICK, 0, 0)) ThrowWin32("PostMessageW(BM_CLICK)");
}

void PressKey(HWND topLevel, WORD vk, bool alt, const Effect& effect) {
    std::vector<INPUT> batch;
    if (alt) batch.push_back(KeyInput(VK_MENU, false));
    batch.push_back(KeyInput(vk, false));
    batch.push_back(KeyInput(vk, true));
    if (alt) batch.push_back(KeyInput(VK_MENU, true));
    SendToWindow(TopLevelOf(topLevel), batch, effect);
}

std::optional<DWORD> QueueStatus(HWND hwnd, DWORD timeoutMs) {
    if (!IsWindow(hwnd)) return std::nullopt;
    try {
        const std::wstring answer = QueryInProcess(hwnd, protocol::kQueryQueueStatus, timeoutMs);
        return static_cast<DWORD>(std::wcstoul(answer.c_str(), nullptr, 10));
    } catch (const std::runtime_error&) {
        if (!IsWindow(hwnd)) return std::nullopt;
        throw;
    }
}

bool WaitForQueueDrained(HWND hwnd, DWORD timeoutMs) {
    return WaitUntil(
        [&] {
            const std::optional<DWORD> status = QueueStatus(hwnd, timeoutMs);
            return status && (HIWORD(*status) & (QS_INPUT | QS_POSTMESSAGE)) == 0;
        },
        timeoutMs, 10);
}

bool WaitUntilPainted(HWND hwnd, DWORD timeoutMs, std::string* why) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const auto left = [&] {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        return static_cast<DWORD>(std::max<long long>(ms, 1));
    };
    std::string reason;
    // Each step is a state that comes later on a slow machine: it is asked for again until it holds,
    // the window is gone or the time is up.
    const auto until = [&](const char* what, const std::function<bool()>& holds) {
        const bool done = WaitUntil([&] { return !IsWindow(hwnd) || holds(); }, left(), 10);
        if (done && IsWindow(hwnd)) return true;
        reason = !IsWindow(hwnd) ? std::string("the window is gone")
                                 : what + (reason.empty() ? std::string() : " (" + reason + ")");
        return false;
    };
    const auto answers = [&] {
        DWORD_PTR ignored = 0;
        return SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, left(), &ignored) != 0;
    };
    const auto repainted = [&] {
        reason.clear();
        try {
            return QueryInProcess(hwnd, protocol::kQueryRepaint, left()) == std::wstring(L"1") + protocol::kRecordSep;
        } catch (const std::runtime_error& e) {
            reason = e.what();
            return false;
        }
    };
    const bool painted = until("not visible", [&] { return IsWindowVisible(hwnd) != FALSE; }) &&
                         until("no answer to messages", answers) && until("no repaint", repainted) &&
                         until("no answer after the repaint", answers);
    if (!painted && why) *why = "WaitUntilPainted: " + reason + " within " + std::to_string(timeoutMs) + " ms";
    return painted;
}

void SysCommand(HWND hwnd, WPARAM code) {
    if (!PostMessageW(hwnd, WM_SYSCOMMAND, code, 0)) ThrowWin32("PostMessageW(WM_SYSCOMMAND)");
}

std::optional<POINT> CloseBoxCentre(HWND topLevel) {
    RECT wr{};
    if (!GetWindowRect(topLevel, &wr)) ThrowWin32("GetWindowRect(close box)");
    const auto hit = [&](int x, int y) {
        DWORD_PTR result = HTNOWHERE;
        if (!SendMessageTimeoutW(topLevel, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_ABORTIFHUNG, 2000,
                                 &result)) {
            return static_cast<LRESULT>(HTERROR);
        }
        return static_cast<LRESULT>(result);
    };
    // The close box sits at the right end of the caption, within the top ~40 px. Probe rows from the
    // top, right to left, until one hits HTCLOSE; then measure its extent both ways.
    const int maxDepth = std::min<int>(48, wr.bottom - wr.top);
    const int maxWidth = std::min<int>(96, wr.right - wr.left);
    for (int dy = 1; dy < maxDepth; dy += 2) {
        const int y = wr.top + dy;
        for (int dx = 1; dx < maxWidth; dx += 2) {
            const int x = wr.right - dx;
            if (hit(x, y) != HTCLOSE) continue;
            int left = x, right = x, top = y, bottom = y;
            while (left - 1 > wr.left && hit(left - 1, y) == HTCLOSE) --left;
            while (right + 1 < wr.right && hit(right + 1, y) == HTCLOSE) ++right;
            const int cx = (left + right) / 2;
            while (top - 1 >= wr.top && hit(cx, top - 1) == HTCLOSE) --top;
            while (bottom + 1 < wr.bottom && hit(cx, bottom + 1) == HTCLOSE) ++bottom;
            return POINT{cx, (top + bottom) / 2};
        }
    }
    return std::nullopt;
}

void ClickCloseBox(HWND topLevel, const Effect& effect) {
    const std::optional<POINT> centre = CloseBoxCentre(topLevel);
    if (!centre) Throw("ClickCloseBox: no HTCLOSE area found at the window's top right");
    ClickAt(topLevel, *centre, effect);
}

LRESULT SendMessageTo(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, DWORD timeoutMs) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(hwnd, msg, wParam, lParam, SMTO_ABORTIFHUNG, timeoutMs, &result)) {
        ThrowWin32("SendMessageTimeoutW");
    }
    return static_cast<LRESULT>(result);
}

void PostMessageTo(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!PostMessageW(hwnd, msg, wParam, lParam)) ThrowWin32("PostMessageW");
}

// ---- screenshot ----------------------------------------------------------------------------

bool SaveScreenshot(const RECT& r, const std::wstring& bmpPath) {
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    if (width <= 0 || height <= 0) return false;
    HDC screen = GetDC(nullptr);
    if (!screen) return false;
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = memory ? CreateCompatibleBitmap(screen, width, height) : nullptr;
    bool ok = false;
    std::vector<BYTE> pixels;
    if (bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        ok = BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY | CAPTUREBLT) != FALSE;
        (void)SelectObject(memory, old);
        if (ok) {
            BITMAPINFO bi{};
            bi.bmiHeader.biSize = sizeof bi.bmiHeader;
            bi.bmiHeader.biWidth = width;
            bi.bmiHeader.biHeight = height;
            bi.bmiHeader.biPlanes = 1;
            bi.bmiHeader.biBitCount = 24;
            bi.bmiHeader.biCompression = BI_RGB;
            const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
            pixels.resize(stride * static_cast<size_t>(height));
            ok = GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(), &bi,
                           DIB_RGB_COLORS) == height;
        }
    }
    if (bitmap) (void)DeleteObject(bitmap);
    if (memory) (void)DeleteDC(memory);
    (void)ReleaseDC(nullptr, screen);
    return ok && WriteBmp(bmpPath, width, height, pixels);
}

bool SaveScreenshot(HWND hwnd, const std::wstring& bmpPath) {
    RECT r{};
    if (!GetWindowRect(hwnd, &r)) return false;
    return SaveScreenshot(r, bmpPath);
}

}  // namespace uidriver
