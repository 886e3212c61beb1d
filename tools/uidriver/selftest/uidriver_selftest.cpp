// Drives selftest_app.exe through the driver: reading, the in-process queries, and every kind of
// real input the end-to-end tests use. Run under Wine with Managed=N (Wine draws title bars).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "selftest_app_resource.h"
#include "uidriver.h"
#include "win_text.h"

namespace {

using namespace uidriver;
using Clock = std::chrono::steady_clock;

// Waits for states: they end as soon as the state holds, so a slow, loaded machine only makes them
// take longer.
constexpr DWORD kWindowTimeoutMs = 60000;
constexpr DWORD kExitTimeoutMs = 60000;

std::wstring ExeDir()
{
    wchar_t path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path, n);
    return dir.substr(0, dir.find_last_of(L"\\/"));
}

std::wstring Widen(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

std::wstring ShotDir()
{
    const char* dir = std::getenv("UIDRIVER_SHOT_DIR");
    return dir && *dir ? Widen(dir) : ExeDir();
}

class SelftestApp : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name) {
            if (c == '/')
                c = '_';
        }
        m_logPath = ExeDir() + L"\\" + Widen(name) + L".log";
        (void)DeleteFileW(m_logPath.c_str());
    }

    // Starts the program and waits for its main dialog; reports how long that took.
    HWND StartMain(const std::wstring& mode = L"")
    {
        const auto start = Clock::now();
        m_app = Process::Start(ExeDir() + L"\\selftest_app.exe", L"\"" + m_logPath + L"\" " + mode,
                               ExeDir());
        HWND main = WaitForWindow(m_app.Id(), WindowMatch{L"#32770", L"Selftest Main", true},
                                  kWindowTimeoutMs);
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        std::printf("[ timing ] Start -> main dialog visible: %lld ms\n",
                    static_cast<long long>(ms));
        EXPECT_NE(main, nullptr) << "main dialog did not appear";
        return main;
    }

    // Waits for the confirmation dialog: empty caption, owned by `main`.
    HWND WaitForConfirm(HWND main)
    {
        return WaitForWindow(
            m_app.Id(),
            [&](HWND w) {
                return Matches(w, WindowMatch{L"#32770", L"", true}) &&
                       GetWindow(w, GW_OWNER) == main;
            },
            kWindowTimeoutMs);
    }

    DWORD ExitCodeAfterExit()
    {
        EXPECT_TRUE(m_app.WaitForExit(kExitTimeoutMs)) << "program did not end";
        return m_app.ExitCode().value_or(0xFFFFFFFF);
    }

    std::vector<std::string> LogLines() const
    {
        std::vector<std::string> lines;
        std::ifstream in(m_logPath.c_str());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    bool Logged(const std::string& line) const
    {
        for (const std::string& l : LogLines()) {
            if (l == line)
                return true;
        }
        return false;
    }

    std::string LogText() const
    {
        std::string all;
        for (const std::string& l : LogLines())
            all += l + "\n";
        return all;
    }

    std::wstring m_logPath;
    Process m_app;
};

