#include "core/command_lines.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zentile;

TEST(CommandLines, JoiningTakesTwoMonitorFilesOnlyForCountTwo)
{
    struct Case {
        std::int32_t count;
        bool fourK;
        std::wstring_view expected;
    };
    const Case cases[] = {
        {4, false, L"/u /c Gridweld.exe A1.txt"},   {4, true, L"/u /c Gridweld.exe A3.txt"},
        {2, false, L"/u /c Gridweld.exe A1_2.txt"}, {2, true, L"/u /c Gridweld.exe A3_2.txt"},
        {1, false, L"/u /c Gridweld.exe A1.txt"},   {3, true, L"/u /c Gridweld.exe A3.txt"},
        {0, false, L"/u /c Gridweld.exe A1.txt"},   {-1, true, L"/u /c Gridweld.exe A3.txt"},
        {258, false, L"/u /c Gridweld.exe A1.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(JoiningCommand(c.count, c.fourK), c.expected);
    }
}

TEST(CommandLines, SeparatingAndConfirmingTexts)
{
    EXPECT_EQ(SeparatingCommand(false), L"/u /c Gridweld.exe A1_off.txt");
    EXPECT_EQ(SeparatingCommand(true), L"/u /c Gridweld.exe A3_off.txt");
    EXPECT_EQ(kConfirm, L"/u /c Modeswap.exe");
}

TEST(CommandLines, InterpreterIsTheSystemsOwnByFullPath)
{
    EXPECT_EQ(InterpreterPath(L"C:\\windows\\system32"), L"C:\\windows\\system32\\cmd.exe");
    EXPECT_EQ(InterpreterPath(L"C:\\windows\\system32\\"), L"C:\\windows\\system32\\cmd.exe");
}

TEST(CommandLines, EachCommandNeedsItsToolAndTheLayoutFileItNames)
{
    struct Case {
        std::wstring_view command;
        NeededFiles needed;
    };
    const Case cases[] = {
        {kJoinFhdFour, {L"Gridweld.exe", L"A1.txt"}},
        {kJoin4KFour, {L"Gridweld.exe", L"A3.txt"}},
        {kJoinFhdTwo, {L"Gridweld.exe", L"A1_2.txt"}},
        {kJoin4KTwo, {L"Gridweld.exe", L"A3_2.txt"}},
        {kSeparateFhd, {L"Gridweld.exe", L"A1_off.txt"}},
        {kSeparate4K, {L"Gridweld.exe", L"A3_off.txt"}},
        {kConfirm, {L"Modeswap.exe", L""}},
        // Nothing after the switches: no tool, and nothing read past the end.
        {L"/u /c", {L"", L""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command.begin(), c.command.end()));
        EXPECT_TRUE(FilesNeededBy(c.command) == c.needed);
    }
}

TEST(CommandLines, TheToolIsLookedForInEachFolderOfTheSearchPathInOrder)
{
    struct Case {
        const char* what;
        std::wstring_view programDir;
        std::wstring_view searchPath;
        std::vector<std::wstring> places;
    };
    const Case cases[] = {
        {"one folder", L"C:\\Wall", L"C:\\windows", {L"C:\\windows\\Gridweld.exe"}},
        {"in order, empty entries skipped, then nothing left",
         L"C:\\Wall",
         L";C:\\windows\\system32;;D:\\Tools;;",
         {L"C:\\windows\\system32\\Gridweld.exe", L"D:\\Tools\\Gridweld.exe", L""}},
        {"quoted, with blanks and a semicolon",
         L"C:\\Wall",
         L"\"C:\\Program Files\\Wall;2\";\"\";C:\\a b",
         {L"C:\\Program Files\\Wall;2\\Gridweld.exe", L"C:\\a b\\Gridweld.exe"}},
        {"absolute: drives, shares, roots",
         L"C:\\Wall",
         L"D:\\;\\\\server\\tools;\\tools;//host/x;E:;/tools",
         {L"D:\\\\Gridweld.exe", L"\\\\server\\tools\\Gridweld.exe", L"\\tools\\Gridweld.exe",
          L"//host/x\\Gridweld.exe", L"E:\\Gridweld.exe", L"/tools\\Gridweld.exe"}},
        {"relative folders are the program directory's",
         L"Z:\\tmp\\wall",
         L".;bin\\x",
         {L"Z:\\tmp\\wall\\.\\Gridweld.exe", L"Z:\\tmp\\wall\\bin\\x\\Gridweld.exe"}},
        {"nothing but empty entries", L"C:\\Wall", L";;\"\"", {L""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::wstring> places;
        for (std::wstring_view rest = c.searchPath; !rest.empty();)
            places.push_back(NextToolPlace(c.programDir, rest, L"Gridweld.exe"));
        EXPECT_EQ(places, c.places);
    }
}
