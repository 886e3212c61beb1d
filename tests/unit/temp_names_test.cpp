#include "platform/temp_names.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zentile;

TEST(TemporaryNames, NameCarriesTheCreatorAndIsRecognised)
{
    EXPECT_EQ(TemporaryFileName(0x1A4, 0), L"~zentile-000001A4-00000000.tmp");
    EXPECT_EQ(TemporaryFileName(0xFFFFFFFFu, 0xABCDEF01u), L"~zentile-FFFFFFFF-ABCDEF01.tmp");
    for (std::uint32_t pid : {0u, 0x20u, 0x99999999u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        SCOPED_TRACE(pid);
        EXPECT_EQ(TemporaryFileCreator(TemporaryFileName(pid, 7)), pid);
    }
}

TEST(TemporaryNames, LookAlikesAreNotOurs)
{
    for (const wchar_t* name : {
             L"",
             L"~zentile-",
             L"~zentile-000001A4-00000000.tm",
             L"~zentile-000001A4-00000000.tmp.bak",
             L"x~zentile-000001A4-00000000.tmp",
             L"~ZENTILE-000001A4-00000000.tmp",
             L"~zentile-000001A4-00000000.TMP",
             L"~zentile-000001a4-00000000.tmp",
             L"~zentile-000001A4_00000000.tmp",
             L"~zentile-000001A-400000000.tmp",
             L"~zentile-000001A4-0000000G.tmp",
             L"~zentile-00001A4-00000000.tmp",
             L"~zentile-000001A4-000000000.tmp",
             L"~zentile- 00001A4-00000000.tmp",
             L"~zentil-000001A4-00000000.tmp",
             L"ztl1A2B.tmp",
             L"A1.txt",
         }) {
        SCOPED_TRACE(testing::Message() << std::string(name, name + std::wstring_view(name).size()));
        EXPECT_FALSE(TemporaryFileCreator(name).has_value());
        EXPECT_FALSE(IsRemovableLeftover(name, 0x1A4, [](std::uint32_t) { return false; }));
    }
}

TEST(TemporaryNames, OnlyLeftoversOfThisOrOfEndedProcessesMayGo)
{
    struct Case {
        std::uint32_t creator;
        bool creatorRunning;
        bool removable;
    } const cases[] = {
        {0x100, false, true},   // the copy that made it has ended: a leftover
        {0x104, true, false},   // another running copy may be about to rename it
        {0x1A4, true, true},    // this process: nothing of its own is in flight
        {0x1A4, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.creator);
        std::vector<std::uint32_t> asked;
        const bool removable = IsRemovableLeftover(
            TemporaryFileName(c.creator, 3), 0x1A4, [&](std::uint32_t pid) {
                asked.push_back(pid);
                return c.creatorRunning;
            });
        EXPECT_EQ(removable, c.removable);
        if (c.creator != 0x1A4) {
            EXPECT_EQ(asked, std::vector<std::uint32_t>{c.creator});
        }
    }
}