TEST_F(SelftestApp, ReadsMainDialogAndChildren)
{
    HWND main = StartMain();
    ASSERT_NE(main, nullptr);
    const std::vector<HWND> windows = TopLevelWindows(m_app.Id(), true);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0], main);

    const WindowState s = ReadWindow(main);
    EXPECT_EQ(s.caption, L"Selftest Main");
    EXPECT_EQ(s.className, L"#32770");
    EXPECT_TRUE(s.style & WS_SYSMENU);
    EXPECT_TRUE(s.style & WS_CAPTION);
    EXPECT_TRUE(s.exStyle & WS_EX_TOPMOST);
    EXPECT_TRUE(s.exStyle & WS_EX_APPWINDOW);
    EXPECT_EQ(s.owner, nullptr);
    EXPECT_TRUE(s.visible);
    EXPECT_TRUE(s.enabled);
    EXPECT_GT(s.rect.right - s.rect.left, 100);

    const std::vector<int> ids = {1, 3, 2, 1000, 1001, 1005};
    ASSERT_EQ(s.children.size(), ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(s.children[i].id, ids[i]) << "child " << i;

    const ChildState* twoByTwo = s.Child(IDC_SELFTEST_2X2);
    ASSERT_NE(twoByTwo, nullptr);
    EXPECT_EQ(twoByTwo->text, L"2X2");
    EXPECT_EQ(twoByTwo->className, L"Button");
    EXPECT_EQ(twoByTwo->style & 0x0F, static_cast<DWORD>(BS_DEFPUSHBUTTON));
    EXPECT_TRUE(twoByTwo->visible);
    EXPECT_TRUE(twoByTwo->enabled);

    const ChildState* hidden = s.Child(IDC_SELFTEST_HIDDEN);
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->visible);
    EXPECT_EQ(hidden->text, L"Hidden");

    const ChildState* a = s.Child(IDC_SELFTEST_CHECK_A);
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->visible);
    EXPECT_TRUE(a->style & BS_ICON);
    EXPECT_EQ(a->check, BST_CHECKED);
    const ChildState* b = s.Child(IDC_SELFTEST_CHECK_B);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->visible);
    EXPECT_FALSE(b->enabled);
    EXPECT_EQ(b->check, BST_UNCHECKED);
    EXPECT_EQ(s.Child(IDC_SELFTEST_STATUS)->text, L"Status text");
    EXPECT_EQ(s.Child(IDC_SELFTEST_STATUS)->check, -1);
    EXPECT_EQ(s.Child(4242), nullptr);
}

TEST_F(SelftestApp, ReadsSystemMenuAndOpensAboutBox)
{
    HWND main = StartMain();
    ASSERT_NE(main, nullptr);
    const auto start = Clock::now();
    const std::vector<MenuItem> items = ReadSystemMenu(main);
    std::printf(
        "[ timing ] ReadSystemMenu: %lld ms\n",
        static_cast<long long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count()));
    for (const MenuItem& item : items) {
        std::printf("[ sysmenu] type=%04X state=%04X id=%04X text=\"%ls\"\n", item.type, item.state,
                    item.id, item.text.c_str());
    }
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(items.back().id, static_cast<UINT>(IDM_SELFTEST_ABOUT));
    EXPECT_EQ(items.back().text, L"&About Selftest...");
    EXPECT_FALSE(items.back().IsSeparator());
    EXPECT_TRUE(items[items.size() - 2].IsSeparator());
    bool hasClose = false;
    for (const MenuItem& item : items)
        hasClose = hasClose || item.id == SC_CLOSE;
    EXPECT_TRUE(hasClose);

    SysCommand(main, IDM_SELFTEST_ABOUT);
    HWND about = WaitForWindow(m_app.Id(), WindowMatch{L"#32770", L"About Selftest", true},
                               kWindowTimeoutMs);
    ASSERT_NE(about, nullptr);
    const WindowState s = ReadWindow(about);
    EXPECT_EQ(s.owner, main);
    ASSERT_NE(s.Child(IDOK), nullptr);
    EXPECT_EQ(s.Child(IDOK)->text, L"OK");
    EXPECT_FALSE(ReadWindow(main).enabled);

    ClickByMessage(Child(about, IDOK));
    EXPECT_TRUE(
        WaitUntil([&] { return !IsWindow(about) || !IsWindowVisible(about); }, kWindowTimeoutMs));
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(main) != FALSE; }, kWindowTimeoutMs));
    EXPECT_TRUE(Logged("about command 1")) << LogText();
}

TEST_F(SelftestApp, ReadsWindowIcons)
{
    HWND main = StartMain();
    ASSERT_NE(main, nullptr);
    const IconInfo mainIcons = ReadWindowIcons(main);
    EXPECT_TRUE(mainIcons.bigIcon);
    EXPECT_TRUE(mainIcons.smallIcon);
    SysCommand(main, IDM_SELFTEST_ABOUT);
    HWND about = WaitForWindow(m_app.Id(), WindowMatch{L"#32770", L"About Selftest", true},
                               kWindowTimeoutMs);
    ASSERT_NE(about, nullptr);
    const IconInfo aboutIcons = ReadWindowIcons(about);
    EXPECT_FALSE(aboutIcons.bigIcon);
    EXPECT_FALSE(aboutIcons.smallIcon);
    EXPECT_FALSE(aboutIcons.classIcon);
}

