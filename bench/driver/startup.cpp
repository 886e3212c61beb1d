// Start-up: how long a dialog program takes to a visible main dialog that
// answers messages, and what memory and handles it holds there, against a floor.
#include "bench_driver.h"

#include <psapi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>

#include "resource.h"
#include "under_wine.h"

namespace bench {

namespace {

// Handle counts: the system's own answer where it gives one, else the entries
// of the system handle table that belong to the process.
struct HandleEntryEx {
    PVOID object;
    ULONG_PTR processId;
    ULONG_PTR handleValue;
    ULONG grantedAccess;
    USHORT creatorBackTraceIndex;
    USHORT objectTypeIndex;
    ULONG handleAttributes;
    ULONG reserved;
};

struct HandleTableEx {
    ULONG_PTR count;
    ULONG_PTR reserved;
    HandleEntryEx entries[1];
};

using QuerySystemInformation = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
constexpr ULONG kSystemExtendedHandleInformation = 64;
constexpr LONG kStatusInfoLengthMismatch = static_cast<LONG>(0xC0000004L);

// Returns -1 when the table cannot be read.
long HandlesInSystemTable(DWORD pid)
{
    static const auto query = reinterpret_cast<QuerySystemInformation>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (query == nullptr)
        return -1;
    std::vector<unsigned char> buffer(1 << 16);
    for (int attempt = 0; attempt < 8; ++attempt) {
        ULONG needed = 0;
        const LONG status = query(kSystemExtendedHandleInformation, buffer.data(),
                                  static_cast<ULONG>(buffer.size()), &needed);
        if (status == kStatusInfoLengthMismatch) {
            buffer.resize(std::max<std::size_t>(buffer.size() * 2, needed + 4096));
            continue;
        }
        if (status < 0)
            return -1;
        const auto* table = reinterpret_cast<const HandleTableEx*>(buffer.data());
        long mine = 0;
        for (ULONG_PTR i = 0; i < table->count; ++i)
            if (table->entries[i].processId == pid)
                ++mine;
        return mine;
    }
    return -1;
}

struct WindowSearch {
    DWORD pid = 0;
    HWND dialog = nullptr;
    int windows = 0;
};

// The main dialog is the visible dialog that carries the class check box; an
// error box of the same process is a dialog too, but has no such control.
BOOL CALLBACK FindMainDialog(HWND hwnd, LPARAM lParam)
{
    auto& search = *reinterpret_cast<WindowSearch*>(lParam);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    if (pid != search.pid || !::IsWindowVisible(hwnd))
        return TRUE;
    wchar_t name[16] = {};
    if (::GetClassNameW(hwnd, name, 16) == 0 || std::wcscmp(name, L"#32770") != 0)
        return TRUE;
    if (::GetDlgItem(hwnd, IDC_CHECK_FHD) == nullptr)
        return TRUE;
    search.dialog = hwnd;
    return FALSE;
}

BOOL CALLBACK CountChild(HWND, LPARAM lParam)
{
    ++*reinterpret_cast<int*>(lParam);
    return TRUE;
}

BOOL CALLBACK CountWindows(HWND hwnd, LPARAM lParam)
{
    auto& search = *reinterpret_cast<WindowSearch*>(lParam);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    if (pid == search.pid) {
        ++search.windows;
        ::EnumChildWindows(hwnd, CountChild, reinterpret_cast<LPARAM>(&search.windows));
    }
    return TRUE;
}

}  // namespace

bool ReadTemplate(const std::wstring& exe, int id, std::vector<unsigned char>& bytes)
{
    HMODULE module = ::LoadLibraryExW(exe.c_str(), nullptr,
                                      LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr)
        return false;
    bool found = false;
    if (HRSRC info = ::FindResourceW(module, MAKEINTRESOURCEW(id), RT_DIALOG)) {
        if (HGLOBAL loaded = ::LoadResource(module, info)) {
            const auto* data = static_cast<const unsigned char*>(::LockResource(loaded));
            const DWORD size = ::SizeofResource(module, info);
            if (data != nullptr) {
                bytes.assign(data, data + size);
                found = true;
            }
        }
    }
    ::FreeLibrary(module);
    return found;
}

Sample Start(const std::wstring& exe)
{
    Sample sample;
    std::wstring folder = exe.substr(0, exe.find_last_of(L'\\'));
    std::wstring commandLine = L"\"" + exe + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};

