#include "core/settings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace zentile;

namespace {
// A profile that answers from a map and records the order of the reads.
struct FakeProfile {
    std::map<std::wstring, std::uint32_t> values;
    std::vector<std::wstring> reads;
    ProfileIntReader Reader()
    {
        return [this](std::wstring_view key, int def) -> std::uint32_t {
            reads.emplace_back(key);
            auto it = values.find(std::wstring(key));
            return it == values.end() ? static_cast<std::uint32_t>(def) : it->second;
        };
    }
};
}  // namespace

TEST(StartupSettings, MissingFileGivesTheDefaultsAfterEightReadsInOrder)
{
    FakeProfile p;
    const StartupSettings s = ReadStartupSettings(p.Reader());
    EXPECT_EQ(s.combo, 0);
    EXPECT_EQ(s.count, 4);
    EXPECT_EQ(s.setting, 0);
    EXPECT_EQ(s.setting4K, 0);
    EXPECT_EQ(s.monitors, (std::array<std::int32_t, 4>{0, 1, 2, 3}));
    EXPECT_EQ(p.reads,
              (std::vector<std::wstring>{L"Combo", L"COUNT", L"SETTING", L"4KSETTING", L"Monitor0",
                                         L"Monitor1", L"Monitor2", L"Monitor3"}));
}

TEST(StartupSettings, ComboKeepsOnlyItsLowEightBits)
{
    struct Case {
        std::uint32_t raw;
        std::uint8_t combo;
    };
    for (const Case c :
         {Case{1, 1}, Case{256, 0}, Case{257, 1}, Case{0xFFFFFFFFu, 0xFF}, Case{0x100u * 7, 0}}) {
        SCOPED_TRACE(c.raw);
        FakeProfile p;
        p.values[L"Combo"] = c.raw;
        EXPECT_EQ(ReadStartupSettings(p.Reader()).combo, c.combo);
    }
}

TEST(StartupSettings, NegativeAndHugeValuesAreTakenAsSigned32Bit)
{
    FakeProfile p;
    p.values = {{L"COUNT", 0xFFFFFFFFu},
                {L"Monitor2", 0xFFFFFFF4u},
                {L"Monitor3", 12},
                {L"SETTING", 0x80000000u},
                {L"4KSETTING", 7}};
    const StartupSettings s = ReadStartupSettings(p.Reader());
    EXPECT_EQ(s.count, -1);
    EXPECT_EQ(s.monitors[2], -12);
    EXPECT_EQ(s.monitors[3], 12);
    EXPECT_NE(s.setting, 0);
    EXPECT_EQ(s.setting4K, 7);
}

TEST(StartupSettings, TheRequestAndItsFileComeEachFromTheirOwnKey)
{
    struct Case {
        std::uint32_t setting;
        std::uint32_t setting4K;
    };
    for (const Case c : {Case{1, 0}, Case{0, 1}}) {
        SCOPED_TRACE(testing::Message() << "SETTING=" << c.setting << " 4KSETTING=" << c.setting4K);
        FakeProfile p;
        p.values = {{L"SETTING", c.setting}, {L"4KSETTING", c.setting4K}};
        const StartupSettings s = ReadStartupSettings(p.Reader());
        EXPECT_EQ(s.setting, static_cast<std::int32_t>(c.setting));
        EXPECT_EQ(s.setting4K, static_cast<std::int32_t>(c.setting4K));
    }
}

TEST(SettingsPaths, AreFormedFromTheProgramDirectory)
{
    EXPECT_EQ(SettingsPath(L"C:\\Walls\\Zentile"), L"C:\\Walls\\Zentile\\info.ini");
    EXPECT_EQ(SettingsPath(L"C:\\"), L"C:\\\\info.ini");
    EXPECT_EQ(LayoutFilePath(L"D:\\x y", 0), L"D:\\x y\\A1.txt");
    EXPECT_EQ(LayoutFilePath(L"D:\\x y", 1), L"D:\\x y\\A3.txt");
    EXPECT_EQ(LayoutFilePath(L"D:\\x y", 2), L"D:\\x y\\A3.txt");
    EXPECT_EQ(LayoutFilePath(L"D:\\x y", -5), L"D:\\x y\\A3.txt");
}
