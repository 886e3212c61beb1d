#include "core/countdown.h"
#include "core/path.h"
#include "core/placement.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zentile;

TEST(ProgramDirectory, RemovesTheLastComponentLikeTheShell)
{
    struct Case {
        std::wstring_view path;
        std::wstring_view dir;
    };
    const Case cases[] = {
        {L"C:\\Zentile.exe", L"C:\\"},
        {L"C:\\Walls\\Zentile.exe", L"C:\\Walls"},
        {L"C:\\Program Files\\Video Wall\\Zentile.exe", L"C:\\Program Files\\Video Wall"},
        {L"Z:\\tmp\\a b\\c\\d\\Zentile.exe", L"Z:\\tmp\\a b\\c\\d"},
        {L"C:\\", L"C:\\"},
        {L"C:", L"C:"},
        {L"Zentile.exe", L""},
        {L"\\Zentile.exe", L"\\"},
        {L"\\\\server\\share\\Zentile.exe", L"\\\\server\\share"},
        {L"C:\\W\u00e4nde\\\u5899\\Zentile.exe", L"C:\\W\u00e4nde\\\u5899"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.path).c_str());
        EXPECT_EQ(RemoveFileSpec(c.path), c.dir);
    }
}

TEST(ProgramDirectory, LongPathsAreKeptWhole)
{
    std::wstring dir = L"C:";
    while (dir.size() < 600)
        dir += L"\\very long folder name";
    EXPECT_EQ(RemoveFileSpec(dir + L"\\Zentile.exe"), dir);
}

TEST(Countdown, TicksFromFifteenToZero)
{
    EXPECT_EQ(CountdownText(15), L"Count down 15 Sec, then resume");
    std::int32_t left = kCountdownStart;
    std::vector<std::wstring> texts;
    int ticks = 0;
    for (;;) {
        const CountdownStep step = NextCountdownStep(left);
        ++ticks;
        left = step.secondsLeft;
        texts.push_back(step.text);
        if (step.expired)
            break;
        ASSERT_LT(ticks, 15);
    }
    EXPECT_EQ(ticks, 15);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(texts.front(), L"Count down 14 Sec, then resume");
    EXPECT_EQ(texts[13], L"Count down 1 Sec, then resume");
    EXPECT_EQ(texts.back(), L"Count down 0 Sec, then resume");
}

TEST(Countdown, OnlyExactlyZeroEnds)
{
    EXPECT_FALSE(NextCountdownStep(0).expired);
    EXPECT_EQ(NextCountdownStep(0).text, L"Count down -1 Sec, then resume");
    EXPECT_FALSE(NextCountdownStep(static_cast<std::int32_t>(0x80000000u)).expired);
}

TEST(MinimisedIcon, IsCentredRoundingUp)
{
    EXPECT_EQ(MinimisedIconPosition(36, 36, 32, 32), (Point{2, 2}));
    EXPECT_EQ(MinimisedIconPosition(0, 0, 32, 32), (Point{-15, -15}));
    EXPECT_EQ(MinimisedIconPosition(37, 35, 32, 32), (Point{3, 2}));
    EXPECT_EQ(MinimisedIconPosition(32, 32, 32, 32), (Point{0, 0}));
}

TEST(BringBackIntoView, OnlyAWindowOffEveryMonitorMoves)
{
    const std::vector<Rect> monitors{{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}};
    const Rect work{0, 0, 1920, 1040};
    EXPECT_FALSE(BringBackIntoView({100, 100, 500, 300}, monitors, work));
    EXPECT_FALSE(BringBackIntoView({3800, 1000, 4200, 1200}, monitors, work));
    const auto moved = BringBackIntoView({5000, 3000, 5400, 3200}, monitors, work);
    ASSERT_TRUE(moved);
    EXPECT_EQ(*moved, (Rect{760, 420, 1160, 620}));
    // Touching an edge is not showing.
    EXPECT_TRUE(BringBackIntoView({3840, 0, 4000, 100}, monitors, work));
    EXPECT_TRUE(BringBackIntoView({100, 1080, 500, 1280}, monitors, work));
    EXPECT_TRUE(BringBackIntoView({-400, -300, 0, 0}, monitors, work));
    // A window larger than the work area comes back with its top-left corner
    // reachable, as on its first show.
    EXPECT_EQ(BringBackIntoView({5000, 3000, 7500, 4200}, monitors, work),
              (Rect{0, 0, 2500, 1200}));
}
