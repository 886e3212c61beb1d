// The resolution class at the real screen width of this run's display, and
// the commands that the class and the monitor count pick.
#include <gtest/gtest.h>

#include <cstdlib>

#include "harness.h"
#include "ui/resource.h"

using namespace e2e;
using namespace uidriver;

namespace {

int ScreenWidth()
{
    const char* env = std::getenv("ZENTILE_SCREEN_WIDTH");
    return env ? std::atoi(env) : 0;
}

}  // namespace

TEST(ResolutionClass, BoxAndButtonFollowTheWidthAndTheRecordedState)
{
    const int width = ScreenWidth();
    ASSERT_GT(width, 0);
    struct Case {
        const char* combo;  // nullptr: no Combo key
        bool combined;
    };
    for (const Case c : {Case{nullptr, false}, Case{"0", false}, Case{"1", true},
                         Case{"256", false}, Case{"257", true}}) {
        SCOPED_TRACE(c.combo ? c.combo : "missing");
        ProgramDir dir;
        const std::string ini = std::string("[Main]\r\nCOUNT=4\r\n") +
                                (c.combo ? std::string("Combo=") + c.combo + "\r\n" : "");
        dir.Write(L"info.ini", ini);
        START_ZENTILE(app, main, dir);
        ASSERT_EQ(::GetSystemMetrics(SM_CXSCREEN), width);
        const bool fourK = width > (c.combined ? 3841 : 1920);
        const WindowState s = ReadWindow(main);
        EXPECT_EQ(s.Child(IDC_CHECK_4K)->check, fourK ? BST_CHECKED : BST_UNCHECKED);
        EXPECT_EQ(s.Child(IDC_CHECK_FHD)->check, fourK ? BST_UNCHECKED : BST_CHECKED);
        EXPECT_FALSE(s.Child(IDC_CHECK_4K)->visible);
        EXPECT_FALSE(s.Child(IDC_CHECK_FHD)->visible);
        EXPECT_FALSE(s.Child(IDCANCEL)->visible);
        EXPECT_EQ(s.Child(IDOK)->visible, !c.combined);
        EXPECT_EQ(s.Child(IDC_RESUME)->visible, c.combined);

        if (c.combined) {
            // "Resume" separates with the class's file and changes nothing else.
            Click(Child(main, IDC_RESUME));
            EXPECT_TRUE(app.WaitForExit());
            ASSERT_TRUE(app.WaitForAllEnded());
            const auto runs = dir.Runs();
            ASSERT_EQ(runs.size(), 1u);
            EXPECT_EQ(runs[0].args, fourK ? L"A3_off.txt" : L"A1_off.txt");
            EXPECT_EQ(runs[0].cwd, dir.Path());
            std::string expected = ini;
            expected.replace(expected.find(std::string("Combo=") + c.combo),
                             6 + std::string(c.combo).size(), "Combo=0");
            EXPECT_EQ(dir.Read(L"info.ini"), expected);
        } else {
            PressWhenInFront(main, VK_ESCAPE);
            EXPECT_TRUE(app.WaitForExit());
            EXPECT_EQ(dir.Read(L"info.ini"), ini);
        }
    }
}

TEST(ResolutionClass, JoinPicksTheLayoutByCountAndClass)
{
    const bool fourK = ScreenWidth() > 1920;
    struct Case {
        const char* count;  // nullptr: no COUNT key
        const wchar_t* fhd;
        const wchar_t* uhd;
    };
    for (const Case c : {Case{nullptr, L"A1.txt", L"A3.txt"}, Case{"1", L"A1.txt", L"A3.txt"},
                         Case{"2", L"A1_2.txt", L"A3_2.txt"}, Case{"3", L"A1.txt", L"A3.txt"},
                         Case{"0", L"A1.txt", L"A3.txt"}, Case{"-1", L"A1.txt", L"A3.txt"}}) {
        SCOPED_TRACE(c.count ? c.count : "missing");
        ProgramDir dir;
        dir.Write(L"info.ini", std::string("[Main]\r\n") +
                                   (c.count ? std::string("COUNT=") + c.count + "\r\n" : ""));
        START_ZENTILE(app, main, dir);
        Click(Child(main, IDOK));
        HWND check = app.WaitForConfirmation();
        ASSERT_NE(check, nullptr);
        const auto runs = dir.WaitForRuns(1);
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].name, L"Gridweld.exe");
        EXPECT_EQ(runs[0].args, fourK ? c.uhd : c.fhd);
        // The tool's console window leaves the confirmation in front, with the keyboard.
        PressWhenInFront(check, VK_ESCAPE);
        EXPECT_TRUE(app.WaitForExit());
    }
}
