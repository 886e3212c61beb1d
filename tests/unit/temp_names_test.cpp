#include "core/temp_names.h"

#include <gtest/gtest.h>

using namespace zentile;

TEST(TemporaryNames, NameCarriesTheCreatorAndIsRecognised)
{
    EXPECT_EQ(TemporaryFileName(0x1A4, 0), L"~zentile-000001A4-00000000.tmp");
    EXPECT_EQ(TemporaryFileName(0xFFFFFFFFu, 0xABCDEF01u), L"~zentile-FFFFFFFF-ABCDEF01.tmp");
    // Every hexadecimal digit in its place.
    EXPECT_EQ(TemporaryFileName(0x01234567u, 0x89ABCDEFu), L"~zentile-01234567-89ABCDEF.tmp");
    for (std::uint32_t pid : {0u, 0x20u, 0x99999999u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        SCOPED_TRACE(pid);
        EXPECT_TRUE(IsRemovableLeftover(TemporaryFileName(pid, 7)));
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
        SCOPED_TRACE(testing::Message()
                     << std::string(name, name + std::wstring_view(name).size()));
        EXPECT_FALSE(IsRemovableLeftover(name));
    }
}

TEST(TemporaryNames, EveryNameOfOursMayGoWhoeverMadeIt)
{
    // Whether a run still needs its file is told by the file being held open;
    // the process id in a name may already belong to another running process.
    for (std::uint32_t creator : {0x100u, 0x104u, 0x1A4u, 0u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(creator);
        EXPECT_TRUE(IsRemovableLeftover(TemporaryFileName(creator, 3)));
        EXPECT_TRUE(IsRemovableLeftover(TemporaryFileName(creator, 0xFFFFFFFFu)));
    }
}
