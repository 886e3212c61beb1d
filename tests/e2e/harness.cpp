/*
 * Sets up a folder with the real program and its tool doubles, starts the program there and lets a
 * test watch it from outside. ProgramDir fills the folder and reads back tools.log, whose lines
 * are sorted by their number of fields into starts, ends and foreground reports. Zentile starts
 * the process with a changed environment, follows the processes that come from it, and finds its
 * windows by polling with a time limit. A Zentile keeps a pointer to its ProgramDir and uses it in
 * its destructor, so the folder object must outlive it.
 */
#include "harness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <stdexcept>

namespace e2e {

std::string Narrow(std::wstring_view text)
{
    return Utf8(text);
}

namespace {
// The time limit bounds the question, since the window asked usually belongs to another process,
// which may be slow to answer.
std::wstring Caption(HWND hwnd)
{
    return uidriver::WindowText(hwnd, kStateTimeoutMs);
}

// #32770 is the system's class for dialogs, message boxes included. A dialog that exists but is
// still hidden does not count, so the waits below go on until it is shown.
bool IsDialog(HWND hwnd)
{
    return uidriver::ClassName(hwnd) == L"#32770" && ::IsWindowVisible(hwnd);
}

// Wine maps drive Z: to the Unix root by default, so "/tmp/run" becomes "Z:\tmp\run". The path
// must be absolute: "tmp/run" would give "Z:tmp\run", which depends on the current directory of
// the drive.
std::wstring FromUnixPath(const std::string& unix)
{
    std::wstring path = L"Z:" + FromUtf8(unix);
    for (wchar_t& c : path) {
        if (c == L'/')
            c = L'\\';
    }
    return path;
}

// Where screenshots go; empty when the run keeps none.
std::wstring ArtifactsDir()
{
    const char* value = std::getenv("ZENTILE_ARTIFACTS");
    if (value == nullptr || *value == '\0')
        return {};
    // The call below makes only the last folder of the path, so its parent must exist. Its result
    // is ignored because a folder left by an earlier screenshot serves as well.
    const std::wstring dir = FromUnixPath(value);
    ::CreateDirectoryW(dir.c_str(), nullptr);
    return dir;
}
}  // namespace

// Unset and empty are treated alike, and both throw: unlike the screenshots, what these variables
// name cannot be left out of a run.
std::wstring EnvPath(const char* variable)
{
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0')
        throw std::runtime_error(std::string(variable) + " is not set");
    return FromUnixPath(value);
}

// A variable that is not set throws from here, before any process is started. The TempDir base is
// complete by then, so its destructor still runs.
ProgramDir::ProgramDir(std::wstring_view name) : TempDir(name)
{
    CopyIn(EnvPath("ZENTILE_EXE"), L"Zentile.exe");
    const std::wstring doubles = EnvPath("ZENTILE_DOUBLES");
    CopyIn(doubles + L"\\Gridweld.exe", L"Gridweld.exe");
    CopyIn(doubles + L"\\Modeswap.exe", L"Modeswap.exe");
    for (const wchar_t* layout : kLayoutFiles)
        Write(layout, "1,0,0,1920,1080\r\n2,1920,0,1920,1080\r\n");
}

namespace {
// Splits the log into lines and each line into its tab-separated fields; no log yet means no
// lines. With "ab\tc\r\n" the tab is at 2 and the end at 4: the first field is "ab", the second
// starts at 3 and is "c", and the next line starts at 6. A tool may be writing during the read, so
// a tail without its line end is left for a later call.
std::vector<std::vector<std::wstring>> LogLines(const ProgramDir& dir)
{
    std::vector<std::vector<std::wstring>> lines;
    const auto bytes = dir.Read(L"tools.log");
    if (!bytes)
        return lines;
    const std::wstring text = FromUtf8(*bytes);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(L"\r\n", start);
        if (end == std::wstring::npos)
            break;  // a line still being written
        std::vector<std::wstring> fields;
        std::size_t f = start;
        for (;;) {
            const std::size_t tab = text.find(L'\t', f);
            // A tab beyond `end` belongs to a later line, so what remains up to `end` is the last
            // field of this one.
            if (tab == std::wstring::npos || tab > end) {
                fields.push_back(text.substr(f, end - f));
                break;
            }
            fields.push_back(text.substr(f, tab - f));
            f = tab + 1;
        }
        lines.push_back(fields);
        start = end + 2;
    }
    return lines;
}
}  // namespace

