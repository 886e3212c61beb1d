// "2X2" with its confirmation, "Resume", and the launcher as the tools see them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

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
    return WindowText(Child(check, IDC_STATIC_COUNTDOWN));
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
            ASSERT_TRUE(WaitUntil(
                [&] { return CountdownText(check) == L"Count down 14 Sec, then resume"; }, 3000))
                << Narrow(CountdownText(check));
            // Another timer's ticks on the main dialog change nothing.
            for (int i = 0; i < 5; ++i)
                PostMessageTo(main, WM_TIMER, 2, 0);
            ASSERT_TRUE(WaitForQueueDrained(main));
            EXPECT_EQ(CountdownText(check), L"Count down 14 Sec, then resume");
            Screenshot(check, L"confirmation-countdown");
        }
        switch (c.way) {
        case Way::Enter:
            PressKey(check, VK_RETURN);
            break;
        case Way::OkClick:
            Click(Child(check, IDCANCEL));
            break;
        case Way::Esc:
            PressKey(check, VK_ESCAPE);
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
    PressKey(main, VK_ESCAPE);
    EXPECT_TRUE(app.WaitForExit());
}

TEST(Join, TheCountdownRunsOutAndSeparatesAgain)
{
    ProgramDir dir;
    dir.Write(L"info.ini", kSeparate);
    START_ZENTILE(app, main, dir);
    const auto clicked = std::chrono::steady_clock::now();
    Click(Child(main, IDOK));
    ASSERT_NE(app.WaitForConfirmation(), nullptr);
    const auto runs = dir.WaitForRuns(2, 30000);
    const auto separated = std::chrono::steady_clock::now();
    ASSERT_EQ(runs.size(), 2u);
    const double seconds = std::chrono::duration<double>(separated - clicked).count();
    std::printf("[ measured ] click to separating command: %.2f s\n", seconds);
    EXPECT_GT(seconds, 14.0);
    EXPECT_LT(seconds, 19.0);
    EXPECT_TRUE(app.WaitForExit(5000));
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
        SendMessageTo(w, WM_DISPLAYCHANGE, 24, MAKELPARAM(1920, 1080));
        RECT after{};
        ::GetWindowRect(w, &after);
        EXPECT_EQ(after.right - after.left, before.right - before.left);
        const int cx = (after.left + after.right) / 2, cy = (after.top + after.bottom) / 2;
        EXPECT_NEAR(cx, (work.left + work.right) / 2, 1);
        EXPECT_NEAR(cy, (work.top + work.bottom) / 2, 1);
    }
    // A window that still shows is left alone.
    ::SetWindowPos(check, nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageTo(check, WM_DISPLAYCHANGE, 24, MAKELPARAM(1920, 1080));
    RECT kept{};
    ::GetWindowRect(check, &kept);
    EXPECT_EQ(kept.left, 10);
    PressKey(check, VK_ESCAPE);
    EXPECT_TRUE(app.WaitForExit());
}

TEST(Resume, SeparatesRecordsAndEndsWithoutWaitingForTheTool)
{
    // Blanks and letters beyond ASCII in the program directory's path.
    ProgramDir dir(L"Video Wall \u00c4\u00df \u5899");
    dir.Write(L"info.ini", kCombined);
    START_ZENTILE(app, main, dir, L"", {{L"ZENTILE_DOUBLE_DELAY_MS", L"4000"}});
    Click(Child(main, IDC_RESUME));
    EXPECT_TRUE(app.WaitForExit(3000));
    const auto runs = dir.WaitForRuns(1);
    EXPECT_EQ(dir.Finished(), 0) << "Zentile ended while the tool was still running";
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].name, L"Gridweld.exe");
    EXPECT_EQ(runs[0].args, L"A1_off.txt");
    EXPECT_EQ(runs[0].cwd, dir.Path());
    EXPECT_EQ(dir.Read(L"info.ini"), kCombinedResumed);
    ASSERT_TRUE(WaitUntil([&] { return dir.Finished() == 1; }, 10000));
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
    PressKey(check, VK_RETURN);
    EXPECT_TRUE(app.WaitForExit());
    ASSERT_TRUE(app.WaitForAllEnded());
    EXPECT_EQ(Started(dir.Runs()),
              (std::vector<std::wstring>{L"Gridweld.exe A1.txt", L"Modeswap.exe"}));
    EXPECT_TRUE(elsewhere.Runs().empty());
}
