// End-to-end harness: a fresh program directory with the real Zentile.exe and
// the tool doubles, a running Zentile in it, and what the doubles logged.
#pragma once
#include <windows.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "temp_dir.h"
#include "uidriver/uidriver.h"
#include "win_text.h"

namespace e2e {

// How long the waits for a state give it by default. A wait ends as soon as its state holds, so
// this only bounds a state that never comes; on the loaded 2-core machine a fresh prefix takes
// well over ten seconds for its first interpreter and console.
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
    bool Running() const;

private:
    void Start(const ProgramDir& dir, const std::wstring& args, const Environment& env);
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