// Four fields mark a start; the shorter lines are reports read by Finished and ForegroundTaken.
// The time in each run is that of this reading, not of the tool's start, and every call sets it
// anew.
std::vector<ToolRun> ProgramDir::Runs() const
{
    std::vector<ToolRun> runs;
    for (const auto& fields : LogLines(*this)) {
        if (fields.size() == 4)
            runs.push_back(
                {fields[0], fields[1], fields[2], fields[3], std::chrono::steady_clock::now()});
    }
    return runs;
}

// Gives "Gridweld.exe A1.txt", or the bare name with no trailing space when there are no
// arguments. The order of the log is kept, so a comparison with a list also checks the order of
// the starts.
std::vector<std::wstring> Started(const std::vector<ToolRun>& runs)
{
    std::vector<std::wstring> out;
    for (const ToolRun& r : runs)
        out.push_back(r.args.empty() ? r.name : r.name + L" " + r.args);
    return out;
}

int ProgramDir::Finished() const
{
    int n = 0;
    for (const auto& fields : LogLines(*this)) {
        if (fields.size() == 2 && fields[1] == L"#done")
            ++n;
    }
    return n;
}

// A timeout adds a failure but does not stop the test, and the runs seen so far are returned. A
// caller that goes on to index the result must check its size first; it can also hold more than
// `count`.
std::vector<ToolRun> ProgramDir::WaitForRuns(std::size_t count, DWORD timeoutMs) const
{
    std::vector<ToolRun> runs;
    if (!uidriver::WaitUntil(
            [&] {
                runs = Runs();
                return runs.size() >= count;
            },
            timeoutMs, 25)) {
        // What was still running tells a tool that never started from one that hangs.
        std::string listing;
        for (const uidriver::ProcessInfo& p : uidriver::ListProcesses())
            listing += "  " + std::to_string(p.id) + " (parent " + std::to_string(p.parentId) +
                       ") " + Narrow(p.exeName) + "\n";
        ADD_FAILURE() << "only " << runs.size() << " of " << count
                      << " tool starts were logged; running processes:\n"
                      << listing;
    }
    return runs;
}

// Variables for the environment of a Zentile, which its tools inherit. The file named here is the
// one that ReleaseTools creates, so the two names must stay the same.
std::vector<std::pair<std::wstring, std::wstring>> ProgramDir::HeldTools() const
{
    return {{L"ZENTILE_DOUBLE_HOLD", File(L"tools.release")}};
}

void ProgramDir::ReleaseTools() const
{
    Write(L"tools.release", "");
}

// Builds on HeldTools, so these tools too are held until ReleaseTools.
std::vector<std::pair<std::wstring, std::wstring>> ProgramDir::HeldToolsTakingForeground() const
{
    auto env = HeldTools();
    env.emplace_back(L"ZENTILE_DOUBLE_FRONT", File(L"tools.front"));
    return env;
}

void ProgramDir::AskToolToTakeForeground(bool ownWindow) const
{
    // The variable names only tools.front; the request for a window of the tool's own is that name
    // with "-window" added, so the names must change together.
    Write(ownWindow ? L"tools.front-window" : L"tools.front", "");
}

// Looks once, without waiting: the first report in the log counts, and there is no value until one
// is complete.
std::optional<std::wstring> ProgramDir::ForegroundTaken() const
{
    for (const auto& fields : LogLines(*this)) {
        if (fields.size() == 3 && fields[1] == L"#front")
            return fields[2];
    }
    return std::nullopt;
}

// `m_cwd` is taken from `m_ownCwd`, so that member must be declared first. The object keeps the
// extra folder for as long as it lives, since it is the current directory of the process.
Zentile::Zentile(const ProgramDir& dir, const std::wstring& args, const Environment& env)
    : m_dir(&dir), m_ownCwd(std::make_unique<TempDir>(L"elsewhere")), m_cwd(m_ownCwd->Path())
{
    Start(dir, args, env);
}

