// End-to-end harness: a fresh program directory with the real Zentile.exe and
// the tool doubles, a running Zentile in it, and what the doubles logged.
#pragma once
#include <windows.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "temp_dir.h"
#include "uidriver/uidriver.h"
#include "win_text.h"

namespace e2e {

// How long the waits for a state give it by default. A wait ends as soon as its state holds, so
// this only bounds a state that never comes, far beyond what the loaded 2-core machine takes (a
// new Wine server with its first programs, over ten seconds there at worst).
inline constexpr DWORD kStateTimeoutMs = 60000;

// One start of a tool double: its name, arguments, command line and working directory.
struct ToolRun {
    std::wstring name;
    std::wstring args;
    std::wstring commandLine;
    std::wstring cwd;
    std::chrono::steady_clock::time_point seen;
};

// A Unix path from the environment as Wine shows it (drive Z:).
std::wstring EnvPath(const char* variable);
// A variable of the test's own environment, or nothing when it is not set.
std::optional<std::wstring> EnvironmentVariable(const std::wstring& name);

// The layout files that an installation holds beside the tools.
inline constexpr const wchar_t* kLayoutFiles[] = {L"A1.txt",   L"A3.txt",     L"A1_2.txt",
                                                  L"A3_2.txt", L"A1_off.txt", L"A3_off.txt"};

// A layout file of four tile entries and a line after them that a rewrite keeps as it is.
inline constexpr char kLayout[] =
    "1,0,0,1920,1080\r\n2,1920,0,1920,1080\r\n3,0,1080,1920,1080\r\n4,1920,1080,1920,1080\r\n"
    "Name=hall B\r\n";

class ProgramDir : public TempDir {
public:
    // A new directory whose name contains `name` (blanks and any letters allowed),
    // holding what an installation holds: Zentile.exe, Gridweld.exe, Modeswap.exe
    // and the six layout files.
    explicit ProgramDir(std::wstring_view name = L"Zentile wall");

    // The doubles' starts so far, in order (finish lines are left out).
    std::vector<ToolRun> Runs() const;
    // How many doubles have finished (those started with a delay).
    int Finished() const;
    // Waits until at least `count` starts are logged.
    std::vector<ToolRun> WaitForRuns(std::size_t count, DWORD timeoutMs = kStateTimeoutMs) const;

    // The environment (for Zentile's constructors) that holds every tool double started from it
    // after it has logged its start, as a slow tool runs on with its console window open, until
    // ReleaseTools: the test, not a clock, decides when the tools are done.
    std::vector<std::pair<std::wstring, std::wstring>> HeldTools() const;
    void ReleaseTools() const;
    // The same, and the first held tool asked with AskToolToTakeForeground brings its console
    // window to the front by itself, with no input, as a console host that ignores the show
    // command does; with `ownWindow`, a window of its own that it shows at the upper left.
    std::vector<std::pair<std::wstring, std::wstring>> HeldToolsTakingForeground() const;
    void AskToolToTakeForeground(bool ownWindow = false) const;
    // Once the asked tool has logged it: the tick count (GetTickCount) at which it saw its
    // console window in front, or at which its own window was activated, or the reason why the
    // window did not come to have the foreground. Nothing yet while it has logged neither.
    std::optional<std::wstring> ForegroundTaken() const;
};

// What the doubles were started with, as "Tool args" items.
std::vector<std::wstring> Started(const std::vector<ToolRun>& runs);

// A running Zentile.exe from a program directory, started from another current directory.
class Zentile {
public:
    using Environment = std::vector<std::pair<std::wstring, std::wstring>>;
    explicit Zentile(const ProgramDir& dir, const std::wstring& args = L"",
                     const Environment& env = {});
    // Started with `cwd` as its current directory.
    struct StartIn {
        std::wstring cwd;
    };
    Zentile(const ProgramDir& dir, const StartIn& cwd, const Environment& env = {});
    ~Zentile();

