#include "core/decimal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using zentile::DecimalText;

TEST(DecimalText, WritesEveryMagnitudeAndSign)
{
    struct Case {
        std::int64_t value;
        const wchar_t* text;
    };
    const Case cases[] = {
        {0, L"0"},
        {7, L"7"},
        {10, L"10"},
        {15, L"15"},
        {-1, L"-1"},
        {-10, L"-10"},
        {std::numeric_limits<std::int32_t>::min(), L"-2147483648"},
        {std::numeric_limits<std::uint32_t>::max(), L"4294967295"},
        {std::numeric_limits<std::int64_t>::max(), L"9223372036854775807"},
        {std::numeric_limits<std::int64_t>::min(), L"-9223372036854775808"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(DecimalText(c.value), c.text);
        // The same text as the standard library's, for every value a caller hands in.
        EXPECT_EQ(DecimalText(c.value), std::to_wstring(c.value));
    }
}