TEST_F(SelftestApp, RealClickOnButton)
{
    HWND main = StartMain();
    ASSERT_NE(main, nullptr);
    Click(Child(main, IDC_SELFTEST_2X2));
    EXPECT_EQ(ExitCodeAfterExit(), 1u) << LogText();
    EXPECT_TRUE(Logged("main command 1")) << LogText();
}

TEST_F(SelftestApp, ClickByMessageOnButton)
{
    HWND main = StartMain();
    ASSERT_NE(main, nullptr);
    ClickByMessage(Child(main, IDC_SELFTEST_2X2));
    EXPECT_EQ(ExitCodeAfterExit(), 1u) << LogText();
}

TEST_F(SelftestApp, EscapeOnMainDialog)
{
    HWND main = StartMain();
    ASSERT_NE(main, nullptr);
    PressKey(main, VK_ESCAPE);
    EXPECT_EQ(ExitCodeAfterExit(), 2u) << LogText();
}

TEST_F(SelftestApp, RealClickOpensOwnedConfirmation)
{
    HWND main = StartMain();
    ASSERT_NE(main, nullptr);
    Click(Child(main, IDC_SELFTEST_RESUME));
    HWND confirm = WaitForConfirm(main);
    ASSERT_NE(confirm, nullptr) << LogText();
    const WindowState s = ReadWindow(confirm);
    EXPECT_EQ(s.caption, L"");
    EXPECT_EQ(s.owner, main);
    EXPECT_TRUE(s.exStyle & WS_EX_TOPMOST);
    ASSERT_NE(s.Child(IDC_SELFTEST_WRONG), nullptr);
    EXPECT_FALSE(s.Child(IDC_SELFTEST_WRONG)->visible);
    EXPECT_EQ(s.Child(IDC_SELFTEST_WRONG)->text, L"Wrong");
    EXPECT_TRUE(s.Child(IDC_SELFTEST_OK)->visible);
    EXPECT_EQ(s.Child(IDC_SELFTEST_TEXT3)->text, L"Third line");
    EXPECT_FALSE(ReadWindow(main).enabled);
}

TEST_F(SelftestApp, ScreenshotShowsDialogWithTitleBar)
{
    HWND main = StartMain();
    ASSERT_NE(main, nullptr);
    BringToForeground(main);
    ASSERT_TRUE(WaitUntilPainted(main));
    const std::wstring path = ShotDir() + L"\\selftest_main.bmp";
    ASSERT_TRUE(SaveScreenshot(main, path));
    RECT r{};
    ASSERT_TRUE(GetWindowRect(main, &r));
    const int w = r.right - r.left, h = r.bottom - r.top;
    std::ifstream in(path.c_str(), std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    const size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
    ASSERT_EQ(bytes.size(), 54 + stride * h);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    // Not one flat colour: the title bar (top rows, stored last) differs from the client area.
    const unsigned char* topRow = bytes.data() + 54 + stride * (h - 10);
    const unsigned char* lowRow = bytes.data() + 54 + stride * 10;
    EXPECT_NE(std::vector<unsigned char>(topRow, topRow + w * 3),
              std::vector<unsigned char>(lowRow, lowRow + w * 3));
}

TEST_F(SelftestApp, WaitForWindowTimesOutWithNullptr)
{
    HWND main = StartMain();
    ASSERT_NE(main, nullptr);
    const auto start = Clock::now();
    EXPECT_EQ(WaitForWindow(m_app.Id(), WindowMatch{L"#32770", L"No such caption", true}, 300),
              nullptr);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(300));
    m_app.Kill();
    EXPECT_TRUE(m_app.WaitForExit(0));
    EXPECT_EQ(m_app.ExitCode(), std::optional<DWORD>(1));
}

