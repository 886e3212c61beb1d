// Measures, from inside the system, how long dialog programs take to reach a
// visible main dialog that answers messages, what memory they hold there, and
// what the layout rewrite adds to Zentile's start-up next to a plain copy of the
// same file. Prints figures and the targets they are held against; it asserts
// nothing and never fails a build.
//
//   bench_driver startup RUNS WARMUPS NAME=EXE [NAME=EXE ...]
//       The first program is the floor that the others are compared with; the
//       last one is the program under test. Runs are interleaved A B A B.
//   bench_driver rewrite ROUNDS EXE WORKDIR MB [MB ...]
//       EXE is Zentile.exe; WORKDIR is a full path to a folder it may fill.
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "resource.h"

namespace {

// ---------------------------------------------------------------- figures

double Median(std::vector<double> values)
{
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// Nearest rank: the smallest value that at least p of the runs do not exceed.
double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    std::size_t rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size())));
    rank = std::clamp<std::size_t>(rank, 1, values.size());
    return values[rank - 1];
}

double Minimum(const std::vector<double>& values)
{
    return values.empty() ? NAN : *std::min_element(values.begin(), values.end());
}

template <typename T>
void Ignore(const T&)
{
}

bool UnderWine()
{
    return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

const char* Verdict(bool met)
{
    return met ? "PASS" : "MISS";
}

std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

double Milliseconds(LONGLONG ticks)
{
    static const double frequency = [] {
        LARGE_INTEGER f{};
        ::QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    return static_cast<double>(ticks) * 1000.0 / frequency;
}

LONGLONG Now()
{
    LARGE_INTEGER t{};
    ::QueryPerformanceCounter(&t);
    return t.QuadPart;
}

// ---------------------------------------------------------------- one start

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

struct Sample {
    bool ok = false;
    std::string failure;
    double ms = 0;
    double peakKb = 0;
    double idleKb = 0;
    double privateKb = 0;
    double pagefileKb = 0;
    long handleCount = 0;   // GetProcessHandleCount
    long handleTable = -1;  // entries of the system handle table
    long gdiObjects = -1;   // -1: not answered
    long userObjects = -1;
    int windows = 0;
    bool terminated = false;
    bool idleAnswered = false;  // WaitForInputIdle returned 0
};

// Starts `exe` in its own folder, times it to a visible main dialog that has
// answered a message, reads its memory and handles there, and ends it.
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
        if (::SendMessageTimeoutW(search.dialog, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 30000, &answer) != 0) {
            sample.ms = Milliseconds(Now() - begin);
            sample.ok = true;
        } else {
            sample.failure = "the dialog did not answer";
        }
    }

    if (sample.ok) {
        PROCESS_MEMORY_COUNTERS_EX memory{};
        memory.cb = sizeof(memory);
        if (::GetProcessMemoryInfo(process.hProcess, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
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

// ---------------------------------------------------------------- start-up

struct Program {
    std::string name;
    std::wstring exe;
    std::vector<Sample> samples;
    int failures = 0;
    int terminated = 0;

    std::vector<double> Figure(double Sample::*field) const
    {
        std::vector<double> values;
        for (const Sample& s : samples)
            values.push_back(s.*field);
        return values;
    }
};

bool ReadTemplate(const std::wstring& exe, std::vector<unsigned char>& bytes)
{
    HMODULE module = ::LoadLibraryExW(exe.c_str(), nullptr,
                                      LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr)
        return false;
    bool found = false;
    if (HRSRC info = ::FindResourceW(module, MAKEINTRESOURCEW(IDD_MAIN_DIALOG), RT_DIALOG)) {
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

void Report(const char* what, double figure, const char* unit, double limit, bool met)
{
    std::printf("target: %-52s %9.3f %-3s (limit %.2f)  %s\n", what, figure, unit, limit, Verdict(met));
}

int RunStartup(int runs, int warmups, std::vector<Program>& programs)
{
    std::vector<unsigned char> reference;
    if (!ReadTemplate(programs.front().exe, reference)) {
        std::printf("%s holds no dialog template 102\n", programs.front().name.c_str());
        return 1;
    }
    for (const Program& p : programs) {
        std::vector<unsigned char> bytes;
        if (!ReadTemplate(p.exe, bytes) || bytes != reference) {
            std::printf("dialog template 102 of %s differs from %s's: the floor measures something else\n",
                        p.name.c_str(), programs.front().name.c_str());
            return 1;
        }
    }
    std::printf("Dialog template 102: the same %zu bytes in all %zu programs.\n\n", reference.size(),
                programs.size());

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
    std::printf("(%d runs each, interleaved, after %d warm-up runs each; timed with\n", runs, warmups);
    std::printf(" QueryPerformanceCounter from before CreateProcessW)\n");
    std::printf("%-10s %9s %9s %9s %6s %7s %11s\n", "program", "min", "median", "p90", "runs", "failed",
                "terminated");
    for (const Program& p : programs) {
        const auto ms = p.Figure(&Sample::ms);
        std::printf("%-10s %9.1f %9.1f %9.1f %6zu %7d %11d\n", p.name.c_str(), Minimum(ms), Median(ms),
                    Percentile(ms, 0.9), ms.size(), p.failures, p.terminated);
    }
    const Program& floor = programs.front();
    const Program& subject = programs.back();
    for (const Program& p : programs) {
        const auto unanswered = std::count_if(p.samples.begin(), p.samples.end(),
                                              [](const Sample& s) { return !s.idleAnswered; });
        if (unanswered > 0)
            std::printf("WaitForInputIdle did not answer 0 in %d runs of %s; the answered message stands in.\n",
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
        std::printf("private bytes: PrivateUsage is unavailable (GetProcessMemoryInfo answers 0 here);\n"
                    "PagefileUsage stands in for it%s.\n",
                    UnderWine() ? ", which Wine takes from the Linux process's resident anonymous memory" : "");
    if (!countAnswered)
        std::printf("handles: GetProcessHandleCount answers 0 here; %s\n",
                    tableAnswered ? "the column counts the process's entries in the system handle table"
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
        std::printf("GDI and USER objects: unavailable (GetGuiResources does not answer here); the windows\n"
                    "column (top-level and child windows of the process) stands in for USER objects.\n");
    }
    if (UnderWine())
        std::printf("Working sets are those of the Linux process that runs each program, so they include\n"
                    "Wine's own share, most of %s's %.0f KB: the 'over floor' columns are the program's own.\n\n",
                    floor.name.c_str(), floorPeak);
    else
        std::printf("The 'over floor' columns are what each program adds to %s's figures.\n\n",
                    floor.name.c_str());

    const double startRatio = Median(subject.Figure(&Sample::ms)) / Median(floor.Figure(&Sample::ms));
    const double peakRatio = Median(subject.Figure(&Sample::peakKb)) / floorPeak;
    const std::string startWhat = "start-up median " + subject.name + " / " + floor.name;
    const std::string peakWhat = "peak working set " + subject.name + " / " + floor.name;
    const bool complete = subject.failures == 0 && floor.failures == 0 && !subject.samples.empty();
    Report(startWhat.c_str(), startRatio, "x", 1.10, complete && startRatio <= 1.10);
    Report(peakWhat.c_str(), peakRatio, "x", 1.10, complete && peakRatio <= 1.10);
    std::printf("        (the peak ratio is of whole processes; %s adds %+.0f KB to %s's %.0f KB)\n",
                subject.name.c_str(), Median(subject.Figure(&Sample::peakKb)) - floorPeak,
                floor.name.c_str(), floorPeak);
    return 0;
}

// ---------------------------------------------------------------- rewrite

const std::string kHeadBefore =
    "ChildInfo = 1,0,0,1920,1080\r\n"
    "ChildInfo = 2,1920,0,1920,1080\r\n"
    "ChildInfo = 3,0,1080,1920,1080\r\n"
    "ChildInfo = 4,1920,1080,1920,1080\r\n";
const std::string kHeadAfter =
    "ChildInfo = 5,0,0,1920,1080\r\n"
    "ChildInfo = 6,1920,0,1920,1080\r\n"
    "ChildInfo = 7,0,1080,1920,1080\r\n"
    "ChildInfo = 8,1920,1080,1920,1080\r\n";

// The tail: lines of 59 letters and CR LF whose letters shift from line to
// line, so that a shifted, cut or repeated block does not compare equal.
class Tail {
public:
    Tail()
    {
        for (std::size_t o = 0; o < m_period.size(); ++o) {
            const std::size_t column = o % 61;
            m_period[o] = column == 59 ? '\r' : column == 60 ? '\n' : static_cast<char>('a' + (o / 61 + column) % 26);
        }
    }
    void Fill(std::uint64_t offset, char* out, std::size_t size) const
    {
        for (std::size_t i = 0; i < size;) {
            const std::size_t at = static_cast<std::size_t>((offset + i) % m_period.size());
            const std::size_t piece = std::min(size - i, m_period.size() - at);
            std::memcpy(out + i, m_period.data() + at, piece);
            i += piece;
        }
    }

private:
    std::string m_period = std::string(61 * 26, '\0');
};

const Tail& TheTail()
{
    static const Tail tail;
    return tail;
}

constexpr std::size_t kChunk = 1 << 20;

bool WriteLayout(const std::wstring& path, std::uint64_t tailBytes, std::string& error)
{
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = "cannot create the layout file, error " + std::to_string(::GetLastError());
        return false;
    }
    std::vector<char> chunk(kChunk);
    bool ok = true;
    DWORD written = 0;
    ok = ::WriteFile(file, kHeadBefore.data(), static_cast<DWORD>(kHeadBefore.size()), &written, nullptr) != 0;
    for (std::uint64_t offset = 0; ok && offset < tailBytes; offset += kChunk) {
        const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, tailBytes - offset));
        TheTail().Fill(offset, chunk.data(), size);
        ok = ::WriteFile(file, chunk.data(), static_cast<DWORD>(size), &written, nullptr) != 0 && written == size;
    }
    // Nothing of the file's own writing is left for the measured flushes to do.
    ok = ok && ::FlushFileBuffers(file) != 0;
    if (!ok)
        error = "cannot write the layout file, error " + std::to_string(::GetLastError());
    ::CloseHandle(file);
    return ok;
}

// Reads the file whole: the expected head, then every byte of the tail, and no more.
bool LayoutHolds(const std::wstring& path, const std::string& head, std::uint64_t tailBytes, std::string& error)
{
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = "the layout file is gone, error " + std::to_string(::GetLastError());
        return false;
    }
    LARGE_INTEGER size{};
    bool ok = ::GetFileSizeEx(file, &size) != 0;
    if (ok && static_cast<std::uint64_t>(size.QuadPart) != head.size() + tailBytes) {
        error = "the layout file has " + std::to_string(size.QuadPart) + " bytes, not " +
                std::to_string(head.size() + tailBytes);
        ok = false;
    }
    std::vector<char> got(kChunk);
    std::vector<char> want(kChunk);
    DWORD read = 0;
    if (ok) {
        ok = ::ReadFile(file, got.data(), static_cast<DWORD>(head.size()), &read, nullptr) != 0 &&
             read == head.size() && std::memcmp(got.data(), head.data(), head.size()) == 0;
        if (!ok)
            error = head == kHeadAfter ? "the head was not rewritten" : "the head changed";
    }
    for (std::uint64_t offset = 0; ok && offset < tailBytes; offset += kChunk) {
        const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, tailBytes - offset));
        TheTail().Fill(offset, want.data(), piece);
        ok = ::ReadFile(file, got.data(), static_cast<DWORD>(piece), &read, nullptr) != 0 && read == piece &&
             std::memcmp(got.data(), want.data(), piece) == 0;
        if (!ok)
            error = "the tail differs from byte " + std::to_string(offset) + " of it on";
    }
    ::CloseHandle(file);
    return ok;
}

bool NoTemporaryLeft(const std::wstring& folder, std::string& error)
{
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW((folder + L"\\*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return true;
    error = "a temporary file was left behind: " + Narrow(found.cFileName);
    ::FindClose(search);
    return false;
}

void WriteSettings(const std::wstring& ini, const wchar_t* setting)
{
    const wchar_t* keys[][2] = {{L"Combo", L"0"},    {L"COUNT", L"4"},    {L"SETTING", setting},
                                {L"4KSETTING", L"0"}, {L"Monitor0", L"5"}, {L"Monitor1", L"6"},
                                {L"Monitor2", L"7"},  {L"Monitor3", L"8"}};
    for (const auto& key : keys)
        ::WritePrivateProfileStringW(L"Main", key[0], key[1], ini.c_str());
}

// Copy, flush and replace: what any safe rewrite of the file has to pay at least.
bool CopyFlushReplace(const std::wstring& path, const std::wstring& copy, double& ms, std::string& error)
{
    const LONGLONG begin = Now();
    bool ok = ::CopyFileW(path.c_str(), copy.c_str(), FALSE) != 0;
    if (ok) {
        HANDLE file = ::CreateFileW(copy.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
        ok = file != INVALID_HANDLE_VALUE && ::FlushFileBuffers(file) != 0;
        if (file != INVALID_HANDLE_VALUE)
            ::CloseHandle(file);
    }
    ok = ok && ::ReplaceFileW(path.c_str(), copy.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                              nullptr) != 0;
    ms = Milliseconds(Now() - begin);
    if (!ok)
        error = "copy, flush and replace failed, error " + std::to_string(::GetLastError());
    return ok;
}

struct SizeFigures {
    std::uint64_t megabytes = 0;
    std::wstring folder;
    std::vector<double> plainMs;
    std::vector<double> rewriteMs;
    std::vector<double> costMs;
    std::vector<double> copyMs;
    std::vector<double> rewritePeakKb;
    std::vector<double> plainPeakKb;
    int invalid = 0;
};

int RunRewrite(int rounds, const std::wstring& exe, const std::wstring& workdir,
               const std::vector<std::uint64_t>& sizes)
{
    std::vector<SizeFigures> figures;
    for (std::uint64_t mb : sizes) {
        SizeFigures f;
        f.megabytes = mb;
        f.folder = workdir + L"\\tail" + std::to_wstring(mb);
        ::CreateDirectoryW(f.folder.c_str(), nullptr);
        if (!::CopyFileW(exe.c_str(), (f.folder + L"\\Zentile.exe").c_str(), FALSE)) {
            std::printf("cannot copy Zentile.exe into the work folder, error %lu\n", ::GetLastError());
            return 1;
        }
        // The first start of a freshly copied exe pays for loading it from disk.
        WriteSettings(f.folder + L"\\info.ini", L"0");
        Ignore(Start(f.folder + L"\\Zentile.exe"));
        figures.push_back(f);
    }

    for (int round = 0; round < rounds; ++round) {
        for (SizeFigures& f : figures) {
            const std::wstring exeHere = f.folder + L"\\Zentile.exe";
            const std::wstring layout = f.folder + L"\\A1.txt";
            const std::wstring ini = f.folder + L"\\info.ini";
            const std::wstring copy = f.folder + L"\\A1.copy";
            const std::uint64_t tail = f.megabytes << 20;
            std::string error;
            bool valid = WriteLayout(layout, tail, error);
            const std::string* head = &kHeadBefore;
            double plain = 0;
            double rewrite = 0;
            double copied = 0;
            double plainPeak = 0;
            double rewritePeak = 0;

            auto startPlain = [&] {
                WriteSettings(ini, L"0");
                const Sample s = Start(exeHere);
                if (!s.ok) {
                    error = "start with SETTING=0: " + s.failure;
                    return false;
                }
                plain = s.ms;
                plainPeak = s.peakKb;
                if (::GetPrivateProfileIntW(L"Main", L"SETTING", -1, ini.c_str()) != 0) {
                    error = "SETTING changed on a start without a request";
                    return false;
                }
                return LayoutHolds(layout, *head, tail, error);
            };
            auto startRewrite = [&] {
                WriteSettings(ini, L"1");
                const Sample s = Start(exeHere);
                if (!s.ok) {
                    error = "start with SETTING=1: " + s.failure;
                    return false;
                }
                rewrite = s.ms;
                rewritePeak = s.peakKb;
                if (::GetPrivateProfileIntW(L"Main", L"SETTING", -1, ini.c_str()) != 0) {
                    error = "SETTING was not cleared";
                    return false;
                }
                head = &kHeadAfter;
                return LayoutHolds(layout, *head, tail, error) && NoTemporaryLeft(f.folder, error);
            };
            auto copyBaseline = [&] {
                return CopyFlushReplace(layout, copy, copied, error) && LayoutHolds(layout, *head, tail, error) &&
                       NoTemporaryLeft(f.folder, error);
            };

            // Alternate the order, so that neither side always runs behind the other's write-back.
            if (round % 2 == 0)
                valid = valid && startPlain() && startRewrite() && copyBaseline();
            else
                valid = valid && copyBaseline() && startRewrite() && startPlain();

            if (!valid) {
                ++f.invalid;
                std::printf("round %d, %llu MB tail: run discarded: %s\n", round + 1,
                            static_cast<unsigned long long>(f.megabytes), error.c_str());
            } else {
                f.plainMs.push_back(plain);
                f.rewriteMs.push_back(rewrite);
                f.costMs.push_back(rewrite - plain);
                f.copyMs.push_back(copied);
                f.rewritePeakKb.push_back(rewritePeak);
                f.plainPeakKb.push_back(plainPeak);
            }
            ::DeleteFileW(layout.c_str());
            ::DeleteFileW(copy.c_str());
        }
    }

    std::printf("Layout rewrite at start-up: a layout file of four entries and a tail, %d rounds per size.\n",
                rounds);
    std::printf("cost = start-up with SETTING=1 minus start-up with SETTING=0 in the same round; baseline =\n"
                "CopyFileW + FlushFileBuffers + ReplaceFileW of the same file in the same folder. Every run\n"
                "was checked: head rewritten, tail byte for byte, SETTING=0 afterwards, no temporary left.\n");
    std::printf("%8s %10s %10s %10s %10s %10s %7s %12s %12s %8s\n", "tail MB", "start 0", "start 1",
                "cost", "cost p90", "copy", "ratio", "peak WS 1", "peak WS 0", "valid");
    std::printf("%8s %10s %10s %10s %10s %10s %7s %12s %12s %8s\n", "", "ms", "ms", "ms", "ms", "ms",
                "", "KB", "KB", "");
    double peakLow = INFINITY;
    double peakHigh = -INFINITY;
    bool allValid = true;
    for (const SizeFigures& f : figures) {
        const double cost = Median(f.costMs);
        const double copied = Median(f.copyMs);
        const double peak = Median(f.rewritePeakKb);
        std::printf("%8llu %10.1f %10.1f %10.1f %10.1f %10.1f %7.2f %12.0f %12.0f %5zu/%-2d\n",
                    static_cast<unsigned long long>(f.megabytes), Median(f.plainMs), Median(f.rewriteMs), cost,
                    Percentile(f.costMs, 0.9), copied, cost / copied, peak, Median(f.plainPeakKb),
                    f.costMs.size(), rounds);
        if (f.costMs.empty())
            allValid = false;
        else {
            peakLow = std::min(peakLow, peak);
            peakHigh = std::max(peakHigh, peak);
        }
    }
    std::printf("\n");
    for (const SizeFigures& f : figures) {
        if (f.megabytes < 50)
            continue;
        const double ratio = Median(f.costMs) / Median(f.copyMs);
        const std::string what = "rewrite cost / copy+flush+replace, " + std::to_string(f.megabytes) + " MB";
        Report(what.c_str(), ratio, "x", 1.5, !f.costMs.empty() && f.invalid == 0 && ratio <= 1.5);
    }
    // Flat: the rewrite streams, so a 200-fold larger file may not cost a megabyte more.
    const double spread = allValid ? (peakHigh - peakLow) / 1024.0 : NAN;
    Report("peak working set spread across the sizes (SETTING=1)", spread, "MB", 1.0, allValid && spread <= 1.0);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 1 << 12);
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"startup" && argc >= 6) {
        std::vector<Program> programs;
        for (int i = 4; i < argc; ++i) {
            const std::wstring arg = argv[i];
            const std::size_t eq = arg.find(L'=');
            if (eq == std::wstring::npos)
                break;
            programs.push_back(Program{Narrow(arg.substr(0, eq)), arg.substr(eq + 1), {}, 0, 0});
        }
        if (programs.size() == static_cast<std::size_t>(argc - 4))
            return RunStartup(_wtoi(argv[2]), _wtoi(argv[3]), programs);
    }
    if (mode == L"rewrite" && argc >= 6) {
        std::vector<std::uint64_t> sizes;
        for (int i = 5; i < argc; ++i)
            sizes.push_back(static_cast<std::uint64_t>(_wtoi(argv[i])));
        return RunRewrite(_wtoi(argv[2]), argv[3], argv[4], sizes);
    }
    std::fprintf(stderr,
                 "usage: bench_driver startup RUNS WARMUPS NAME=EXE [NAME=EXE ...]\n"
                 "       bench_driver rewrite ROUNDS ZENTILE_EXE WORKDIR MB [MB ...]\n");
    return 2;
}
