#include "core/command_lines.h"
#include "core/resolution_class.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zentile;

TEST(ResolutionClass, ThresholdsDependOnTheRecordedState)
{
    struct Case {
        std::int32_t screen;
        std::vector<std::int32_t> modes;
        bool combined;
        bool fourK;
    };
    const Case cases[] = {
        {1920, {1024, 1280, 1920}, false, false},
        {1920, {1921}, false, true},
        {1280, {3840}, false, true},
        {3840, {3840}, true, false},
        {3841, {3841}, true, false},
        {1920, {3842}, true, true},
        {1920, {7680}, true, true},
        // The screen's own width counts when every mode is narrower.
        {3842, {1024, 800}, true, true},
        {1921, {}, false, true},
        // A failed query for mode 0 leaves only the screen, with the combined threshold.
        {3841, {}, true, false},
        // Heights do not exist here; a tall FHD mode is just 1920 wide.
        {1920, {1920}, false, false},
        // Signed comparison: nonsense widths never win.
        {1920, {-1, static_cast<std::int32_t>(0x80000000u)}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen << " combined=" << c.combined);
        EXPECT_EQ(IsFourK(c.screen, c.modes, c.combined), c.fourK);
    }
}

TEST(ResolutionClass, ControlsTickTheClassAndHideTheOtherAction)
{
    struct Case {
        bool fourK;
        bool combined;
        ClassControls expected;
    };
    const Case cases[] = {
        {false, false, {ClassBox::Fhd, ActionButton::Resume}},
        {true, false, {ClassBox::FourK, ActionButton::Resume}},
        {false, true, {ClassBox::Fhd, ActionButton::Join}},
        {true, true, {ClassBox::FourK, ActionButton::Join}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fourK=" << c.fourK << " combined=" << c.combined);
        EXPECT_TRUE(ControlsFor(c.fourK, c.combined) == c.expected);
    }
}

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
         L"D:\\;\\\\server\\tools;\\tools;//host/x;E:",
         {L"D:\\\\Gridweld.exe", L"\\\\server\\tools\\Gridweld.exe", L"\\tools\\Gridweld.exe",
          L"//host/x\\Gridweld.exe", L"E:\\Gridweld.exe"}},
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

TEST(CommandLines, TheErrorTextsNameTheFileAndWhereItWasLookedFor)
{
    EXPECT_EQ(NotFoundText(L"Gridweld.exe", false, L"C:\\Video Wall"),
              L"Zentile could not find Gridweld.exe in C:\\Video Wall or on the search path.");
    EXPECT_EQ(NotFoundText(L"Modeswap.exe", false, L"C:\\"),
              L"Zentile could not find Modeswap.exe in C:\\ or on the search path.");
    EXPECT_EQ(NotFoundText(L"A1.txt", true, L"C:\\Video Wall"),
              L"Zentile could not find the layout file A1.txt in C:\\Video Wall.");
}