TEST_F(SelftestApp, QueryThrowsWhenHookDllIsMissing)
{
    HWND main = StartMain();
    ASSERT_NE(main, nullptr);
    const std::wstring original = HookDllPath();
    SetHookDllPath(ExeDir() + L"\\no_such_hook.dll");
    EXPECT_THROW(ReadSystemMenu(main), std::runtime_error);
    SetHookDllPath(L"");
    EXPECT_EQ(HookDllPath(), original);
    EXPECT_FALSE(ReadSystemMenu(main).empty());
}

TEST(Driver, StartThrowsForMissingProgram)
{
    try {
        (void)Process::Start(ExeDir() + L"\\no_such_program.exe", L"", L"");
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        std::printf("[ message] %s\n", e.what());
        EXPECT_NE(std::string(e.what()).find("CreateProcessW("), std::string::npos);
    }
}

TEST(Driver, DestructorEndsTheProcess)
{
    HANDLE copy = nullptr;
    {
        Process p = Process::Start(ExeDir() + L"\\selftest_app.exe", L"", ExeDir());
        ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), p.Handle(), GetCurrentProcess(), &copy,
                                    SYNCHRONIZE, FALSE, 0));
        EXPECT_FALSE(p.WaitForExit(200));
    }
    EXPECT_EQ(WaitForSingleObject(copy, 0), WAIT_OBJECT_0);
    (void)CloseHandle(copy);
}

// ---- input when the foreground moves, interpreters and process families ----

