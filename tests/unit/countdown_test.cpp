#include "core/countdown.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zentile;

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
