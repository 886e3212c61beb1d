// Processes: starting the program under test, the prefix's processes, and a process family.
#include "driver_internal.h"

#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <thread>

namespace uidriver {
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

// The process's creation time, or nullopt if it cannot be read.
std::optional<ULONGLONG> CreationTime(HANDLE process) {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return std::nullopt;
    return (static_cast<ULONGLONG>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

constexpr DWORD kMemberAccess = SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION;

}  // namespace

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
            ThrowWin32(("CreateProcessW(" + Utf8(exe) + ")").c_str());
        }
        std::fprintf(stderr,
                     "[ note ] CreateProcessW(%s): the new process died while it started; "
                     "starting it again\n",
                     Utf8(exe).c_str());
        std::fflush(stderr);
    }
    Process p;
    p.m_process = pi.hProcess;
    p.m_thread = pi.hThread;
    p.m_id = pi.dwProcessId;
    return p;
}

Process::Process(Process&& other) noexcept
    : m_process(other.m_process), m_thread(other.m_thread), m_id(other.m_id) {
    other.m_process = other.m_thread = nullptr;
    other.m_id = 0;
}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        Close();
        m_process = other.m_process;
        m_thread = other.m_thread;
        m_id = other.m_id;
        other.m_process = other.m_thread = nullptr;
        other.m_id = 0;
    }
    return *this;
}

Process::~Process() { Close(); }

void Process::Close() noexcept {
    if (m_process) {
        if (WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT) {
            (void)TerminateProcess(m_process, 1);
            (void)WaitForSingleObject(m_process, 5000);
        }
        (void)CloseHandle(m_process);
    }
    if (m_thread) (void)CloseHandle(m_thread);
    m_process = m_thread = nullptr;
    m_id = 0;
}

bool Process::WaitForExit(DWORD ms) const {
    if (!m_process) return true;
    const DWORD r = WaitForSingleObject(m_process, ms);
    if (r == WAIT_FAILED) ThrowWin32("WaitForSingleObject(process)");
    return r == WAIT_OBJECT_0;
}

std::optional<DWORD> Process::ExitCode() const {
    if (!m_process) return std::nullopt;
    if (WaitForSingleObject(m_process, 0) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    if (!GetExitCodeProcess(m_process, &code)) ThrowWin32("GetExitCodeProcess");
    return code;
}

void Process::Kill() {
    if (!m_process || WaitForSingleObject(m_process, 0) == WAIT_OBJECT_0) return;
    if (!TerminateProcess(m_process, 1)) ThrowWin32("TerminateProcess");
    (void)WaitForSingleObject(m_process, 5000);
}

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

ProcessFamily::ProcessFamily(DWORD rootId) {
    HANDLE root = OpenProcess(kMemberAccess, FALSE, rootId);
    if (!root) ThrowWin32("OpenProcess(family root)");
    Member first;
    first.info.id = rootId;
    first.created = CreationTime(root).value_or(0);
    first.handle = root;
    m_members.push_back(std::move(first));
    m_stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!m_stop) ThrowWin32("CreateEventW(process watcher)");
    m_watcher = std::thread([this] {
        while (WaitForSingleObject(m_stop, 10) == WAIT_TIMEOUT) {
            try {
                (void)Running();
            } catch (const std::runtime_error&) {
                // A failed snapshot is retried with the next one.
            }
        }
    });
}

ProcessFamily::~ProcessFamily() {
    (void)SetEvent(m_stop);
    if (m_watcher.joinable()) m_watcher.join();
    (void)CloseHandle(m_stop);
    for (const Member& m : m_members) (void)CloseHandle(m.handle);
}

std::vector<ProcessInfo> ProcessFamily::Running() {
    const std::vector<ProcessInfo> all = ListProcesses();
    std::lock_guard lock(m_mutex);
    const auto member = [&](DWORD id) -> const Member* {
        for (const Member& m : m_members) {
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
            m_members.push_back(std::move(child));
            grew = true;
        }
    }
    std::vector<ProcessInfo> running;
    for (Member& m : m_members) {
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
    std::lock_guard lock(m_mutex);
    for (const Member& m : m_members) {
        if (WaitForSingleObject(m.handle, 0) != WAIT_TIMEOUT) continue;
        (void)TerminateProcess(m.handle, 1);
        (void)WaitForSingleObject(m.handle, 5000);
    }
}

}  // namespace uidriver