Zentile::Zentile(const ProgramDir& dir, const StartIn& cwd, const Environment& env)
    : m_dir(&dir), m_cwd(cwd.cwd)
{
    Start(dir, L"", env);
}

// The first call counts the terminating null and the second does not: for "abc" they return 4 and
// 3, and the resize drops the spare character. A variable that is set but empty gives 1 at first,
// so it comes back as an empty string and stays distinct from one that is not set.
std::optional<std::wstring> EnvironmentVariable(const std::wstring& name)
{
    const DWORD size = ::GetEnvironmentVariableW(name.c_str(), nullptr, 0);
    if (size == 0)
        return std::nullopt;
    std::wstring value(size, L'\0');
    value.resize(::GetEnvironmentVariableW(name.c_str(), value.data(), size));
    return value;
}

void Zentile::Start(const ProgramDir& dir, const std::wstring& args, const Environment& env)
{
    // Zentile inherits the variables; the test gets its own back afterwards (PATH among them).
    std::vector<std::pair<std::wstring, std::optional<std::wstring>>> before;
    for (const auto& [name, value] : env) {
        before.emplace_back(name, EnvironmentVariable(name));
        ::SetEnvironmentVariableW(name.c_str(), value.c_str());
    }
    // Started from another current directory: it must find its own.
    m_process = uidriver::Process::Start(dir.File(L"Zentile.exe"), args, m_cwd);
    // Lets the waits and the destructor find the interpreters and tools that Zentile starts, even
    // once Zentile itself has ended.
    m_family = std::make_unique<uidriver::ProcessFamily>(m_process);
    // A null value deletes the variable, which is how one that did not exist before goes away
    // again.
    for (const auto& [name, value] : before)
        ::SetEnvironmentVariableW(name.c_str(), value ? value->c_str() : nullptr);
}

Zentile::~Zentile()
{
    // Zentile goes first, so that it starts no further tool while the others are waited for.
    if (Running())
        m_process.Kill();
    if (!m_family)
        return;
    // The tools are let finish by themselves, held ones released: ending an interpreter
    // and its console host from outside soon after they started has made the Wine server
    // crash. Whatever is still left then would hold up the next test's input.
    try {
        if (m_family->Running().empty())
            return;
        m_dir->ReleaseTools();
    } catch (const std::exception&) {
        // A release that cannot be written leaves held tools to the end below.
    }
    // Force is the last resort, for processes that have outlasted the time allowed to finish by
    // themselves.
    if (!m_family->WaitUntilEnded(kStateTimeoutMs))
        m_family->EndRunning();
}

// The main dialog is known by having neither owner nor caption. The confirmation has an owner but
// no caption, and the boxes that WaitForDialog looks for are told by their caption. A caption
// given to either dialog would make these waits miss it.
HWND Zentile::Main(DWORD timeoutMs) const
{
    return uidriver::WaitForWindow(
        Id(),
        [](HWND w) {
            return IsDialog(w) && ::GetWindow(w, GW_OWNER) == nullptr && Caption(w).empty();
        },
        timeoutMs);
}

HWND Zentile::WaitForConfirmation(DWORD timeoutMs) const
{
    return uidriver::WaitForWindow(
        Id(),
        [](HWND w) {
            return IsDialog(w) && ::GetWindow(w, GW_OWNER) != nullptr && Caption(w).empty();
        },
        timeoutMs);
}

HWND Zentile::WaitForDialog(std::wstring_view caption, DWORD timeoutMs) const
{
    const std::wstring want(caption);
    return uidriver::WaitForWindow(
        Id(), [&want](HWND w) { return IsDialog(w) && Caption(w) == want; }, timeoutMs);
}

// Looks once and does not wait, so false says only that no such window is there at this moment.
bool Zentile::HasWindowWithCaption(std::wstring_view caption) const
{
    for (HWND w : uidriver::TopLevelWindows(Id(), true)) {
        if (Caption(w) == caption)
            return true;
    }
    return false;
}

bool Zentile::WaitForExit(DWORD timeoutMs) const
{
    return m_process.WaitForExit(timeoutMs);
}

