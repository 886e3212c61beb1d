// "2X2" with its confirmation, "Resume", and the launcher as the tools see them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>

#include "harness.h"
#include "ui/resource.h"

using namespace e2e;
using namespace uidriver;

namespace {

const char kSeparate[] = "[Main]\r\nCOUNT=4\r\n";
const char kJoined[] = "[Main]\r\nCOUNT=4\r\nCombo=1\r\n";
const char kCombined[] = "[Main]\r\nCombo=1\r\nCOUNT=4\r\nSETTING=0\r\n[Tools]\r\nCombo=9\r\n";
const char kCombinedResumed[] =
    "[Main]\r\nCombo=0\r\nCOUNT=4\r\nSETTING=0\r\n[Tools]\r\nCombo=9\r\n";

std::wstring CountdownText(HWND check)
{
    return WindowText(Child(check, IDC_STATIC_COUNTDOWN), kStateTimeoutMs);
}

}  // namespace

TEST(Join, EachWayOutOfTheConfirmation)
{
    enum class Way { Enter, OkClick, Esc, CloseBox };
    struct Case {
        Way way;
        std::vector<std::wstring> started;
    };
    const Case cases[] = {
        {Way::Enter, {L"Gridweld.exe A1.txt", L"Modeswap.exe"}},
        {Way::OkClick, {L"Gridweld.exe A1.txt"}},
        {Way::Esc, {L"Gridweld.exe A1.txt"}},
        {Way::CloseBox, {L"Gridweld.exe A1.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.way));
        ProgramDir dir;
        dir.Write(L"info.ini", kSeparate);
        START_ZENTILE(app, main, dir);
        Click(Child(main, IDOK));
        HWND check = app.WaitForConfirmation();
        ASSERT_NE(check, nullptr);

        const WindowState s = ReadWindow(check);
        EXPECT_EQ(s.caption, L"");
        EXPECT_TRUE(s.exStyle & WS_EX_TOPMOST);
        EXPECT_EQ(s.owner, main);
        EXPECT_FALSE(::IsWindowEnabled(main));
        EXPECT_FALSE(s.Child(IDOK)->visible);
        EXPECT_EQ(s.Child(IDCANCEL)->text, L"OK");
        EXPECT_TRUE(s.Child(IDCANCEL)->visible);
        EXPECT_EQ(dir.Read(L"info.ini"), kJoined) << "Combo is written before the confirmation";

        if (c.way == Way::Enter) {
            ASSERT_TRUE(
                WaitUntil([&] { return CountdownText(check) == L"Count down 14 Sec, then resume"; },
                          kStateTimeoutMs))
                << Narrow(CountdownText(check));
            // Another timer's ticks on the main dialog change nothing.
            for (int i = 0; i < 5; ++i)
                PostMessageTo(main, WM_TIMER, 2, 0);
            ASSERT_TRUE(WaitForQueueDrained(main, kStateTimeoutMs));
            EXPECT_EQ(CountdownText(check), L"Count down 14 Sec, then resume");
            Screenshot(check, L"confirmation-countdown");
        }
        // A person answers once the picture has changed: the joining tool has run.
        ASSERT_EQ(dir.WaitForRuns(1).size(), 1u);
        switch (c.way) {
        case Way::Enter:
            PressWhenInFront(check, VK_RETURN);
            break;
        case Way::OkClick:
            Click(Child(check, IDCANCEL));
            break;
        case Way::Esc:
            PressWhenInFront(check, VK_ESCAPE);
            break;
        case Way::CloseBox:
            ClickCloseBox(check);
            break;
        }
        EXPECT_TRUE(app.WaitForExit());
        // Nothing else may follow: once every process it started has ended, the log is final.
        ASSERT_TRUE(app.WaitForAllEnded());
        EXPECT_EQ(Started(dir.Runs()), c.started);
        EXPECT_EQ(dir.Read(L"info.ini"), kJoined);
    }
}

TEST(Join, TheNextStartAfterKeepingTheJoinShowsResume)
{
    ProgramDir dir;
    dir.Write(L"info.ini", kJoined);
    START_ZENTILE(app, main, dir);
    const WindowState s = ReadWindow(main);
    EXPECT_FALSE(s.Child(IDOK)->visible);
    EXPECT_TRUE(s.Child(IDC_RESUME)->visible);
    Screenshot(main, L"main-dialog-combined");
    PressWhenInFront(main, VK_ESCAPE);
    EXPECT_TRUE(app.WaitForExit());
}

// The countdown as a person reading the box can rely on it: every text the line shows reads
// fewer whole seconds than the one before, from at most 14 down to 1, and the separating
// command starts only after the 1. A look that a busy machine delays may miss a step in
// between; the box never counts up or skips back. How long it took is a figure, not a check.
TEST(Join, TheCountdownRunsOutAndSeparatesAgain)
{
    using Clock = std::chrono::steady_clock;
    ProgramDir dir;
    dir.Write(L"info.ini", kSeparate);
    START_ZENTILE(app, main, dir);
    const auto clicked = Clock::now();
    Click(Child(main, IDOK));
    HWND check = app.WaitForConfirmation();
    ASSERT_NE(check, nullptr);

    // Every text the line shows, in order, with when it was first seen and whether the
    // separating command had started while it showed, until the confirmation ends; the
    // template's 15 may be gone before the first look, and the 0 of the last tick is seen only
    // if a look falls between setting it and hiding the confirmation.
    struct Look {
        std::wstring text;
        Clock::time_point when;
        bool separated;
    };
    const auto separatingStarted = [&] {
        const auto runs = dir.Runs();
        return std::any_of(runs.begin(), runs.end(),
                           [](const ToolRun& r) { return r.args == L"A1_off.txt"; });
    };
    std::vector<Look> seen;
    ASSERT_TRUE(WaitUntil(
        [&] {
            HWND line = ::GetDlgItem(check, IDC_STATIC_COUNTDOWN);
            if (line == nullptr || !::IsWindowVisible(check))
                return true;
            // The log is read before the line: a text read after the separating command was
            // logged still showed once it had started.
            const bool separated = separatingStarted();
            const std::wstring text = WindowText(line, kStateTimeoutMs);
            if (text.empty())
                return false;
            if (seen.empty() || seen.back().text != text)
                seen.push_back({text, Clock::now(), false});
            seen.back().separated = seen.back().separated || separated;
            return false;
        },
        kStateTimeoutMs, 10));
    if (!seen.empty() && seen.front().text == L"Count down 15 Sec, then resume")
        seen.erase(seen.begin());
    if (!seen.empty() && seen.back().text == L"Count down 0 Sec, then resume")
        seen.pop_back();

    ASSERT_FALSE(seen.empty()) << "no step of the countdown was seen";
    int previous = 15;
    for (const Look& look : seen) {
        SCOPED_TRACE(Narrow(look.text));
        int seconds = -1;
        ASSERT_EQ(std::swscanf(look.text.c_str(), L"Count down %d Sec, then resume", &seconds), 1);
        EXPECT_EQ(look.text, L"Count down " + std::to_wstring(seconds) + L" Sec, then resume");
        EXPECT_LT(seconds, previous) << "the count must fall at every step";
        EXPECT_GE(seconds, 1);
        EXPECT_FALSE(look.separated) << "the separating command started while the count ran";
        previous = seconds;
    }
    EXPECT_EQ(seen.back().text, L"Count down 1 Sec, then resume");

    const auto runs = dir.WaitForRuns(2);
    const auto separated = Clock::now();
    ASSERT_EQ(runs.size(), 2u);
    std::printf("[ measured ] click to separating command: %.2f s\n",
                std::chrono::duration<double>(separated - clicked).count());
    if (seen.size() >= 2) {
        double shortest = 1e9, longest = 0;
        for (std::size_t i = 1; i < seen.size(); ++i) {
            const double step =
                std::chrono::duration<double>(seen[i].when - seen[i - 1].when).count();
            shortest = std::min(shortest, step);
            longest = std::max(longest, step);
        }
        std::printf("[ measured ] countdown: %zu of 14 steps seen, %.2f to %.2f s apart\n",
                    seen.size(), shortest, longest);
    }
    EXPECT_TRUE(app.WaitForExit());
    ASSERT_TRUE(app.WaitForAllEnded());
    EXPECT_EQ(Started(dir.Runs()),
              (std::vector<std::wstring>{L"Gridweld.exe A1.txt", L"Gridweld.exe A1_off.txt"}));
    EXPECT_EQ(dir.Read(L"info.ini"), "[Main]\r\nCOUNT=4\r\nCombo=0\r\n");
}

TEST(Join, AConfirmationPushedOffEveryMonitorComesBack)
{
    ProgramDir dir;
    START_ZENTILE(app, main, dir);
    Click(Child(main, IDOK));
    HWND check = app.WaitForConfirmation();
    ASSERT_NE(check, nullptr);
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    for (HWND w : {check, main}) {
        RECT before{};
        ::GetWindowRect(w, &before);
        ::SetWindowPos(w, nullptr, -9000, -9000, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageTo(w, WM_DISPLAYCHANGE, 24, MAKELPARAM(1920, 1080), kStateTimeoutMs);
        RECT after{};
        ::GetWindowRect(w, &after);
        EXPECT_EQ(after.right - after.left, before.right - before.left);
        const int cx = (after.left + after.right) / 2, cy = (after.top + after.bottom) / 2;
        EXPECT_NEAR(cx, (work.left + work.right) / 2, 1);
        EXPECT_NEAR(cy, (work.top + work.bottom) / 2, 1);
    }
    // A window that still shows is left alone.
    ::SetWindowPos(check, nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageTo(check, WM_DISPLAYCHANGE, 24, MAKELPARAM(1920, 1080), kStateTimeoutMs);
    RECT kept{};
    ::GetWindowRect(check, &kept);
    EXPECT_EQ(kept.left, 10);
    // Under Wine, a window pushed off every monitor can lose the keyboard to the desktop on
    // the way, and the confirmation leaves it there as it does after a click on the desktop:
    // a person clicks the box that came back, then presses Esc.
    const POINT message = CentreOf(Child(check, IDC_STATIC_MESSAGE));
    ASSERT_EQ(::GetAncestor(::WindowFromPoint(message), GA_ROOT), check);
    SendClick(message);
    PressWhenInFront(check, VK_ESCAPE);
    EXPECT_TRUE(app.WaitForExit());
}

TEST(Resume, SeparatesRecordsAndEndsWithoutWaitingForTheTool)
{
    // Blanks and letters beyond ASCII in the program directory's path.
    ProgramDir dir(L"Video Wall \u00c4\u00df \u5899");
    dir.Write(L"info.ini", kCombined);
    // The tool runs until the test releases it, so Zentile can only end while it still runs.
    START_ZENTILE(app, main, dir, L"", dir.HeldTools());
    Click(Child(main, IDC_RESUME));
    EXPECT_TRUE(app.WaitForExit());
    const auto runs = dir.WaitForRuns(1);
    EXPECT_EQ(dir.Finished(), 0) << "the tool ended before it was released";
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].name, L"Gridweld.exe");
    EXPECT_EQ(runs[0].args, L"A1_off.txt");
    EXPECT_EQ(runs[0].cwd, dir.Path());
    EXPECT_EQ(dir.Read(L"info.ini"), kCombinedResumed);
    dir.ReleaseTools();
    ASSERT_TRUE(app.WaitForAllEnded());
    EXPECT_EQ(dir.Finished(), 1);
    EXPECT_EQ(dir.Runs().size(), 1u);
}

TEST(Launcher, ACmdExeInTheProgramOrCurrentDirectoryIsNeverRun)
{
    ProgramDir dir;
    ProgramDir elsewhere(L"current dir");
    const std::wstring fakeCmd = EnvPath("ZENTILE_DOUBLES") + L"\\cmd.exe";
    dir.CopyIn(fakeCmd, L"cmd.exe");
    elsewhere.CopyIn(fakeCmd, L"cmd.exe");
    dir.Write(L"info.ini", kSeparate);
    START_ZENTILE(app, main, dir, Zentile::StartIn{elsewhere.Path()});
    Click(Child(main, IDOK));
    HWND check = app.WaitForConfirmation();
    ASSERT_NE(check, nullptr);
    ASSERT_EQ(dir.WaitForRuns(1).size(), 1u);
    PressWhenInFront(check, VK_RETURN);
    EXPECT_TRUE(app.WaitForExit());
    ASSERT_TRUE(app.WaitForAllEnded());
    EXPECT_EQ(Started(dir.Runs()),
              (std::vector<std::wstring>{L"Gridweld.exe A1.txt", L"Modeswap.exe"}));
    EXPECT_TRUE(elsewhere.Runs().empty());
}