    const LONGLONG begin = Now();
    if (!::CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          folder.c_str(), &startup, &process)) {
        sample.failure = "CreateProcessW failed, error " + std::to_string(::GetLastError());
        return sample;
    }
    sample.idleAnswered = ::WaitForInputIdle(process.hProcess, 30000) == 0;

    WindowSearch search;
    search.pid = process.dwProcessId;
    for (;;) {
        ::EnumWindows(FindMainDialog, reinterpret_cast<LPARAM>(&search));
        if (search.dialog != nullptr)
            break;
        if (::WaitForSingleObject(process.hProcess, 1) == WAIT_OBJECT_0) {
            sample.failure = "the process ended before its dialog showed";
            break;
        }
        if (Milliseconds(Now() - begin) > 30000) {
            sample.failure = "no visible main dialog within 30 s";
            break;
        }
    }
    if (search.dialog != nullptr) {
        // The dialog's own message loop runs once it answers.
        DWORD_PTR answer = 0;
        if (::SendMessageTimeoutW(search.dialog, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 30000, &answer) !=
            0) {
            sample.ms = Milliseconds(Now() - begin);
            sample.ok = true;
        } else {
            sample.failure = "the dialog did not answer";
        }
    }

    if (sample.ok) {
        PROCESS_MEMORY_COUNTERS_EX memory{};
        memory.cb = sizeof(memory);
        if (::GetProcessMemoryInfo(process.hProcess,
                                   reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                                   sizeof(memory))) {
            sample.peakKb = static_cast<double>(memory.PeakWorkingSetSize) / 1024.0;
            sample.idleKb = static_cast<double>(memory.WorkingSetSize) / 1024.0;
            sample.privateKb = static_cast<double>(memory.PrivateUsage) / 1024.0;
            sample.pagefileKb = static_cast<double>(memory.PagefileUsage) / 1024.0;
        }
        DWORD handles = 0;
        if (::GetProcessHandleCount(process.hProcess, &handles))
            sample.handleCount = static_cast<long>(handles);
        sample.handleTable = HandlesInSystemTable(process.dwProcessId);
        ::SetLastError(0);
        const DWORD gdi = ::GetGuiResources(process.hProcess, GR_GDIOBJECTS);
        if (gdi != 0 || ::GetLastError() == 0)
            sample.gdiObjects = static_cast<long>(gdi);
        ::SetLastError(0);
        const DWORD user = ::GetGuiResources(process.hProcess, GR_USEROBJECTS);
        if (user != 0 || ::GetLastError() == 0)
            sample.userObjects = static_cast<long>(user);
        ::EnumWindows(CountWindows, reinterpret_cast<LPARAM>(&search));
        sample.windows = search.windows;
    }

    // Close it the way a user does; only a program that does not end is terminated.
    if (search.dialog != nullptr)
        ::PostMessageW(search.dialog, WM_CLOSE, 0, 0);
    if (::WaitForSingleObject(process.hProcess, 15000) != WAIT_OBJECT_0) {
        ::TerminateProcess(process.hProcess, 1);
        ::WaitForSingleObject(process.hProcess, INFINITE);
        sample.terminated = true;
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return sample;
}