// A visible window of the test itself that takes the foreground, as a console window does.
class Thief {
public:
    Thief()
    {
        m_hwnd = CreateWindowExW(WS_EX_TOPMOST, L"Static", L"thief", WS_POPUP | WS_VISIBLE, 0, 0,
                                 200, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    ~Thief() { (void)DestroyWindow(m_hwnd); }
    HWND Hwnd() const { return m_hwnd; }
    // Takes the keys that reached the thief from this thread's queue, until `vk` has been
    // released, and answers with the first key pressed, or nothing when `vk` did not come. A
    // key left there would reach the next window that this thread makes.
    std::optional<WPARAM> TakeKeysUntilReleased(WPARAM vk) const
    {
        std::optional<WPARAM> first;
        MSG msg{};
        const bool released = WaitUntil(
            [&] {
                while (PeekMessageW(&msg, m_hwnd, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
                    if (msg.message == WM_KEYDOWN && !first)
                        first = msg.wParam;
                    if (msg.message == WM_KEYUP && msg.wParam == vk)
                        return true;
                }
                return false;
            },
            kWindowTimeoutMs);
        return released ? first : std::nullopt;
    }
    // Asked again while another window takes the foreground back (the program activates its main
    // dialog when the confirmation ends).
    void Steal() const
    {
        ASSERT_TRUE(WaitUntil(
            [&] {
                if (GetForegroundWindow() == m_hwnd)
                    return true;
                (void)SetForegroundWindow(m_hwnd);
                return false;
            },
            kWindowTimeoutMs));
    }

private:
    HWND m_hwnd = nullptr;
};

std::string ProcessListing(const std::vector<ProcessInfo>& processes)
{
    std::string out;
    for (const ProcessInfo& p : processes) {
        out += "  " + std::to_string(p.id) + " (parent " + std::to_string(p.parentId) + ") ";
        out += Utf8(p.exeName) + "\n";
    }
    return out;
}

int CountLogged(const std::vector<std::string>& lines, const std::string& line)
{
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// Enter on the confirmation while the foreground moves to another window just before or just after
// the key: either way the program takes exactly one Enter.
class ForegroundMoves : public SelftestApp, public ::testing::WithParamInterface<bool> {};

TEST_P(ForegroundMoves, OneEnterActsOnce)
{
    const bool afterSend = GetParam();
    HWND main = StartMain(L"confirm");
    ASSERT_NE(main, nullptr);
    HWND confirm = WaitForConfirm(main);
    ASSERT_NE(confirm, nullptr) << LogText();
    Thief thief;
    int attempts = 0;
    std::optional<WPARAM> stolen;
    SetInputObserver([&](int attempt, bool sent) {
        attempts = attempt;
        if (attempt == 1 && sent == afterSend)
            thief.Steal();
        // Taken at once, before the driver brings the confirmation back to the front: Wine 10
        // drops the keys still queued for a thread whose window loses the foreground.
        if (attempt == 1 && sent && !afterSend)
            stolen = thief.TakeKeysUntilReleased(VK_RETURN);
    });
    try {
        PressKey(confirm, VK_RETURN);
    } catch (...) {
        SetInputObserver({});
        throw;
    }
    SetInputObserver({});
    EXPECT_EQ(ExitCodeAfterExit(), 101u) << LogText();
    EXPECT_EQ(CountLogged(LogLines(), "confirm command 1"), 1) << LogText();
    if (!afterSend) {
        EXPECT_EQ(attempts, 2) << "the key went to the other window and was sent again";
        EXPECT_EQ(stolen, std::optional<WPARAM>{VK_RETURN})
            << "the first Enter reached the other window";
    }
}

INSTANTIATE_TEST_SUITE_P(Input, ForegroundMoves, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "AfterTheKey" : "BeforeTheKey");
                         });

// A key as a person presses it goes where the keyboard is, however the test would like it to go; a
// click brings the window under the pointer to the front, and then the key reaches that window.
TEST_F(SelftestApp, KeyAndClickGoWhereTheKeyboardAndThePointerAre)
{
    HWND main = StartMain();
    ASSERT_NE(main, nullptr);
    std::string why;
    ASSERT_TRUE(WaitForKeyboard(main, kWindowTimeoutMs, &why)) << why;

    Thief thief;
    thief.Steal();
    // The thief stays in front: a short look is enough to see that the main dialog has no keyboard.
    EXPECT_FALSE(WaitForKeyboard(main, 200, &why));
    EXPECT_EQ(why, "the window is not in front: the foreground is a " +
                       Utf8(ClassName(thief.Hwnd())) + " window of process id " +
                       std::to_string(GetCurrentProcessId()));
    SendKey(VK_ESCAPE);
    const std::optional<WPARAM> key = thief.TakeKeysUntilReleased(VK_ESCAPE);
    ASSERT_TRUE(key.has_value()) << "the key did not reach the window in front";
    EXPECT_EQ(*key, static_cast<WPARAM>(VK_ESCAPE));
    ASSERT_TRUE(WaitForQueueDrained(main));
    EXPECT_FALSE(m_app.ExitCode().has_value()) << LogText();
    EXPECT_FALSE(Logged("main command 2")) << LogText();

    const POINT status = CentreOf(Child(main, IDC_SELFTEST_STATUS));
    ASSERT_EQ(GetAncestor(WindowFromPoint(status), GA_ROOT), main);
    SendClick(status);
    ASSERT_TRUE(WaitForKeyboard(main, kWindowTimeoutMs, &why)) << why;
    SendKey(VK_ESCAPE);
    EXPECT_EQ(ExitCodeAfterExit(), 2u) << LogText();
}

// The program started through an interpreter that ends at once: the family still knows it, input
// waits until the interpreter and its console host are gone, and the family ends with the program.
TEST_F(SelftestApp, FamilyFollowsAProgramStartedThroughTheInterpreter)
{
    wchar_t system[MAX_PATH] = {};
    ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
    Process shell =
        Process::Start(std::wstring(system) + L"\\cmd.exe",
                       L"/c start \"\" selftest_app.exe \"" + m_logPath + L"\"", ExeDir());
    ProcessFamily family(shell);
    const auto start = Clock::now();
    DWORD appId = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (const ProcessInfo& p : family.Running()) {
                if (_wcsicmp(p.exeName.c_str(), L"selftest_app.exe") == 0)
                    appId = p.id;
            }
            return appId != 0;
        },
        kWindowTimeoutMs))
        << ProcessListing(family.Running()) << "of all:\n"
        << ProcessListing(ListProcesses());
    std::printf(
        "[ timing ] interpreter start -> program in the family: %lld ms\n",
        static_cast<long long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count()));
    HWND main =
        WaitForWindow(appId, WindowMatch{L"#32770", L"Selftest Main", true}, kWindowTimeoutMs);
    ASSERT_NE(main, nullptr);
    PressKey(main, VK_ESCAPE);
    EXPECT_TRUE(ConsoleProcesses().empty());
    EXPECT_TRUE(family.WaitUntilEnded(kExitTimeoutMs));
    EXPECT_TRUE(Logged("main command 2")) << LogText();
}