// Zentile itself counts among the processes, so it must be ending already when this is called. A
// timeout is reported here with the names of what is left; the result lets the caller stop the
// test.
bool Zentile::WaitForAllEnded(DWORD timeoutMs) const
{
    if (m_family->WaitUntilEnded(timeoutMs))
        return true;
    std::wstring names;
    for (const uidriver::ProcessInfo& p : m_family->Running())
        names += L" " + p.exeName + L" (id " + std::to_wstring(p.id) + L", parent " +
                 std::to_wstring(p.parentId) + L")";
    ADD_FAILURE() << "still running:" << Narrow(names);
    return false;
}

// Holds only while Zentile still runs: once it has exited the list can no longer be Zentile alone,
// and the wait times out. `running` keeps the last look, so the failure names what was seen then.
bool Zentile::WaitForToolsEnded(DWORD timeoutMs) const
{
    std::vector<uidriver::ProcessInfo> running;
    const bool ended = uidriver::WaitUntil(
        [&] {
            running = m_family->Running();
            return running.size() == 1 && running[0].id == Id();
        },
        timeoutMs);
    if (!ended) {
        std::wstring names;
        for (const uidriver::ProcessInfo& p : running)
            names += L" " + p.exeName + L" (id " + std::to_wstring(p.id) + L")";
        ADD_FAILURE() << "Zentile is not the only one left:" << Narrow(names);
    }
    return ended;
}

// The window is sought at the console host, not at the tool that uses the console. A host without
// a window yet is passed over and asked again at the next poll. A timeout gives nullptr and no
// failure, so the caller decides what that means.
HWND Zentile::WaitForConsoleWindow(DWORD timeoutMs) const
{
    HWND console = nullptr;
    uidriver::WaitUntil(
        [&] {
            for (const uidriver::ProcessInfo& p : m_family->Running()) {
                if (_wcsicmp(p.exeName.c_str(), L"conhost.exe") != 0)
                    continue;
                const std::vector<HWND> windows = uidriver::TopLevelWindows(p.id, true);
                if (!windows.empty()) {
                    console = windows.front();
                    return true;
                }
            }
            return false;
        },
        timeoutMs, 25);
    return console;
}

bool Zentile::Running() const
{
    return !m_process.ExitCode().has_value();
}

void PressWhenInFront(HWND window, WORD vk, bool alt)
{
    if (uidriver::PressWhenInFront(window, vk, alt, kStateTimeoutMs) > 1)
        std::printf("[ measured ] the key with Alt did nothing and was pressed again\n");
}

namespace {

// A grid over `window`, inside its frame: the first point where the window under it `fits`, once
// there is one. Throws `none` when none comes.
POINT GridPoint(HWND window, const std::function<bool(HWND under)>& fits, const char* none)
{
    POINT found{};
    const bool there = uidriver::WaitUntil(
        [&] {
            // Read again at each poll, because the window may move or change its size during the
            // wait.
            RECT r{};
            if (!::GetWindowRect(window, &r))
                return false;
            for (int row = 1; row < 8; ++row) {
                for (int column = 1; column < 8; ++column) {
                    // Steps of an eighth, without 0 and 8, keep the points off the edges: a window
                    // from 100 to 900 is tried at 200, 300 and so on up to 800.
                    const POINT p{r.left + (r.right - r.left) * column / 8,
                                  r.top + (r.bottom - r.top) * row / 8};
                    if (fits(::WindowFromPoint(p))) {
                        found = p;
                        return true;
                    }
                }
            }
            return false;
        },
        kStateTimeoutMs);
    if (!there)
        throw std::runtime_error(none);
    return found;
}

}  // namespace

// The window under the point is traced to its top-level window, so a point on one of the window's
// own controls counts too. `window` must itself be top-level, or nothing matches.
POINT UncoveredPoint(HWND window)
{
    return GridPoint(
        window, [&](HWND under) { return ::GetAncestor(under, GA_ROOT) == window; },
        "other windows cover every point of the window");
}

