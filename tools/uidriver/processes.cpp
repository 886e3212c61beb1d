// Processes: starting the program under test, the prefix's processes, and a process family.
#include "driver_internal.h"

#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>

namespace uidriver {
namespace {

bool IsConsoleName(const std::wstring& name)
{
    return _wcsicmp(name.c_str(), L"cmd.exe") == 0 || _wcsicmp(name.c_str(), L"conhost.exe") == 0;
}

bool Contains(const std::vector<DWORD>& ids, DWORD id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The driver's own process and its ancestors: a test run started from a console keeps that
// console's host, which is no concern of the program under test.
std::vector<DWORD> OwnLine(const std::vector<ProcessInfo>& all)
{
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

// The ids of the job's running processes.
std::vector<DWORD> JobProcessIds(HANDLE job)
{
    std::vector<ULONG_PTR> buffer(64);
    for (;;) {
        auto* list = reinterpret_cast<JOBOBJECT_BASIC_PROCESS_ID_LIST*>(buffer.data());
        const DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(ULONG_PTR));
        const bool answered = QueryInformationJobObject(job, JobObjectBasicProcessIdList, list,
                                                        bytes, nullptr) != FALSE;
        if (!answered && GetLastError() != ERROR_MORE_DATA) {
            ThrowWin32("QueryInformationJobObject(process ids)");
        }
        if (answered && list->NumberOfProcessIdsInList >= list->NumberOfAssignedProcesses) {
            std::vector<DWORD> ids;
            for (DWORD i = 0; i < list->NumberOfProcessIdsInList; ++i) {
                ids.push_back(static_cast<DWORD>(list->ProcessIdList[i]));
            }
            return ids;
        }
        buffer.resize(buffer.size() * 2);
    }
}

constexpr DWORD kMemberAccess = SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION;

}  // namespace

Process Process::Start(const std::wstring& exe, const std::wstring& args, const std::wstring& cwd)
{
    // Under Wine the first process that asks for the desktop window starts the desktop process.
    // Asking here makes it the driver's child, never one of the program's.
    (void)GetDesktopWindow();
    std::wstring commandLine = L"\"" + exe + L"\"";
    if (!args.empty())
        commandLine += L" " + args;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    // Explicitly null standard handles: nothing of the test's output reaches the child.
    si.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION pi{};
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (!job)
        ThrowWin32("CreateJobObjectW");
    // Wine answers ERROR_INTERNAL_ERROR when the new process died before its start-up was over,
    // before any of the program's own code ran (seen about once in some thousands of starts).
    // That is a start that did not happen, so it is made again, and said so.
    for (int attempt = 1;; ++attempt) {
        if (CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                           CREATE_SUSPENDED, nullptr, cwd.empty() ? nullptr : cwd.c_str(), &si,
                           &pi)) {
            break;
        }
        if (GetLastError() != ERROR_INTERNAL_ERROR || attempt == 3) {
            const DWORD error = GetLastError();
            (void)CloseHandle(job);
            ThrowWin32(("CreateProcessW(" + Utf8(exe) + ")").c_str(), error);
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
    p.m_job = job;
    p.m_id = pi.dwProcessId;
    // In its job before its first instruction, so that nothing it starts is left out.
    if (!AssignProcessToJobObject(job, pi.hProcess))
        ThrowWin32("AssignProcessToJobObject");
    if (ResumeThread(pi.hThread) == static_cast<DWORD>(-1))
        ThrowWin32("ResumeThread");
    return p;
}

Process::Process(Process&& other) noexcept
    : m_process(other.m_process), m_thread(other.m_thread), m_job(other.m_job), m_id(other.m_id)
{
    other.m_process = other.m_thread = other.m_job = nullptr;
    other.m_id = 0;
}

Process& Process::operator=(Process&& other) noexcept
{
    if (this != &other) {
        Close();
        m_process = other.m_process;
        m_thread = other.m_thread;
        m_job = other.m_job;
        m_id = other.m_id;
        other.m_process = other.m_thread = other.m_job = nullptr;
        other.m_id = 0;
    }
    return *this;
}

Process::~Process()
{
    Close();
}

void Process::Close() noexcept
{
    if (m_process) {
        if (WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT) {
            (void)TerminateProcess(m_process, 1);
            (void)WaitForSingleObject(m_process, 5000);
        }
        (void)CloseHandle(m_process);
    }
    if (m_thread)
        (void)CloseHandle(m_thread);
    if (m_job)
        (void)CloseHandle(m_job);
    m_process = m_thread = m_job = nullptr;
    m_id = 0;
}

bool Process::WaitForExit(DWORD ms) const
{
    if (!m_process)
        return true;
    const DWORD r = WaitForSingleObject(m_process, ms);
    if (r == WAIT_FAILED)
        ThrowWin32("WaitForSingleObject(process)");
    return r == WAIT_OBJECT_0;
}

std::optional<DWORD> Process::ExitCode() const
{
    if (!m_process)
        return std::nullopt;
    if (WaitForSingleObject(m_process, 0) != WAIT_OBJECT_0)
        return std::nullopt;
    DWORD code = 0;
    if (!GetExitCodeProcess(m_process, &code))
        ThrowWin32("GetExitCodeProcess");
    return code;
}

void Process::Kill()
{
    if (!m_process || WaitForSingleObject(m_process, 0) == WAIT_OBJECT_0)
        return;
    if (!TerminateProcess(m_process, 1))
        ThrowWin32("TerminateProcess");
    (void)WaitForSingleObject(m_process, 5000);
}

std::vector<ProcessInfo> ListProcesses()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        ThrowWin32("CreateToolhelp32Snapshot");
    std::vector<ProcessInfo> all;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        all.push_back({entry.th32ProcessID, entry.th32ParentProcessID, entry.szExeFile});
    }
    (void)CloseHandle(snapshot);
    return all;
}

std::vector<ProcessInfo> ConsoleProcesses()
{
    const std::vector<ProcessInfo> all = ListProcesses();
    const std::vector<DWORD> own = OwnLine(all);
    std::vector<ProcessInfo> found;
    for (const ProcessInfo& p : all) {
        if (!IsConsoleName(p.exeName) || Contains(own, p.id) || Contains(own, p.parentId))
            continue;
        found.push_back(p);
    }
    return found;
}

ProcessFamily::ProcessFamily(const Process& root)
{
    const HANDLE self = GetCurrentProcess();
    if (!root.Job() ||
        !DuplicateHandle(self, root.Job(), self, &m_job, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
        ThrowWin32("DuplicateHandle(the root's job)");
    }
    HANDLE handle = nullptr;
    if (!DuplicateHandle(self, root.Handle(), self, &handle, kMemberAccess, FALSE, 0)) {
        (void)CloseHandle(m_job);
        ThrowWin32("DuplicateHandle(family root)");
    }
    m_members.push_back({ProcessInfo{root.Id(), 0, L""}, handle});
}

ProcessFamily::~ProcessFamily()
{
    for (const Member& m : m_members)
        (void)CloseHandle(m.handle);
    (void)CloseHandle(m_job);
}

std::vector<ProcessInfo> ProcessFamily::Running()
{
    for (DWORD id : JobProcessIds(m_job)) {
        const bool known = std::any_of(m_members.begin(), m_members.end(),
                                       [&](const Member& m) { return m.info.id == id; });
        if (known)
            continue;
        HANDLE h = OpenProcess(kMemberAccess, FALSE, id);
        if (h)
            m_members.push_back({ProcessInfo{id, 0, L""}, h});  // else it ended meanwhile
    }
    // The job knows who belongs; a snapshot gives names and parents.
    const std::vector<ProcessInfo> all = ListProcesses();
    std::vector<ProcessInfo> running;
    for (Member& m : m_members) {
        if (WaitForSingleObject(m.handle, 0) != WAIT_TIMEOUT)
            continue;
        for (const ProcessInfo& p : all) {
            if (p.id == m.info.id)
                m.info = p;
        }
        running.push_back(m.info);
    }
    return running;
}

bool ProcessFamily::WaitUntilEnded(DWORD timeoutMs)
{
    return WaitUntil([&] { return Running().empty(); }, timeoutMs, 20);
}

void ProcessFamily::EndRunning()
{
    (void)Running();
    for (const Member& m : m_members) {
        if (WaitForSingleObject(m.handle, 0) != WAIT_TIMEOUT)
            continue;
        (void)TerminateProcess(m.handle, 1);
        (void)WaitForSingleObject(m.handle, 5000);
    }
    // One that started after the look above.
    if (!Running().empty()) {
        (void)TerminateJobObject(m_job, 1);
        (void)WaitUntil([&] { return Running().empty(); }, 5000, 20);
    }
}

}  // namespace uidriver
