// Enter on the confirmation as a person presses it while the tools' console windows come
// and go: the key goes where the keyboard is, and no window is brought to the front that the
// person did not click.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <optional>

#include "core/foreground.h"
#include "harness.h"
#include "ui/resource.h"

using namespace e2e;
using namespace uidriver;

namespace {

const char kSeparate[] = "[Main]\r\nCOUNT=4\r\n";
const char kJoined[] = "[Main]\r\nCOUNT=4\r\nCombo=1\r\n";

// The seconds that the countdown line shows, or -1 when it shows none.
int SecondsLeft(HWND check)
{
    int seconds = -1;
    const std::wstring text =
        WindowText(::GetDlgItem(check, IDC_STATIC_COUNTDOWN), kStateTimeoutMs);
    if (std::swscanf(text.c_str(), L"Count down %d Sec, then resume", &seconds) != 1)
        return -1;
    return seconds;
}

// Whether `upper` comes before `lower` in the order of the top-level windows, top first.
bool Above(HWND upper, HWND lower)
{
    for (HWND w = ::GetWindow(upper, GW_HWNDNEXT); w != nullptr; w = ::GetWindow(w, GW_HWNDNEXT)) {
        if (w == lower)
            return true;
    }
    return false;
}

bool InFront(HWND window)
{
    return WaitUntil([&] { return ::GetForegroundWindow() == window; }, kStateTimeoutMs);
}

// "2X2", with the tools held, until the confirmation and the joining tool's console window show
// and the joining tool has run.
// The main dialog is moved to the middle of the screen first, and the confirmation shows over
// it: where they start, at the upper left, they cover the console window, which opens there too.
struct Joining {
    HWND check = nullptr;
    HWND console = nullptr;
};
Joining Join(const Zentile& app, HWND main, const ProgramDir& dir)
{
    RECT r{};
    EXPECT_TRUE(::GetWindowRect(main, &r));
    const int x = (::GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2;
    const int y = (::GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2;
    EXPECT_TRUE(
        ::SetWindowPos(main, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
    EXPECT_TRUE(WaitUntil([&] { return ::GetWindowRect(main, &r) && r.left == x && r.top == y; },
                          kStateTimeoutMs));
    const auto clicked = std::chrono::steady_clock::now();
    Click(Child(main, IDOK));
    Joining joining{app.WaitForConfirmation(), app.WaitForConsoleWindow()};
    std::printf("[ measured ] \"2X2\" to the console window shown: %.2f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - clicked).count());
    // A person answers once the picture has changed: the joining tool has run.
    EXPECT_EQ(dir.WaitForRuns(1).size(), 1u);
    return joining;
}

// Enter has confirmed the join: after the joining command Modeswap.exe started, once, and
// nothing else did (the log is final once everything has ended); the join stays recorded.
void ExpectConfirmed(const Zentile& app, const ProgramDir& dir)
{
    EXPECT_TRUE(app.WaitForExit());
    ASSERT_TRUE(app.WaitForAllEnded());
    EXPECT_EQ(Started(dir.Runs()),
              (std::vector<std::wstring>{L"Gridweld.exe A1.txt", L"Modeswap.exe"}));
    EXPECT_EQ(dir.Read(L"info.ini"), kJoined);
}

}  // namespace

TEST(ConfirmationKeyboard, EnterAMomentAfterTheConsoleClosedConfirms)
{
    struct Case {
        const char* what;
        bool userReadsTheConsole;
    };
    for (const Case c : {Case{"the console came and went by itself", false},
                         Case{"the user clicked into the console to read it", true}}) {
        SCOPED_TRACE(c.what);
        ProgramDir dir;
        dir.Write(L"info.ini", kSeparate);
        START_ZENTILE(app, main, dir, L"", dir.HeldTools());
        const Joining joining = Join(app, main, dir);
        ASSERT_NE(joining.check, nullptr);
        ASSERT_NE(joining.console, nullptr);
        if (c.userReadsTheConsole) {
            // The console keeps the keyboard while it is open; when it closes, no window has
            // the foreground until the confirmation takes it.
            SendClick(UncoveredPoint(joining.console));
            ASSERT_TRUE(InFront(joining.console));
        }
        dir.ReleaseTools();
        // A moment after the console closed: the tool has ended, and its interpreter and
        // console host with it.
        ASSERT_TRUE(app.WaitForToolsEnded());
        PressWhenInFront(joining.check, VK_RETURN);
        ExpectConfirmed(app, dir);
    }
}

TEST(ConfirmationKeyboard, EnterWhileTheToolStillRunsWithItsConsoleOpenConfirms)
{
    ProgramDir dir;
    dir.Write(L"info.ini", kSeparate);
    START_ZENTILE(app, main, dir, L"", dir.HeldTools());
    const Joining joining = Join(app, main, dir);
    ASSERT_NE(joining.check, nullptr);
    ASSERT_NE(joining.console, nullptr);
    std::string why;
    ASSERT_TRUE(WaitForKeyboard(joining.check, kStateTimeoutMs, &why)) << why;
    EXPECT_TRUE(::IsWindowVisible(joining.console));
    // Topmost, the confirmation stays above the console in the window order. (On a display
    // without a window manager Wine draws a window that shows later over it all the same.)
    EXPECT_TRUE(Above(joining.check, joining.console));
    Screenshot(::GetDesktopWindow(), L"confirmation-over-console");

    PressWhenInFront(joining.check, VK_RETURN);
    // Modeswap.exe starts while the joining tool still runs in its console.
    ASSERT_EQ(dir.WaitForRuns(2).size(), 2u);
    EXPECT_EQ(dir.Finished(), 0);
    EXPECT_TRUE(::IsWindowVisible(joining.console));
    dir.ReleaseTools();
    ExpectConfirmed(app, dir);
}

// A console host that ignores the show command brings the tool's console window to the front by
// itself while the box counts, with no input: the box takes the keyboard back, and Enter pressed
// where the keyboard is confirms.
TEST(ConfirmationKeyboard, EnterAfterTheConsoleTookTheKeyboardByItselfConfirms)
{
    ProgramDir dir;
    dir.Write(L"info.ini", kSeparate);
    START_ZENTILE(app, main, dir, L"", dir.HeldToolsTakingForeground());
    const Joining joining = Join(app, main, dir);
    ASSERT_NE(joining.check, nullptr);
    ASSERT_NE(joining.console, nullptr);
    std::string why;
    ASSERT_TRUE(WaitForKeyboard(joining.check, kStateTimeoutMs, &why)) << why;

    // Under Wine the pointer events that X sends for a window appearing or moving under a pointer
    // that did not move count as input, as a person's hand on the mouse does. The pointer rests
    // where "2X2" was clicked, in the middle of the screen, off the console window at the upper
    // left, so the console takes the foreground with no input at all.
    POINT pointer{};
    RECT console{};
    ASSERT_TRUE(::GetCursorPos(&pointer));
    ASSERT_TRUE(::GetWindowRect(joining.console, &console));
    ASSERT_FALSE(::PtInRect(&console, pointer));

    // The box takes the last input (the click on "2X2", and the pointer events of the box showing
    // under the pointer) as its own at a check that finds it in front with that input settled.
    // The console takes the keyboard once the box has made such a check: the input has settled
    // with the box in front, and a tick of its check timer that came due after that has been
    // taken from its queue.
    ASSERT_TRUE(WaitUntil(
        [&] {
            LASTINPUTINFO input{sizeof input, 0};
            return ::GetForegroundWindow() == joining.check && ::GetLastInputInfo(&input) &&
                   ::GetTickCount() - input.dwTime >=
                       zentile::kInputSettledMs + zentile::kForegroundCheckMs;
        },
        kStateTimeoutMs));
    ASSERT_TRUE(WaitUntil(
        [&] {
            const std::optional<DWORD> queue = QueueStatus(joining.check);
            return queue && (HIWORD(*queue) & QS_TIMER) == 0;
        },
        kStateTimeoutMs));
    ASSERT_EQ(::GetForegroundWindow(), joining.check);

    dir.AskToolToTakeForeground();
    // The foreground is read every millisecond: the console has it only for a moment.
    bool consoleSeen = false;
    DWORD backAt = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            const HWND front = ::GetForegroundWindow();
            consoleSeen = consoleSeen || front == joining.console;
            if (front != joining.check || !(consoleSeen || dir.ForegroundTaken()))
                return false;
            backAt = ::GetTickCount();
            return true;
        },
        kStateTimeoutMs, 1))
        << "the tool logged " << Narrow(dir.ForegroundTaken().value_or(L"nothing"))
        << ", the console was seen in front: " << consoleSeen
        << ", in front now: " << Narrow(ClassName(::GetForegroundWindow()));
    const std::optional<std::wstring> taken = dir.ForegroundTaken();
    ASSERT_TRUE(taken);
    const DWORD takenAt = static_cast<DWORD>(std::wcstoul(taken->c_str(), nullptr, 10));
    ASSERT_NE(takenAt, 0u) << Narrow(*taken);
    std::printf("[ measured ] the console taking the foreground by itself to the confirmation "
                "having it again: %lu ms\n",
                static_cast<unsigned long>(backAt - takenAt));
    Screenshot(::GetDesktopWindow(), L"confirmation-took-the-keyboard-back");

    PressWhenInFront(joining.check, VK_RETURN);
    ASSERT_EQ(dir.WaitForRuns(2).size(), 2u);
    dir.ReleaseTools();
    ExpectConfirmed(app, dir);
}

// The window that the user clicks while the tool works keeps the foreground; the
// confirmation goes on counting, and the README's advice brings the keyboard back.
TEST(ConfirmationKeyboard, AWindowTheUserClicksKeepsTheForeground)
{
    ProgramDir dir;
    dir.Write(L"info.ini", kSeparate);
    START_ZENTILE(app, main, dir, L"", dir.HeldTools());
    const Joining joining = Join(app, main, dir);
    ASSERT_NE(joining.check, nullptr);
    ASSERT_NE(joining.console, nullptr);

    // Another program's window, in the work area's lower right corner: away from the
    // confirmation and the main dialog at the upper left.
    RECT work{};
    ASSERT_TRUE(::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    OwnWindow other(RECT{work.right - 560, work.bottom - 360, work.right - 60, work.bottom - 60});
    SendClick(UncoveredPoint(other.Hwnd()));
    ASSERT_TRUE(InFront(other.Hwnd()));
    const int clickedAt = SecondsLeft(joining.check);
    ASSERT_GT(clickedAt, 3);

    // Three steps of the countdown later.
    ASSERT_TRUE(
        WaitUntil([&] { return SecondsLeft(joining.check) == clickedAt - 3; }, kStateTimeoutMs))
        << SecondsLeft(joining.check);
    EXPECT_EQ(::GetForegroundWindow(), other.Hwnd());
    EXPECT_TRUE(::IsWindowVisible(joining.check));
    EXPECT_TRUE(app.Running());

    // "Click the countdown box, then press Enter": on its message, away from its button.
    const POINT message = CentreOf(Child(joining.check, IDC_STATIC_MESSAGE));
    ASSERT_EQ(::GetAncestor(::WindowFromPoint(message), GA_ROOT), joining.check);
    SendClick(message);
    PressWhenInFront(joining.check, VK_RETURN);
    ASSERT_EQ(dir.WaitForRuns(2).size(), 2u);
    dir.ReleaseTools();
    ExpectConfirmed(app, dir);
}
