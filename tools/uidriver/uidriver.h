// uidriver: starts a real Windows program (under Wine or Windows), finds its windows, reads their
// state, acts on them with real input, and waits for the program to end. For end-to-end tests.
//
// Conventions
// - Functions that cannot do their job throw std::runtime_error whose message names the call and
//   the Win32 error text. Functions documented to "return nullptr/empty" do that instead of
//   throwing.
// - Timeouts are in milliseconds. Nothing here waits without a timeout.
// - Reading a window never sends it a message that can hang the test: texts go through
//   SendMessageTimeout, the in-process queries through SendMessageTimeout too.
// - Real input (Click, PressKey, ClickCloseBox) first waits until input is safe (WaitForInputReady:
//   no interpreter or console host is left in the prefix, the window is in front, its thread has
//   the focus inside it), then sends each click or key as one SendInput batch. It then waits until
//   the target has taken everything from its queue and sends again only when the effect did not
//   happen, so one Enter never acts twice and a click that came to nothing is not lost. That brings
//   the window to the front as no person can; SendKey and SendClick give input as a person does, to
//   wherever the keyboard or the pointer is, once WaitForKeyboard has seen the window in front.
// - Reading the system menu and the window icons needs uihook.dll, which the driver plants into the
//   program under test with SetWindowsHookExW: Wine refuses GetSystemMenu/GetMenuItemCount on
//   another process's window and answers WM_GETICON from another process with 0. The DLL is looked
//   for next to the module that contains the driver (the test executable); see SetHookDllPath.
//   CMake: uidriver_copy_hook(test_target) copies it there.
// - Under Wine, run with HKCU\Software\Wine\X11 Driver Managed="N": Wine then draws title bars and
//   close boxes itself and SetForegroundWindow from another process works; input relies on that.
//
// Typical use:
//   auto app = uidriver::Process::Start(exe, L"", dir);
//   HWND main = uidriver::WaitForWindow(app.Id(), uidriver::WindowMatch{L"#32770", L""}, 10000);
//   uidriver::Click(uidriver::Child(main, 1));
//   ASSERT_TRUE(app.WaitForExit(10000));
//   EXPECT_EQ(app.ExitCode(), 0u);
// Two dialogs with the same class and empty caption (a main dialog and one it owns) are told apart
// with a predicate: [&](HWND w) { return Matches(w, {L"#32770", L""}) && GetWindow(w, GW_OWNER) ==
// main; }
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace uidriver {

// A started program. Owns its process and thread handles; the destructor terminates the process
// (by its handle) if it is still running, then closes the handles. Movable, not copyable.
class Process {
public:
    // Starts `exe` with command line `"exe" args` in directory `cwd` (empty: the caller's).
    // No handles are inherited and no standard handles are passed (Wine children would otherwise
    // keep the test's pipes open). Throws if CreateProcessW fails; a process that dies while it
    // starts, before its own code runs, is started again up to twice. The process runs in a job
    // of its own from its first instruction, so every process started from it belongs to that
    // job too (ProcessFamily).
    static Process Start(const std::wstring& exe, const std::wstring& args,
                         const std::wstring& cwd);

    Process() = default;
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    DWORD Id() const { return m_id; }
    HANDLE Handle() const { return m_process; }
    HANDLE Job() const { return m_job; }
    // True once the process has ended (within `ms`).
    bool WaitForExit(DWORD ms) const;
    // The exit code, or nullopt while the process still runs.
    std::optional<DWORD> ExitCode() const;
    // Terminates the process (exit code 1) if it still runs and waits up to 5 s for it to end.
    void Kill();

private:
    void Close() noexcept;
    HANDLE m_process = nullptr;
    HANDLE m_thread = nullptr;
    HANDLE m_job = nullptr;
    DWORD m_id = 0;
};

// Which top-level window to wait for. An unset caption matches any caption; an empty one only
// windows whose caption is empty.
struct WindowMatch {
    std::wstring className;               // exact, e.g. L"#32770"; empty matches any class
    std::optional<std::wstring> caption;  // exact
    bool mustBeVisible = true;
};

// The top-level windows of process `pid`, in EnumWindows (Z) order, top first.
std::vector<HWND> TopLevelWindows(DWORD pid, bool visibleOnly);
// Polls the top-level windows of `pid` until one satisfies `pred` (or the match); returns the
// first one found, or nullptr on timeout.
HWND WaitForWindow(DWORD pid, const std::function<bool(HWND)>& pred, DWORD timeoutMs);
HWND WaitForWindow(DWORD pid, const WindowMatch& match, DWORD timeoutMs);
// True if `hwnd` satisfies `match` (used by WaitForWindow; handy in predicates).
bool Matches(HWND hwnd, const WindowMatch& match);

struct ChildState {
    HWND hwnd = nullptr;
    int id = 0;
    std::wstring className;
    std::wstring text;
    DWORD style = 0;
    bool visible = false;  // WS_VISIBLE of the child itself (IsWindowVisible would include parents)
    bool enabled = false;
    // BM_GETCHECK for class "Button" (BST_UNCHECKED/CHECKED/INDETERMINATE), else -1.
    int check = -1;
};

struct WindowState {
    std::wstring caption;
    std::wstring className;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect{};           // GetWindowRect, screen coordinates, including the frame
    HWND owner = nullptr;  // GetWindow(GW_OWNER)
    bool enabled = false;
    bool visible = false;
    std::vector<ChildState> children;  // direct children, in Z (creation) order
    // The child with this control id, or nullptr.
    const ChildState* Child(int id) const;
};

// Reads `hwnd` and its direct children. Throws if `hwnd` is not a window.
WindowState ReadWindow(HWND hwnd);
// GetDlgItem that throws when there is no such child.
HWND Child(HWND parent, int id);
// The window text via SendMessageTimeout(WM_GETTEXT); empty if the window does not answer in time.
std::wstring WindowText(HWND hwnd, DWORD timeoutMs = 2000);
std::wstring ClassName(HWND hwnd);
// The screen point at the centre of `hwnd`. Throws if the window is gone.
POINT CentreOf(HWND hwnd);

struct MenuItem {
    UINT type = 0;      // MENUITEMINFOW::fType (MFT_SEPARATOR, MFT_STRING = 0, ...)
    UINT state = 0;     // MENUITEMINFOW::fState (MFS_GRAYED, MFS_DEFAULT, ...)
    UINT id = 0;        // command id (SC_CLOSE, 0x0010, ...)
    std::wstring text;  // as stored, with '&' and "\tAlt+F4"; empty for separators
    bool IsSeparator() const { return (type & MFT_SEPARATOR) != 0; }
};

// The items of GetSystemMenu(hwnd, FALSE), read inside the target via uihook.dll. Under Wine this
// includes Wine's own "&About Wine" item; items are reported as they are.
std::vector<MenuItem> ReadSystemMenu(HWND hwnd, DWORD timeoutMs = 5000);

struct IconInfo {
    // (not named "small": rpcndr.h, pulled in by windows.h, defines small as a macro)
    bool bigIcon = false;         // WM_GETICON ICON_BIG != 0
    bool smallIcon = false;       // WM_GETICON ICON_SMALL != 0
    bool small2Icon = false;      // WM_GETICON ICON_SMALL2 != 0
    bool classIcon = false;       // GCLP_HICON != 0
    bool classSmallIcon = false;  // GCLP_HICONSM != 0
};
// The window's icons, read inside the target via uihook.dll.
IconInfo ReadWindowIcons(HWND hwnd, DWORD timeoutMs = 5000);

// Runs in-process query `code` (uihook_protocol.h) on `hwnd`'s thread and returns the raw answer.
// Throws if the hook cannot be set or the target does not answer within `timeoutMs`.
std::wstring QueryInProcess(HWND hwnd, unsigned code, DWORD timeoutMs);
// Where uihook.dll is loaded from. Default: the directory of the module containing the driver.
void SetHookDllPath(const std::wstring& path);
std::wstring HookDllPath();

// ---- processes of the prefix ----

struct ProcessInfo {
    DWORD id = 0;
    DWORD parentId = 0;
    std::wstring exeName;  // file name only, e.g. L"cmd.exe"
};

// Every running process (Toolhelp snapshot). Under Wine: the processes of this prefix.
std::vector<ProcessInfo> ListProcesses();

// The running interpreters (cmd.exe) and console hosts (conhost.exe), leaving out those of the
// driver's own process and its ancestors. A console host shows its window some time after the
// interpreter started, takes the foreground and can leave it with nobody; input is only safe once
// they are gone.
std::vector<ProcessInfo> ConsoleProcesses();

// A started process and every process started from it, directly or further down: the members of
// the job that Process::Start put it in, which every new process joins when its creator is in it.
// So an interpreter that starts a tool and ends at once still brings the tool in, however long the
// driver did not look. Each member is held open once seen, so its id cannot come back while the
// family lives. Not copyable or movable.
class ProcessFamily {
public:
    explicit ProcessFamily(const Process& root);
    ~ProcessFamily();
    ProcessFamily(const ProcessFamily&) = delete;
    ProcessFamily& operator=(const ProcessFamily&) = delete;

    // The members that are running, the root included, with their names and parents.
    std::vector<ProcessInfo> Running();
    // True once no member runs (within `timeoutMs`).
    bool WaitUntilEnded(DWORD timeoutMs);
    // Ends every running member and waits for each to end.
    void EndRunning();

private:
    struct Member {
        ProcessInfo info;
        HANDLE handle = nullptr;
    };
    HANDLE m_job = nullptr;
    std::vector<Member> m_members;
};

// ---- input ----

// How long input waits for its target to be ready for it. A wait ends as soon as the state holds,
// so this only bounds a state that never comes; a loaded machine only makes it take longer.
inline constexpr DWORD kInputTimeoutMs = 60000;

// Waits until input for `hwnd`'s top-level window is safe: ConsoleProcesses() is empty, the window
// is visible, enabled and answers messages, it is the foreground window (SetForegroundWindow is
// asked again while it is not), and its thread's active window is it with the focus on it or one of
// its children. Throws, saying which condition did not hold, if that is not so within `timeoutMs`.
void WaitForInputReady(HWND hwnd, DWORD timeoutMs = kInputTimeoutMs);
// Brings `hwnd`'s top-level window to the foreground: WaitForInputReady.
void BringToForeground(HWND hwnd, DWORD timeoutMs = kInputTimeoutMs);

// "The input took effect", asked after each input batch. Empty: the top-level window is gone,
// hidden or disabled (it closed or opened a modal window).
using Effect = std::function<bool()>;

// Called right before (sent = false) and right after (sent = true) each input batch, with the
// attempt number from 1. For the driver's own tests of how it recovers when the foreground moves
// around a batch; empty (the default): nothing is called.
void SetInputObserver(std::function<void(int attempt, bool sent)> observer);

// After input: waits until `topLevel`'s thread has taken every input and posted message from its
// queue (an Alt+F4 posts its close command), and so has acted on whatever input reached it. True if
// `effect` then shows, or the window has gone; throws if its queue stays busy for `timeoutMs`.
bool TookEffect(HWND topLevel, const Effect& effect, DWORD timeoutMs);

// A real left click (move, down, up in one SendInput batch) at the centre of `control`.
void Click(HWND control, const Effect& effect = {});
// A real left click at screen point `pt`, which must lie on `topLevel` or one of its children.
void ClickAt(HWND topLevel, POINT pt, const Effect& effect = {});
// Posts BM_CLICK to a button: no input, no foreground needed.
void ClickByMessage(HWND button);
// Real key press and release in one SendInput batch to `topLevel`, brought to the front first
// (WaitForInputReady); with `alt`, Alt is held around it (Alt+F4: PressKey(w, VK_F4, true)). For a
// key as a person presses it, see SendKey.
void PressKey(HWND topLevel, WORD vk, bool alt = false, const Effect& effect = {});

// Input as a person gives it: a key goes where the keyboard is and a click where the pointer is.
// Nothing is brought to the front, waited for or sent again; a test first waits for the state a
// person would look for (WaitForKeyboard: the window is in front).

// Waits, only looking, until `hwnd`'s top-level window is the foreground window, visible, enabled
// and answering, with its thread's focus on it or one of its children: a key sent now reaches it.
// False if that does not hold within `timeoutMs`; `why` (if given) then says what did not hold.
bool WaitForKeyboard(HWND hwnd, DWORD timeoutMs, std::string* why = nullptr);
// A real key press and release in one SendInput batch, to whatever has the keyboard; with `alt`,
// Alt is held around it.
void SendKey(WORD vk, bool alt = false);
// A real left click (move, down, up in one SendInput batch) at screen point `pt`, to whatever
// window is there; the system activates that window as it does for a person's click.
void SendClick(POINT pt);
// A key as a person presses it: SendKey once `window` has the keyboard (WaitForKeyboard), each
// wait up to `timeoutMs`. With `alt` the key is meant to close `window` (Alt+F4), and it is pressed
// again while it did nothing (TookEffect), as a person would, up to five times. Returns how many
// presses it took; throws, saying what did not hold, when the window does not come to have the
// keyboard or the key with Alt never acts.
int PressWhenInFront(HWND window, WORD vk, bool alt, DWORD timeoutMs);

// PostMessageW(WM_SYSCOMMAND, code, 0).
void SysCommand(HWND hwnd, WPARAM code);
// The screen point of the centre of the title bar's close box, found with WM_NCHITTEST probes
// (works with Wine's own title bars, Managed=N). nullopt if the window shows no close box.
std::optional<POINT> CloseBoxCentre(HWND topLevel);
// A real click on the close box. Throws if there is none.
void ClickCloseBox(HWND topLevel, const Effect& effect = {});

// GetQueueStatus(QS_ALLINPUT) as `hwnd`'s own thread sees it (uihook.dll); nullopt if the window is
// gone or does not answer within `timeoutMs`.
std::optional<DWORD> QueueStatus(HWND hwnd, DWORD timeoutMs = 5000);
// Waits until `hwnd`'s thread has taken every posted message and every input from its queue
// (and so has handled those posted before the call). False on timeout.
bool WaitForQueueDrained(HWND hwnd, DWORD timeoutMs = 5000);
// Waits until `hwnd` is visible and answers messages, then has it repaint itself, its frame and
// its children on its own thread, and waits for one more message round trip. A step that does not
// succeed yet is tried again, so a slow machine only makes this take longer. False once the window
// is gone or `timeoutMs` has passed; `why` (if given) then says which step did not succeed.
bool WaitUntilPainted(HWND hwnd, DWORD timeoutMs = 60000, std::string* why = nullptr);
// SendMessageTimeout passthrough; throws on timeout. Returns the result.
LRESULT SendMessageTo(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, DWORD timeoutMs = 5000);
void PostMessageTo(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// ---- the X server's keyboard (under Wine) ----

// A key held down on the X server's own keyboard (XTest, through xdotool), as a person holds it:
// it is pressed, and pressed again every 30 ms with no release, as the X server's autorepeat does,
// until Release (or the end). Wine then sends every repeat as a key-down whose previous key state
// is down, into whichever window has the keyboard. (A key held by SendInput loses its down state
// under Wine when a Wine window takes the X focus.) The constructor returns once the key is down;
// throws under Windows, or when xdotool does not press it within `timeoutMs`.
class HeldXKey {
public:
    explicit HeldXKey(const std::string& keysym, DWORD timeoutMs = kInputTimeoutMs);
    ~HeldXKey();
    HeldXKey(const HeldXKey&) = delete;
    HeldXKey& operator=(const HeldXKey&) = delete;
    // Lets go of the key and returns once it is up; throws when that does not come.
    void Release();

private:
    struct Files;
    std::unique_ptr<Files> m_files;
    DWORD m_timeoutMs;
    bool m_released = false;
};

// Polls `condition` until it is true (returns true) or `timeoutMs` has passed (returns false).
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs, DWORD pollMs = 20);

// Captures the screen area (BitBlt from GetDC(nullptr), so Wine's drawn frame and anything on
// top are included) to a 24-bit bottom-up .bmp. Returns false if capture or writing fails.
bool SaveScreenshot(const RECT& screenRect, const std::wstring& bmpPath);
bool SaveScreenshot(HWND hwnd, const std::wstring& bmpPath);

// "what: <error text> (error N)" for `error` (GetLastError()), in UTF-8.
std::string Win32ErrorMessage(const char* what, DWORD error);

}  // namespace uidriver
