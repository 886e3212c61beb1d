// Enter on the confirmation as a person presses it while the tools' console windows come
// and go: the key goes where the keyboard is, and no window is brought to the front that the
// person did not click.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <optional>
#include <thread>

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

// The main dialog in the middle of the screen, where the confirmation shows over it: where they
// start, at the upper left, they cover the console window, which opens there too.
void ToTheMiddle(HWND main)
{
    RECT r{};
    ASSERT_TRUE(::GetWindowRect(main, &r));
    const int x = (::GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2;
    const int y = (::GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2;
    ASSERT_TRUE(
        ::SetWindowPos(main, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
    ASSERT_TRUE(WaitUntil([&] { return ::GetWindowRect(main, &r) && r.left == x && r.top == y; },
                          kStateTimeoutMs));
}

// A Zentile whose "2X2" was clicked with the tools held: the confirmation and the joining tool's
// console window show, and the joining tool has run (a person answers once the picture has
// changed).
struct Confirming {
    ProgramDir dir;
    std::optional<Zentile> app;
    HWND check = nullptr;
    HWND console = nullptr;
};

// Makes `c` so: with `toolTakesForeground`, the held tool brings a window to the front when asked.
// `press` presses "2X2" once the main dialog is in the middle (a click unless it is given).
void Confirm(Confirming& c, bool toolTakesForeground = false,
             const std::function<void(HWND main)>& press = {})
{
    c.dir.Write(L"info.ini", kSeparate);
    c.app.emplace(c.dir, L"",
                  toolTakesForeground ? c.dir.HeldToolsTakingForeground() : c.dir.HeldTools());
    const HWND main = c.app->Main();
    ASSERT_NE(main, nullptr);
    ASSERT_NO_FATAL_FAILURE(ToTheMiddle(main));
    const auto pressed = std::chrono::steady_clock::now();
    if (press)
        press(main);
    else
        Click(Child(main, IDOK));
    c.check = c.app->WaitForConfirmation();
    c.console = c.app->WaitForConsoleWindow();
    ASSERT_NE(c.check, nullptr);
    ASSERT_NE(c.console, nullptr);
    std::printf("[ measured ] \"2X2\" to the console window shown: %.2f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - pressed).count());
    ASSERT_EQ(c.dir.WaitForRuns(1).size(), 1u);
}

// A hand on the mouse: it moves the pointer a few pixels back and forth around `around` every
// 25 ms, never pressing a button, until it is let go.
class Hand {
public:
    explicit Hand(POINT around)
        : m_thread([this, around] {
              for (int i = 0; !m_stop; ++i) {
                  INPUT in{};
                  in.type = INPUT_MOUSE;
                  const int dx = (i % 4) * 2 - 3;
                  in.mi.dx = MulDiv(around.x + dx, 65535, ::GetSystemMetrics(SM_CXSCREEN) - 1);
                  in.mi.dy = MulDiv(around.y - dx, 65535, ::GetSystemMetrics(SM_CYSCREEN) - 1);
                  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
                  if (::SendInput(1, &in, sizeof in) == 1)
                      ++m_moves;
                  std::this_thread::sleep_for(std::chrono::milliseconds(25));
              }
          })
    {
    }
    ~Hand()
    {
        m_stop = true;
        m_thread.join();
    }
    Hand(const Hand&) = delete;
    Hand& operator=(const Hand&) = delete;

    // Once it has moved the pointer this often.
    bool WaitForMoves(int count) const
    {
        return WaitUntil([&] { return m_moves >= count; }, kStateTimeoutMs);
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_moves{0};
    std::thread m_thread;
};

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

// Enter, pressed once the box has the keyboard, starts Modeswap.exe while the joining tool still
// runs; the tools are then let finish, and the join is confirmed. Under Wine a window that came
// to the front by itself can take it once more, from the X server's focus, just after the box
// took it back, and an Enter in that moment goes to that window, which the box then takes the
// keyboard back from again: a person who sees the box still counting presses Enter again.
void EnterConfirms(const Confirming& box)
{
    for (int press = 1;; ++press) {
        PressWhenInFront(box.check, VK_RETURN);
        if (TookEffect(box.check, {}, kStateTimeoutMs))
            break;
        ASSERT_LT(press, 3) << "Enter never reached the box";
        std::printf("[ measured ] Enter went to another window and was pressed again\n");
    }
    ASSERT_EQ(box.dir.WaitForRuns(2).size(), 2u);
    box.dir.ReleaseTools();
    ExpectConfirmed(*box.app, box.dir);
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
        Confirming box;
        ASSERT_NO_FATAL_FAILURE(Confirm(box));
        if (c.userReadsTheConsole) {
            // The console keeps the keyboard while it is open; when it closes, no window has
            // the foreground until the confirmation takes it.
            SendClick(UncoveredPoint(box.console));
            ASSERT_TRUE(InFront(box.console));
        }
        box.dir.ReleaseTools();
        // A moment after the console closed: the tool has ended, and its interpreter and
        // console host with it.
        ASSERT_TRUE(box.app->WaitForToolsEnded());
        PressWhenInFront(box.check, VK_RETURN);
        ExpectConfirmed(*box.app, box.dir);
    }
}

TEST(ConfirmationKeyboard, EnterWhileTheToolStillRunsWithItsConsoleOpenConfirms)
{
    Confirming box;
    ASSERT_NO_FATAL_FAILURE(Confirm(box));
    std::string why;
    ASSERT_TRUE(WaitForKeyboard(box.check, kStateTimeoutMs, &why)) << why;
    EXPECT_TRUE(::IsWindowVisible(box.console));
    // Topmost, the confirmation stays above the console in the window order. (On a display
    // without a window manager Wine draws a window that shows later over it all the same.)
    EXPECT_TRUE(Above(box.check, box.console));
    Screenshot(::GetDesktopWindow(), L"confirmation-over-console");

    PressWhenInFront(box.check, VK_RETURN);
    // Modeswap.exe starts while the joining tool still runs in its console.
    ASSERT_EQ(box.dir.WaitForRuns(2).size(), 2u);
    EXPECT_EQ(box.dir.Finished(), 0);
    EXPECT_TRUE(::IsWindowVisible(box.console));
    box.dir.ReleaseTools();
    ExpectConfirmed(*box.app, box.dir);
}

// A console host that ignores the show command, or the tool with a window of its own, brings that
// window to the front by itself while the box counts and the user's hand moves the mouse, over
// the box or over the empty desktop, pressing nothing: the box takes the keyboard back, and Enter
// pressed where the keyboard is confirms.
TEST(ConfirmationKeyboard, AWindowThatCameToTheFrontByItselfWhileTheMouseMovesGivesTheKeyboardBack)
{
    struct Case {
        const char* what;
        bool toolWindow;
        bool overTheBox;
    };
    for (const Case c : {Case{"the console, the pointer over the box", false, true},
                         Case{"the console, the pointer over the desktop", false, false},
                         Case{"the tool's window, the pointer over the box", true, true},
                         Case{"the tool's window, the pointer over the desktop", true, false}}) {
        SCOPED_TRACE(c.what);
        Confirming box;
        ASSERT_NO_FATAL_FAILURE(Confirm(box, true));
        std::string why;
        ASSERT_TRUE(WaitForKeyboard(box.check, kStateTimeoutMs, &why)) << why;

        // The hand moves over the box's message, or over the lower right corner of the screen,
        // where no window is; the window that comes to the front does so at the upper left.
        RECT work{};
        ASSERT_TRUE(::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
        const POINT where = c.overTheBox ? CentreOf(Child(box.check, IDC_STATIC_MESSAGE))
                                         : POINT{work.right - 100, work.bottom - 100};
        // (Wine finds no window at all over the bare desktop.)
        const HWND under = ::WindowFromPoint(where);
        if (!c.overTheBox) {
            ASSERT_TRUE(under == nullptr || under == ::GetDesktopWindow())
                << Narrow(ClassName(under));
        }
        Hand hand(where);
        ASSERT_TRUE(hand.WaitForMoves(4));

        box.dir.AskToolToTakeForeground(c.toolWindow);
        // The foreground is read every millisecond: the window has it only for a moment, and on
        // a busy machine neither this test nor the tool may look while it does. The tool logs
        // the tick count at which it saw its console in front, or at which its own window was
        // activated, which shows that window had the foreground however briefly.
        const auto takenAt = [&]() -> std::optional<DWORD> {
            const std::optional<std::wstring> taken = box.dir.ForegroundTaken();
            const DWORD tick =
                taken ? static_cast<DWORD>(std::wcstoul(taken->c_str(), nullptr, 10)) : 0;
            return tick != 0 ? std::optional<DWORD>(tick) : std::nullopt;
        };
        std::optional<DWORD> seenAt;
        std::wstring taker;  // the class of the window seen in front
        DWORD backAt = 0;
        ASSERT_TRUE(WaitUntil(
            [&] {
                const HWND front = ::GetForegroundWindow();
                if (!seenAt && front != nullptr && front != box.check) {
                    seenAt = ::GetTickCount();
                    taker = ClassName(front);
                }
                if (front != box.check || !(seenAt || takenAt()))
                    return false;
                backAt = ::GetTickCount();
                return true;
            },
            kStateTimeoutMs, 1))
            << "the tool logged " << Narrow(box.dir.ForegroundTaken().value_or(L"nothing"))
            << ", another window was seen in front: " << Narrow(taker)
            << ", in front now: " << Narrow(ClassName(::GetForegroundWindow()));
        const DWORD from = takenAt() ? *takenAt() : *seenAt;
        std::printf("[ measured ] %s: the window taking the foreground by itself to the "
                    "confirmation having it again: %lu ms\n",
                    c.what, static_cast<unsigned long>(backAt - from));
        if (c.toolWindow && c.overTheBox)
            Screenshot(::GetDesktopWindow(), L"confirmation-took-the-keyboard-back");

        EnterConfirms(box);
    }
}

// The window that the user clicks while the tool works keeps the foreground, though the hand
// moves the mouse on; the confirmation goes on counting, and the README's advice brings the
// keyboard back.
TEST(ConfirmationKeyboard, AWindowTheUserClicksWhileMovingTheMouseKeepsTheForeground)
{
    Confirming box;
    ASSERT_NO_FATAL_FAILURE(Confirm(box));

    // Another program's window, in the work area's lower right corner: away from the
    // confirmation and the main dialog in the middle.
    RECT work{};
    ASSERT_TRUE(::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    OwnWindow other(RECT{work.right - 560, work.bottom - 360, work.right - 60, work.bottom - 60});
    const POINT point = UncoveredPoint(other.Hwnd());
    std::optional<Hand> hand(std::in_place, point);
    ASSERT_TRUE(hand->WaitForMoves(4));
    SendClick(point);
    ASSERT_TRUE(InFront(other.Hwnd()));
    const int clickedAt = SecondsLeft(box.check);
    ASSERT_GT(clickedAt, 3);

    // Three steps of the countdown later, the hand still moving.
    ASSERT_TRUE(WaitUntil([&] { return SecondsLeft(box.check) == clickedAt - 3; }, kStateTimeoutMs))
        << SecondsLeft(box.check);
    EXPECT_EQ(::GetForegroundWindow(), other.Hwnd());
    EXPECT_TRUE(::IsWindowVisible(box.check));
    EXPECT_TRUE(box.app->Running());

    // "Click the countdown box, then press Enter": on its message, away from its button.
    hand.reset();
    const POINT message = CentreOf(Child(box.check, IDC_STATIC_MESSAGE));
    ASSERT_EQ(::GetAncestor(::WindowFromPoint(message), GA_ROOT), box.check);
    SendClick(message);
    EnterConfirms(box);
}

// Enter on the main dialog presses "2X2"; a hand that keeps it down sends its repeats into the
// confirmation as soon as that shows. They confirm nothing: the countdown goes on with the join
// recorded and nothing more started, and a fresh Enter afterwards confirms. The key is held on
// the X server's keyboard, as a person's is.
TEST(ConfirmationKeyboard, EnterHeldSinceTheMainDialogDoesNotConfirm)
{
    Confirming box;
    std::optional<HeldXKey> enter;
    ASSERT_NO_FATAL_FAILURE(Confirm(box, false, [&](HWND main) {
        std::string why;
        ASSERT_TRUE(WaitForKeyboard(main, kStateTimeoutMs, &why)) << why;
        enter.emplace("Return");
    }));
    std::string why;
    ASSERT_TRUE(WaitForKeyboard(box.check, kStateTimeoutMs, &why)) << why;
    // Held on while the box has the keyboard and counts down two steps, longer than a keyboard
    // waits before it repeats a key.
    const int shownAt = SecondsLeft(box.check);
    ASSERT_TRUE(WaitUntil(
        [&] { return !::IsWindowVisible(box.check) || SecondsLeft(box.check) <= shownAt - 2; },
        kStateTimeoutMs));
    ASSERT_TRUE(::IsWindowVisible(box.check)) << "the held key ended the confirmation";
    EXPECT_EQ(::GetForegroundWindow(), box.check);
    enter->Release();

    // Once the box has taken the key's last repeat and its release from its queue.
    ASSERT_TRUE(WaitForQueueDrained(box.check, kStateTimeoutMs));
    EXPECT_TRUE(::IsWindowVisible(box.check));
    EXPECT_TRUE(box.app->Running());
    EXPECT_EQ(Started(box.dir.Runs()), std::vector<std::wstring>{L"Gridweld.exe A1.txt"});
    EXPECT_EQ(box.dir.Read(L"info.ini"), kJoined);

    EnterConfirms(box);
}