TEST_F(SelftestApp, QueueDrainedMeansPostedMessagesWereHandled)
{
    HWND main = StartMain();
    ASSERT_NE(main, nullptr);
    SysCommand(main, IDM_SELFTEST_ABOUT);
    ASSERT_TRUE(WaitForQueueDrained(main));
    EXPECT_TRUE(Logged("about init")) << LogText();
}

// ---- real input on the confirmation dialog (hidden default button), one row per action ----

struct ConfirmCase {
    const char* name;
    void (*act)(HWND confirm);
    DWORD exitCode;
    std::vector<std::string> logged;
    std::vector<std::string> notLogged;
};

void PrintTo(const ConfirmCase& c, std::ostream* os)
{
    *os << c.name;
}

void PressEnter(HWND w)
{
    PressKey(w, VK_RETURN);
}
void PressEscape(HWND w)
{
    PressKey(w, VK_ESCAPE);
}
void PressAltF4(HWND w)
{
    PressKey(w, VK_F4, true);
}
void CloseBox(HWND w)
{
    ClickCloseBox(w);
}
void ClickOk(HWND w)
{
    Click(Child(w, IDC_SELFTEST_OK));
}
// As a person gives it: once the dialog is seen in front, to wherever the keyboard or pointer is.
void WaitForTheKeyboard(HWND w)
{
    std::string why;
    ASSERT_TRUE(WaitForKeyboard(w, kWindowTimeoutMs, &why)) << why;
}
void SendEnter(HWND w)
{
    WaitForTheKeyboard(w);
    SendKey(VK_RETURN);
}
void SendAltF4(HWND w)
{
    // As a person presses it: again while it did nothing, which under Wine it sometimes does.
    PressWhenInFront(w, VK_F4, true, kWindowTimeoutMs);
}
void SendClickOk(HWND w)
{
    WaitForTheKeyboard(w);
    SendClick(CentreOf(Child(w, IDC_SELFTEST_OK)));
}

const ConfirmCase kConfirmCases[] = {
    {"Enter", PressEnter, 101, {"confirm command 1"}, {"confirm command 2"}},
    {"Escape", PressEscape, 102, {"confirm command 2"}, {"confirm close", "confirm command 1"}},
    {"AltF4",
     PressAltF4,
     102,
     {"confirm syscommand F060", "confirm close", "confirm command 2"},
     {}},
    {"CloseBox",
     CloseBox,
     102,
     {"confirm nclbuttondown 20", "confirm syscommand F060", "confirm close", "confirm command 2"},
     {}},
    {"ClickOk", ClickOk, 102, {"confirm command 2"}, {"confirm close"}},
    {"SendEnter", SendEnter, 101, {"confirm command 1"}, {"confirm command 2"}},
    {"SendAltF4",
     SendAltF4,
     102,
     {"confirm syscommand F060", "confirm close", "confirm command 2"},
     {}},
    {"SendClickOk", SendClickOk, 102, {"confirm command 2"}, {"confirm close"}},
};

class ConfirmInput : public SelftestApp, public ::testing::WithParamInterface<ConfirmCase> {};

TEST_P(ConfirmInput, GivesExpectedCommand)
{
    const ConfirmCase& c = GetParam();
    HWND main = StartMain(L"confirm");
    ASSERT_NE(main, nullptr);
    HWND confirm = WaitForConfirm(main);
    ASSERT_NE(confirm, nullptr) << LogText();
    c.act(confirm);
    EXPECT_EQ(ExitCodeAfterExit(), c.exitCode) << LogText();
    for (const std::string& line : c.logged)
        EXPECT_TRUE(Logged(line)) << line << "\n" << LogText();
    for (const std::string& line : c.notLogged)
        EXPECT_FALSE(Logged(line)) << line << "\n" << LogText();
}

INSTANTIATE_TEST_SUITE_P(Actions, ConfirmInput, ::testing::ValuesIn(kConfirmCases),
                         [](const ::testing::TestParamInfo<ConfirmCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