    DWORD Id() const { return m_process.Id(); }
    // The main dialog: an unowned dialog with an empty caption.
    HWND Main(DWORD timeoutMs = kStateTimeoutMs) const;
    // The confirmation: the dialog owned by the main dialog with an empty caption.
    HWND WaitForConfirmation(DWORD timeoutMs = kStateTimeoutMs) const;
    // A dialog of this process with the given caption (the About box, the error box).
    HWND WaitForDialog(std::wstring_view caption, DWORD timeoutMs = kStateTimeoutMs) const;
    bool HasWindowWithCaption(std::wstring_view caption) const;
    // Waits for the process to end; true if it did within the time.
    bool WaitForExit(DWORD timeoutMs = kStateTimeoutMs) const;
    // Waits until the process and every process it started (interpreters, console hosts, tools)
    // have ended; true if they did within the time. After that the tools' log is final.
    bool WaitForAllEnded(DWORD timeoutMs = kStateTimeoutMs) const;
    // Waits until every process it started has ended, while it runs on itself: the tools are done
    // and their console windows have closed.
    bool WaitForToolsEnded(DWORD timeoutMs = kStateTimeoutMs) const;
    // A shown console window of a tool it started (the window of a console host of its family).
    HWND WaitForConsoleWindow(DWORD timeoutMs = kStateTimeoutMs) const;
    bool Running() const;

private:
    void Start(const ProgramDir& dir, const std::wstring& args, const Environment& env);
    const ProgramDir* m_dir;            // outlives this
    std::unique_ptr<TempDir> m_ownCwd;  // when no current directory was given
    std::wstring m_cwd;
    uidriver::Process m_process;
    std::unique_ptr<uidriver::ProcessFamily> m_family;  // Zentile and what it started
};

// The start of most tests: `app`, a Zentile started with the arguments given (those
// of Zentile's constructors), and `main`, its main dialog. The test stops when the
// main dialog does not show.
#define START_ZENTILE(app, main, ...)        \
    ::e2e::Zentile app(__VA_ARGS__);         \
    [[maybe_unused]] HWND main = app.Main(); \
    ASSERT_NE(main, nullptr)

// A key as a person presses it: once `window` is seen in front with the keyboard, a real key goes
// to wherever the keyboard is; nothing is brought to the front. Throws, saying what did not hold,
// when the window does not come to have the keyboard. With `alt` the key is meant to close
// `window` (Alt+F4), and it is pressed again while it did nothing, as a person would.
void PressWhenInFront(HWND window, WORD vk, bool alt = false);

// A point of `window` on the screen where nothing covers it, once there is one; throws when
// none comes. A click there goes to the window.
POINT UncoveredPoint(HWND window);
// The same, away from the window's controls: a click there only brings the window to the front.
POINT PointBesideControls(HWND window);

// A window of the test's own, as another program's window on the desktop: shown where it is told,
// without taking the foreground, on a thread of its own that keeps its messages going, so that a
// click activates it as it would any program's window. Closed at the end.
class OwnWindow {
public:
    explicit OwnWindow(const RECT& where);
    ~OwnWindow();
    OwnWindow(const OwnWindow&) = delete;
    OwnWindow& operator=(const OwnWindow&) = delete;
    HWND Hwnd() const { return m_hwnd; }

private:
    std::thread m_thread;
    HWND m_hwnd = nullptr;
};

// The text of a static control of a message box or dialog.
std::wstring StaticText(HWND dialog);

// `text` with its first "%s" replaced by `folder` and its first "%r" by `reason`:
// an error box's text as a test spells it out, for a folder and a reason of the run.
std::wstring Filled(std::wstring text, const std::wstring& folder, const std::wstring& reason);

// Saves a screenshot of the window under `name`.png in the artifacts folder, once the window has
// painted itself.
void Screenshot(HWND hwnd, std::wstring_view name);

std::string Narrow(std::wstring_view text);

}  // namespace e2e
