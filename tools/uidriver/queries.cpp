// In-process queries: uihook.dll planted on the target window's thread answers what Wine does
// not tell another process.
#include "driver_internal.h"

#include <algorithm>
#include <mutex>

#include "uihook_protocol.h"

namespace uidriver {
namespace {

std::vector<std::wstring> Split(const std::wstring& text, wchar_t separator)
{
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != separator)
            continue;
        parts.push_back(text.substr(start, i - start));
        start = i + 1;
    }
    if (start < text.size())
        parts.push_back(text.substr(start));
    return parts;
}

constexpr wchar_t kReplyClass[] = L"uidriver.ReplyWindow";

struct Reply {
    unsigned code = 0;
    bool received = false;
    std::wstring data;
};

LRESULT CALLBACK ReplyWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COPYDATA) {
        auto* reply = reinterpret_cast<Reply*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (reply && cds && cds->dwData == reply->code) {
            reply->data.assign(static_cast<const wchar_t*>(cds->lpData),
                               cds->cbData / sizeof(wchar_t));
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

std::wstring ModuleDirectory()
{
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&ModuleDirectory), &self)) {
        ThrowWin32("GetModuleHandleExW(driver)");
    }
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(self, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0)
            ThrowWin32("GetModuleFileNameW(driver)");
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
HOOKPROC LoadHook(HMODULE* module)
{
    std::lock_guard lock(g_hookMutex);
    const std::wstring path = g_hookPath.empty() ? ModuleDirectory() + L"\\uihook.dll" : g_hookPath;
    if (!g_hookModule || g_hookLoadedFrom != path) {
        HMODULE loaded = LoadLibraryW(path.c_str());
        if (!loaded)
            ThrowWin32(("LoadLibraryW(" + Utf8(path) + ")").c_str());
        auto proc = reinterpret_cast<HOOKPROC>(
            reinterpret_cast<void*>(GetProcAddress(loaded, protocol::kHookProcName)));
        if (!proc)
            ThrowWin32(("GetProcAddress(uihook.dll, " + std::string(protocol::kHookProcName) + ")")
                           .c_str());
        g_hookModule = loaded;
        g_hookProc = proc;
        g_hookLoadedFrom = path;
    }
    *module = g_hookModule;
    return g_hookProc;
}

void RegisterReplyClass()
{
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

}  // namespace

void SetHookDllPath(const std::wstring& path)
{
    std::lock_guard lock(g_hookMutex);
    g_hookPath = path;
}

std::wstring HookDllPath()
{
    std::lock_guard lock(g_hookMutex);
    return g_hookPath.empty() ? ModuleDirectory() + L"\\uihook.dll" : g_hookPath;
}

std::wstring QueryInProcess(HWND hwnd, unsigned code, DWORD timeoutMs)
{
    if (!IsWindow(hwnd))
        Throw("QueryInProcess: not a window");
    HMODULE module = nullptr;
    HOOKPROC proc = LoadHook(&module);
    RegisterReplyClass();
    const UINT queryMessage = RegisterWindowMessageW(protocol::kQueryMessageName);
    if (!queryMessage)
        ThrowWin32("RegisterWindowMessageW");

    Reply reply;
    reply.code = code;
    HWND replyWindow = CreateWindowExW(0, kReplyClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                       GetModuleHandleW(nullptr), nullptr);
    if (!replyWindow)
        ThrowWin32("CreateWindowExW(reply window)");
    WindowGuard windowGuard{replyWindow};
    (void)SetWindowLongPtrW(replyWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&reply));

    const DWORD thread = GetWindowThreadProcessId(hwnd, nullptr);
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, proc, module, thread);
    if (!hook)
        ThrowWin32("SetWindowsHookExW(WH_CALLWNDPROC, uihook.dll)");
    HookGuard hookGuard{hook};

    // While this waits, the thread takes the hook's WM_COPYDATA (sent messages are delivered to a
    // thread blocked in SendMessageTimeout). The hook sends it before the target's window procedure
    // sees the query, so once the query has returned, the answer is in or the hook did not run.
    DWORD_PTR ignored = 0;
    if (!SendMessageTimeoutW(hwnd, queryMessage, code, reinterpret_cast<LPARAM>(replyWindow),
                             SMTO_ABORTIFHUNG, timeoutMs, &ignored)) {
        throw NoAnswer(Win32ErrorMessage("SendMessageTimeoutW(in-process query)", GetLastError()));
    }
    if (!reply.received) {
        Throw("QueryInProcess: the hook in the target did not answer (is " + Utf8(HookDllPath()) +
              " loadable there?)");
    }
    return reply.data;
}

std::vector<MenuItem> ReadSystemMenu(HWND hwnd, DWORD timeoutMs)
{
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

IconInfo ReadWindowIcons(HWND hwnd, DWORD timeoutMs)
{
    const std::vector<std::wstring> records =
        Split(QueryInProcess(hwnd, protocol::kQueryIcons, timeoutMs), protocol::kRecordSep);
    if (records.empty())
        Throw("ReadWindowIcons: empty answer");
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

std::optional<DWORD> QueueStatus(HWND hwnd, DWORD timeoutMs)
{
    if (!IsWindow(hwnd))
        return std::nullopt;
    try {
        const std::wstring answer = QueryInProcess(hwnd, protocol::kQueryQueueStatus, timeoutMs);
        return static_cast<DWORD>(std::wcstoul(answer.c_str(), nullptr, 10));
    } catch (const NoAnswer&) {
        return std::nullopt;
    } catch (const std::runtime_error&) {
        if (!IsWindow(hwnd))
            return std::nullopt;
        throw;
    }
}

bool WaitForQueueDrained(HWND hwnd, DWORD timeoutMs)
{
    return WaitUntil(
        [&] {
            const std::optional<DWORD> status = QueueStatus(hwnd, timeoutMs);
            return status && (HIWORD(*status) & (QS_INPUT | QS_POSTMESSAGE)) == 0;
        },
        timeoutMs, 10);
}

}  // namespace uidriver
