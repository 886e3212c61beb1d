// A tool or a layout file that is not there: nothing is started, the error box
// names the file and where it was looked for, and info.ini records only what
// really happened to the wall.
#include <gtest/gtest.h>

#include "harness.h"
#include "ui/resource.h"

using namespace e2e;
using namespace uidriver;

namespace {

const char kSeparate[] = "[Main]\r\nCOUNT=4\r\nCombo=0\r\n";
const char kJoined[] = "[Main]\r\nCOUNT=4\r\nCombo=1\r\n";

std::wstring NotOnPath(const ProgramDir& dir, const wchar_t* tool)
{
    return L"Zentile could not find " + std::wstring(tool) + L" in " + dir.Path() +
           L" or on the search path.";
}

std::wstring NoLayoutFile(const ProgramDir& dir, const wchar_t* layout)
{
    return L"Zentile could not find the layout file " + std::wstring(layout) + L" in " +
           dir.Path() + L".";
}

// The error box of `app`: its text, once it shows; then Enter closes it.
std::wstring CloseErrorBox(const Zentile& app, const wchar_t* screenshot = nullptr)
{
    HWND box = app.WaitForDialog(L"Zentile");
    if (box == nullptr) {
        ADD_FAILURE() << "no error box";
        return {};
    }
    const std::wstring text = StaticText(box);
    if (screenshot != nullptr)
        Screenshot(box, screenshot);
    PressWhenInFront(box, VK_RETURN);
    return text;
}

// Once Zentile and all that it started have ended: the join is all that ran, and
// it stays recorded.
void ExpectOnlyTheJoinRecorded(const Zentile& app, const ProgramDir& dir)
{
    EXPECT_TRUE(app.WaitForExit());
    ASSERT_TRUE(app.WaitForAllEnded());
    EXPECT_EQ(Started(dir.Runs()), std::vector<std::wstring>{L"Gridweld.exe A1.txt"});
    EXPECT_EQ(dir.Read(L"info.ini"), kJoined);
}

}  // namespace

TEST(MissingFile, AJoinOrSeparationWithoutItsFilesStartsNothingAndRecordsNothing)
{
    struct Case {
        const char* what;
        const char* ini;
        const wchar_t* removed;
        int button;
        bool layoutFile;
        const wchar_t* shot;
    };
    const Case cases[] = {
        {"2X2 without Gridweld.exe", kSeparate, L"Gridweld.exe", IDOK, false, L"missing-tool-box"},
        {"2X2 without A1.txt", kSeparate, L"A1.txt", IDOK, true, L"missing-layout-box"},
        {"Resume without A1_off.txt", kJoined, L"A1_off.txt", IDC_RESUME, true,
         L"missing-off-layout-box"},
        {"Resume without Gridweld.exe", kJoined, L"Gridweld.exe", IDC_RESUME, false,
         L"missing-tool-resume-box"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramDir dir;
        dir.Write(L"info.ini", c.ini);
        dir.Remove(c.removed);
        START_ZENTILE(app, main, dir);
        Click(Child(main, c.button));
        const std::wstring text = CloseErrorBox(app, c.shot);
        EXPECT_EQ(text, c.layoutFile ? NoLayoutFile(dir, c.removed) : NotOnPath(dir, c.removed));
        EXPECT_TRUE(app.WaitForExit());
        ASSERT_TRUE(app.WaitForAllEnded());
        EXPECT_TRUE(dir.Runs().empty());
        EXPECT_EQ(dir.Read(L"info.ini"), c.ini);
    }
}

// The join has happened when Enter confirms it: it stays recorded, the box says
// what is missing, and the countdown, over with the confirmation, separates
// nothing.
TEST(MissingFile, EnterWithoutModeswapKeepsTheJoinAndSaysSo)
{
    ProgramDir dir;
    dir.Write(L"info.ini", kSeparate);
    dir.Remove(L"Modeswap.exe");
    START_ZENTILE(app, main, dir);
    Click(Child(main, IDOK));
    HWND check = app.WaitForConfirmation();
    ASSERT_NE(check, nullptr);
    ASSERT_EQ(dir.WaitForRuns(1).size(), 1u);
    PressWhenInFront(check, VK_RETURN);

    HWND box = app.WaitForDialog(L"Zentile");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(StaticText(box), NotOnPath(dir, L"Modeswap.exe"));
    EXPECT_EQ(dir.Read(L"info.ini"), kJoined);
    PressWhenInFront(box, VK_RETURN);

    // That nothing separated is shown by the state, not by a time: once Zentile and
    // everything it started have ended, the tools' log is final and holds the join alone.
    ExpectOnlyTheJoinRecorded(app, dir);
}

TEST(MissingFile, ACountdownThatRunsOutWithTheToolGoneKeepsTheJoinRecorded)
{
    ProgramDir dir;
    dir.Write(L"info.ini", kSeparate);
    START_ZENTILE(app, main, dir);
    Click(Child(main, IDOK));
    ASSERT_NE(app.WaitForConfirmation(), nullptr);
    ASSERT_EQ(dir.WaitForRuns(1).size(), 1u);
    // Once the joining double has ended, its file can go.
    ASSERT_TRUE(WaitUntil([&] { return ::DeleteFileW(dir.File(L"Gridweld.exe").c_str()) != FALSE; },
                          kStateTimeoutMs));

    EXPECT_EQ(CloseErrorBox(app), NotOnPath(dir, L"Gridweld.exe"));
    ExpectOnlyTheJoinRecorded(app, dir);
}

// The interpreter looks on the search path too, and so does the check.
TEST(MissingFile, ToolsOnTheSearchPathStillStart)
{
    ProgramDir dir;
    ProgramDir onPath(L"tools on the path");
    dir.Write(L"info.ini", kSeparate);
    dir.Remove(L"Gridweld.exe");
    dir.Remove(L"Modeswap.exe");
    const std::wstring path = onPath.Path() + L";" + EnvironmentVariable(L"PATH").value_or(L"");
    START_ZENTILE(app, main, dir, L"", {{L"PATH", path}});
    Click(Child(main, IDOK));
    HWND check = app.WaitForConfirmation();
    ASSERT_NE(check, nullptr);
    ASSERT_EQ(onPath.WaitForRuns(1).size(), 1u);
    PressWhenInFront(check, VK_RETURN);
    EXPECT_TRUE(app.WaitForExit());
    ASSERT_TRUE(app.WaitForAllEnded());

    const std::vector<ToolRun> runs = onPath.Runs();
    EXPECT_EQ(Started(runs), (std::vector<std::wstring>{L"Gridweld.exe A1.txt", L"Modeswap.exe"}));
    for (const ToolRun& run : runs)
        EXPECT_EQ(run.cwd, dir.Path());
    EXPECT_EQ(dir.Read(L"info.ini"), kJoined);
}