// Stricter than UncoveredPoint: the window itself must be hit, so a point on a child control is
// refused.
POINT PointBesideControls(HWND window)
{
    return GridPoint(
        window, [&](HWND under) { return under == window; },
        "other windows or the window's own controls cover every point of the window");
}

namespace {
constexpr wchar_t kOwnWindowClass[] = L"Zentile e2e own window";

// DefWindowProcW answers WM_CLOSE by destroying the window; the quit message posted here then ends
// the loop of the window's thread. Without it the join in ~OwnWindow would never return.
LRESULT CALLBACK OwnWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY)
        ::PostQuitMessage(0);
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}
}  // namespace

// The window gets a thread of its own because its messages are handled by the thread that made it:
// it keeps answering while the test blocks in a wait. The thread borrows `made` and `error` from
// this constructor, which stays until the handle has arrived; after handing it over the thread
// uses neither.
OwnWindow::OwnWindow(const RECT& where)
{
    std::promise<HWND> made;
    std::future<HWND> hwnd = made.get_future();
    DWORD error = ERROR_SUCCESS;  // written before `made` is set
    m_thread = std::thread([&made, &error, where] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = OwnWindowProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = kOwnWindowClass;
        ::RegisterClassW(&wc);  // already there from an earlier window: that one serves
        HWND w = ::CreateWindowExW(0, kOwnWindowClass, L"Another program", WS_OVERLAPPEDWINDOW,
                                   where.left, where.top, where.right - where.left,
                                   where.bottom - where.top, nullptr, nullptr,
                                   ::GetModuleHandleW(nullptr), nullptr);
        // Shown without being activated, so that making the window does not take the foreground
        // from the program under test.
        if (w != nullptr)
            ::ShowWindow(w, SW_SHOWNOACTIVATE);
        else
            error = ::GetLastError();
        // Set only after the window is shown, so the constructor does not return before that.
        made.set_value(w);
        if (w == nullptr)
            return;
        MSG msg{};
        while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    });
    m_hwnd = hwnd.get();
    if (m_hwnd == nullptr) {
        // The destructor does not run for a constructor that throws, and destroying a thread that
        // was not joined would end the whole test program.
        m_thread.join();
        throw std::runtime_error(uidriver::Win32ErrorMessage("CreateWindowExW(own window)", error));
    }
}

// The close is posted because a window can be destroyed only by the thread that made it. The join
// then waits until that thread has left its loop.
OwnWindow::~OwnWindow()
{
    ::PostMessageW(m_hwnd, WM_CLOSE, 0, 0);
    m_thread.join();
}

// Joins the texts of the direct children in their window order, one to a line. Empty ones are
// skipped: "A", "" and "B" give "A\nB".
std::wstring StaticText(HWND dialog)
{
    std::wstring text;
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (uidriver::ClassName(child) == L"Static") {
            const std::wstring t = uidriver::WindowText(child, kStateTimeoutMs);
            if (!t.empty())
                text += (text.empty() ? L"" : L"\n") + t;
        }
    }
    return text;
}

// Puts the folder at the first %s and the reason at the first %r: "in %s: %r" becomes "in C:\a:
// Denied". A mark that is absent changes nothing, and a second one of the same kind stays as it
// is.
std::wstring Filled(std::wstring text, const std::wstring& folder, const std::wstring& reason)
{
    for (const auto& [mark, value] : {std::pair{L"%s", folder}, std::pair{L"%r", reason}}) {
        const std::size_t at = text.find(mark);
        if (at != std::wstring::npos)
            text.replace(at, 2, value);
    }
    return text;
}

// Does nothing, not even the wait for painting, when the run keeps no screenshots. Otherwise the
// window is given time to draw itself first, and a picture that fails marks the test as failed but
// lets it go on.
void Screenshot(HWND hwnd, std::wstring_view name)
{
    const std::wstring dir = ArtifactsDir();
    if (dir.empty())
        return;
    std::string why;
    EXPECT_TRUE(uidriver::WaitUntilPainted(hwnd, kStateTimeoutMs, &why)) << why;
    EXPECT_TRUE(uidriver::SaveScreenshot(hwnd, dir + L"\\" + std::wstring(name) + L".bmp"));
}

}  // namespace e2e