int RunStartup(int runs, int warmups, std::vector<Program>& programs)
{
    std::vector<unsigned char> reference;
    if (!ReadTemplate(programs.front().exe, IDD_MAIN_DIALOG, reference)) {
        std::printf("%s holds no dialog template 102\n", programs.front().name.c_str());
        return 1;
    }
    for (const Program& p : programs) {
        std::vector<unsigned char> bytes;
        if (!ReadTemplate(p.exe, IDD_MAIN_DIALOG, bytes) || bytes != reference) {
            std::printf(
                "dialog template 102 of %s differs from %s's: the floor measures something else\n",
                p.name.c_str(), programs.front().name.c_str());
            return 1;
        }
    }
    std::printf("Dialog template 102: the same %zu bytes in all %zu programs.\n\n",
                reference.size(), programs.size());

    for (int round = -warmups; round < runs; ++round) {
        for (Program& p : programs) {
            Sample s = Start(p.exe);
            if (s.terminated)
                ++p.terminated;
            if (!s.ok) {
                ++p.failures;
                std::printf("run of %s failed: %s\n", p.name.c_str(), s.failure.c_str());
                continue;
            }
            if (round >= 0)
                p.samples.push_back(s);
        }
    }

    std::printf("Start-up to a visible main dialog that answers a message, in ms\n");
    std::printf("(%d runs each, interleaved, after %d warm-up runs each; timed with\n", runs,
                warmups);
    std::printf(" QueryPerformanceCounter from before CreateProcessW)\n");
    std::printf("%-10s %9s %9s %9s %6s %7s %11s\n", "program", "min", "median", "p90", "runs",
                "failed", "terminated");
    for (const Program& p : programs) {
        const auto ms = p.Figure(&Sample::ms);
        std::printf("%-10s %9.1f %9.1f %9.1f %6zu %7d %11d\n", p.name.c_str(), Minimum(ms),
                    Median(ms), Percentile(ms, 0.9), ms.size(), p.failures, p.terminated);
    }
    const Program& floor = programs.front();
    const Program& subject = programs.back();
    for (const Program& p : programs) {
        const auto unanswered = std::count_if(p.samples.begin(), p.samples.end(),
                                              [](const Sample& s) { return !s.idleAnswered; });
        if (unanswered > 0)
            std::printf("WaitForInputIdle did not answer 0 in %d runs of %s; the answered message "
                        "stands in.\n",
                        static_cast<int>(unanswered), p.name.c_str());
    }
    std::printf("ratios to %s (median):", floor.name.c_str());
    for (std::size_t i = 1; i < programs.size(); ++i)
        std::printf("  %s %.3f", programs[i].name.c_str(),
                    Median(programs[i].Figure(&Sample::ms)) / Median(floor.Figure(&Sample::ms)));
    // The fastest runs are the ones that other work on the machine disturbed least.
    std::printf("\nratios to %s (min):   ", floor.name.c_str());
    for (std::size_t i = 1; i < programs.size(); ++i)
        std::printf("  %s %.3f", programs[i].name.c_str(),
                    Minimum(programs[i].Figure(&Sample::ms)) / Minimum(floor.Figure(&Sample::ms)));
    std::printf("\n\n");

    std::printf("Memory and handles at that point (medians of the same runs)\n");
    std::printf("%-10s %12s %12s %16s %16s %9s %9s\n", "program", "peak WS KB", "idle WS KB",
                "peak over floor", "idle over floor", "handles", "windows");
    const double floorPeak = Median(floor.Figure(&Sample::peakKb));
    const double floorIdle = Median(floor.Figure(&Sample::idleKb));
    bool privateAnswered = false;
    bool countAnswered = false;
    bool tableAnswered = false;
    bool gdiAnswered = false;
    for (const Program& p : programs) {
        for (const Sample& s : p.samples) {
            privateAnswered = privateAnswered || s.privateKb > 0;
            countAnswered = countAnswered || s.handleCount > 0;
            tableAnswered = tableAnswered || s.handleTable > 0;
            gdiAnswered = gdiAnswered || s.gdiObjects > 0 || s.userObjects > 0;
        }
    }
    for (const Program& p : programs) {
        const double peak = Median(p.Figure(&Sample::peakKb));
        const double idle = Median(p.Figure(&Sample::idleKb));
        std::vector<double> handles;
        std::vector<double> windows;
        for (const Sample& s : p.samples) {
            handles.push_back(countAnswered ? static_cast<double>(s.handleCount)
                                            : static_cast<double>(s.handleTable));
            windows.push_back(s.windows);
        }
        std::printf("%-10s %12.0f %12.0f %+16.0f %+16.0f %9.0f %9.0f\n", p.name.c_str(), peak, idle,
                    peak - floorPeak, idle - floorIdle, Median(handles), Median(windows));
    }
    std::printf("%-10s %12s %16s\n", "program", "private KB", "over floor");
    const auto privateField = privateAnswered ? &Sample::privateKb : &Sample::pagefileKb;
    const double floorPrivate = Median(floor.Figure(privateField));
    for (const Program& p : programs) {
        const double own = Median(p.Figure(privateField));
        std::printf("%-10s %12.0f %+16.0f\n", p.name.c_str(), own, own - floorPrivate);
    }
    if (!privateAnswered)
        std::printf(
            "private bytes: PrivateUsage is unavailable (GetProcessMemoryInfo answers 0 here);\n"
            "PagefileUsage stands in for it%s.\n",
            UnderWine() ? ", which Wine takes from the Linux process's resident anonymous memory"
                        : "");
    if (!countAnswered)
        std::printf(
            "handles: GetProcessHandleCount answers 0 here; %s\n",
            tableAnswered
                ? "the column counts the process's entries in the system handle table"
                : "the system handle table is unavailable too, so the column is unavailable");
    if (gdiAnswered) {
        std::printf("%-10s %12s %12s\n", "program", "GDI objects", "USER objects");
        for (const Program& p : programs) {
            std::vector<double> gdi;
            std::vector<double> user;
            for (const Sample& s : p.samples) {
                gdi.push_back(s.gdiObjects);
                user.push_back(s.userObjects);
            }
            std::printf("%-10s %12.0f %12.0f\n", p.name.c_str(), Median(gdi), Median(user));
        }
    } else {
        std::printf(
            "GDI and USER objects: unavailable (GetGuiResources does not answer here); the "
            "windows\n"
            "column (top-level and child windows of the process) stands in for USER objects.\n");
    }
    if (UnderWine())
        std::printf(
            "Working sets are those of the Linux process that runs each program, so they include\n"
            "Wine's own share, most of %s's %.0f KB: the 'over floor' columns are the program's "
            "own.\n\n",
            floor.name.c_str(), floorPeak);
    else
        std::printf("The 'over floor' columns are what each program adds to %s's figures.\n\n",
                    floor.name.c_str());

    const double startRatio =
        Median(subject.Figure(&Sample::ms)) / Median(floor.Figure(&Sample::ms));
    const double peakRatio = Median(subject.Figure(&Sample::peakKb)) / floorPeak;
    const std::string startWhat = "start-up median " + subject.name + " / " + floor.name;
    const std::string peakWhat = "peak working set " + subject.name + " / " + floor.name;
    const bool complete = subject.failures == 0 && floor.failures == 0 && !subject.samples.empty();
    Report(startWhat.c_str(), startRatio, "x", 1.10, complete && startRatio <= 1.10);
    Report(peakWhat.c_str(), peakRatio, "x", 1.10, complete && peakRatio <= 1.10);
    std::printf(
        "        (the peak ratio is of whole processes; %s adds %+.0f KB to %s's %.0f KB)\n",
        subject.name.c_str(), Median(subject.Figure(&Sample::peakKb)) - floorPeak,
        floor.name.c_str(), floorPeak);
    return 0;
}

}  // namespace bench
