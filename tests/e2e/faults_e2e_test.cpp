// The real program on a broken system: a command interpreter that is gone, and
// a program folder whose disk is full, whose flush fails, whose renames are
// refused or that refuses new files. These cases run only from tests/wine/wine-faults.sh, which
// breaks the Wine prefix of the run; FAULTFS_FAULT names the file operation that fails and
// FAULTFS_DIR the start of the name of the folders where it fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "harness.h"
#include "ui/resource.h"

using namespace e2e;
using namespace uidriver;

namespace {

const char kRewriteRequested[] =
    "[Main]\r\nCombo=0\r\nCOUNT=4\r\nSETTING=1\r\n4KSETTING=0\r\nMonitor0=3\r\nMonitor1=2\r\n"
    "Monitor2=1\r\nMonitor3=0\r\n[Other]\r\nSETTING=5\r\n";

// What the system says for `code`, as an error box shows it; never empty.
std::wstring ReasonText(DWORD code)
{
    const std::wstring text = SystemMessage(code);
    if (text.empty())
        throw std::runtime_error("the system has no text for error " + std::to_string(code));
    return text;
}

// Whether `app` has a confirmation, known by its countdown line: a window that is ending may
// answer no question about its caption, but a confirmation still holds that line.
bool HasConfirmation(const Zentile& app)
{
    for (HWND w : TopLevelWindows(app.Id(), false)) {
        if (::GetDlgItem(w, IDC_STATIC_COUNTDOWN) != nullptr)
            return true;
    }
    return false;
}

struct FileFault {
    const char* name;
    DWORD error;  // what Wine makes of the errno that faultfs returns
    // What the refusal of "2X2" and "Resume" says to do, for a fault that strikes
    // while their record is prepared; nullptr for one that strikes only at its
    // rename, after the tool has started.
    const wchar_t* remedy;
};

// The fault this run was started with.
const FileFault* CurrentFault()
{
    static const FileFault faults[] = {
        // ENOSPC: a full disk, which the code establishes.
        {"write", ERROR_DISK_FULL,
         L"The disk that holds info.ini is full. Free some space on it. Then start Zentile "
         L"again.\r\n\r\n"},
        // EIO: the system's reason, and no guess at a remedy.
        {"fsync", ERROR_NOT_READY, L""},
        {"rename", ERROR_ACCESS_DENIED, nullptr},  // EACCES
    };
    const char* name = std::getenv("FAULTFS_FAULT");
    for (const FileFault& f : faults) {
        if (name != nullptr && std::strcmp(name, f.name) == 0)
            return &f;
    }
    return nullptr;
}

// A program folder where the run's file fault strikes.
std::wstring FaultyName()
{
    const std::string marker = std::getenv("FAULTFS_DIR") ? std::getenv("FAULTFS_DIR") : "";
    return std::wstring(marker.begin(), marker.end());
}

// The main dialog shows all that its start-up sets: one action button and one class.
void ExpectWholeDialog(HWND main, int visibleButton)
{
    const WindowState s = ReadWindow(main);
    const int hiddenButton = visibleButton == IDOK ? IDC_RESUME : IDOK;
    ASSERT_NE(s.Child(visibleButton), nullptr);
    ASSERT_NE(s.Child(hiddenButton), nullptr);
    EXPECT_TRUE(s.Child(visibleButton)->visible);
    EXPECT_FALSE(s.Child(hiddenButton)->visible) << "exactly one action button";
    EXPECT_EQ(s.Child(IDC_CHECK_FHD)->check + s.Child(IDC_CHECK_4K)->check, 1)
        << "one class is ticked";
}

class FaultsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        fault = CurrentFault();
        ASSERT_NE(fault, nullptr) << "FAULTFS_FAULT names no known fault";
        ASSERT_FALSE(FaultyName().empty()) << "FAULTFS_DIR is not set";
    }
    const FileFault* fault = nullptr;
};

}  // namespace

TEST_F(FaultsFile, AFailedRewriteIsReportedAndLeavesTheLayoutFileAsItWas)
{
    SCOPED_TRACE(fault->name);
    ProgramDir dir(FaultyName());
    dir.Write(L"info.ini", kRewriteRequested);
    dir.Write(L"A1.txt", kLayout);
    const std::vector<std::wstring> before = dir.SortedNames();

    Zentile app(dir);
    HWND box = app.WaitForDialog(L"Zentile");
    ASSERT_NE(box, nullptr);
    const std::wstring text = StaticText(box);
    EXPECT_NE(text.find(dir.File(L"A1.txt")), std::wstring::npos) << Narrow(text);
    EXPECT_NE(text.find(ReasonText(fault->error)), std::wstring::npos) << Narrow(text);
    Screenshot(box, L"rewrite-error-box-" +
                        std::wstring(fault->name, fault->name + std::strlen(fault->name)));
    PressWhenInFront(box, VK_RETURN);

    HWND main = app.Main();
    ASSERT_NE(main, nullptr);
    ExpectWholeDialog(main, IDOK);
    PressWhenInFront(main, VK_ESCAPE);
    EXPECT_TRUE(app.WaitForExit());

    EXPECT_EQ(dir.Read(L"A1.txt"), std::string(kLayout));
    EXPECT_EQ(dir.Read(L"info.ini"), std::string(kRewriteRequested))
        << "the next start tries again";
    EXPECT_EQ(dir.SortedNames(), before) << "no temporary file stays behind";
}

// A record of the wall's state that cannot be made refuses "2X2" and "Resume"
// with the system's reason, and nothing starts. One whose rename fails after the
// tool has started is told, with what the next start shows: for "2X2" once the
// confirmation has ended, for "Resume" at once. The file keeps what it held.
TEST_F(FaultsFile, AFailedWriteOfTheWallsStateIsToldAndTheFileKeepsWhatItHeld)
{
    SCOPED_TRACE(fault->name);
    struct Case {
        const char* ini;
        int button;
        const wchar_t* started;
        const wchar_t* told;
    };
    // With no A3.txt to rewrite, the start-up only clears the request, and that
    // write fails without a word: the next start asks again.
    const Case cases[] = {
        {"[Main]\r\nCombo=0\r\nSETTING=1\r\n4KSETTING=1\r\n[Other]\r\nCombo=7\r\n", IDOK,
         L"Gridweld.exe A1.txt",
         L"Zentile started the join of the monitors, but this could not be recorded in info.ini "
         L"in %s.\r\n\r\n%r\r\n\r\nThe next start of Zentile will show \"2X2\", as if the "
         L"monitors were separate."},
        {"[Main]\r\nCombo=1\r\nCOUNT=4\r\n[Other]\r\nCombo=7\r\n", IDC_RESUME,
         L"Gridweld.exe A1_off.txt",
         L"Zentile started the separation of the monitors, but this could not be recorded in "
         L"info.ini in %s.\r\n\r\n%r\r\n\r\nThe next start of Zentile will show \"Resume\", "
         L"as if the monitors were still joined."},
    };
    const bool refused = fault->remedy != nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ProgramDir dir(FaultyName());
        dir.Remove(L"A3.txt");
        dir.Write(L"info.ini", c.ini);
        std::vector<std::wstring> expected = dir.SortedNames();
        if (!refused) {
            expected.push_back(L"tools.log");
            std::sort(expected.begin(), expected.end());
        }

        START_ZENTILE(app, main, dir);
        EXPECT_FALSE(app.HasWindowWithCaption(L"Zentile"));
        ExpectWholeDialog(main, c.button);
        Click(Child(main, c.button));
        HWND check = nullptr;
        if (c.button == IDOK && !refused) {
            check = app.WaitForConfirmation();
            ASSERT_NE(check, nullptr);
            ASSERT_EQ(dir.WaitForRuns(1).size(), 1u);
            EXPECT_FALSE(app.HasWindowWithCaption(L"Zentile")) << "nothing in the countdown's way";
            Click(Child(check, IDCANCEL));  // "OK": the monitors stay joined
        }
        HWND box = app.WaitForDialog(L"Zentile");
        ASSERT_NE(box, nullptr);
        const std::wstring told =
            refused ? L"Zentile cannot record the state of the monitors in info.ini in %s."
                      L"\r\n\r\n%r\r\n\r\n" +
                          std::wstring(fault->remedy) + L"Nothing was started."
                    : std::wstring(c.told);
        EXPECT_EQ(StaticText(box), Filled(told, dir.Path(), ReasonText(fault->error)));
        if (check != nullptr) {
            EXPECT_FALSE(::IsWindow(check)) << "the confirmation has ended";
            Screenshot(box, L"not-recorded-after-confirmation");
        }
        PressWhenInFront(box, VK_RETURN);
        EXPECT_TRUE(app.WaitForExit());
        ASSERT_TRUE(app.WaitForAllEnded());

        EXPECT_EQ(Started(dir.Runs()),
                  refused ? std::vector<std::wstring>{} : std::vector<std::wstring>{c.started});
        EXPECT_EQ(dir.Read(L"info.ini"), std::string(c.ini));
        EXPECT_EQ(dir.SortedNames(), expected) << "no temporary file stays behind";
    }
}

// Without the system's command interpreter no tool can start: the user is told
// what could not be started, and no change of state is recorded.
TEST(FaultsLaunch, AnInterpreterThatCannotStartIsReportedAndNothingIsRecorded)
{
    const char separate[] = "[Main]\r\nCOUNT=4\r\n";
    const char combined[] = "[Main]\r\nCombo=1\r\nCOUNT=4\r\nSETTING=0\r\n[Tools]\r\nCombo=9\r\n";
    struct Case {
        const char* ini;
        int button;
        const wchar_t* command;
    };
    for (const Case c : {Case{combined, IDC_RESUME, L"cmd.exe /u /c Gridweld.exe A1_off.txt"},
                         Case{separate, IDOK, L"cmd.exe /u /c Gridweld.exe A1.txt"}}) {
        SCOPED_TRACE(c.button);
        ProgramDir dir;
        dir.Write(L"info.ini", c.ini);
        START_ZENTILE(app, main, dir);
        Click(Child(main, c.button));
        HWND box = app.WaitForDialog(L"Zentile");
        ASSERT_NE(box, nullptr);
        const std::wstring text = StaticText(box);
        EXPECT_NE(text.find(c.command), std::wstring::npos) << Narrow(text);
        EXPECT_NE(text.find(ReasonText(ERROR_FILE_NOT_FOUND)), std::wstring::npos) << Narrow(text);
        if (c.button == IDC_RESUME)
            Screenshot(box, L"launch-error-box");
        // Nothing was joined, so nothing asks to confirm it: not beside the box, nor after it.
        EXPECT_FALSE(HasConfirmation(app)) << "a confirmation beside the error box";
        PressWhenInFront(box, VK_RETURN);
        bool confirmation = false;
        ASSERT_TRUE(
            WaitUntil([&] { return (confirmation = HasConfirmation(app)) || app.WaitForExit(0); },
                      kStateTimeoutMs));
        EXPECT_FALSE(confirmation) << "a confirmation after the error box";
        EXPECT_TRUE(app.WaitForExit());
        EXPECT_EQ(dir.Read(L"info.ini"), std::string(c.ini));
        EXPECT_TRUE(dir.Runs().empty());
    }
}

// A program folder where this account may create no file, as C:\Program Files is
// for a standard user: the copy that would replace info.ini cannot be made, so
// "2X2" joins nothing, whether or not there is an info.ini.
TEST(FaultsNewFiles, AProgramFolderThatRefusesNewFilesRefusesTheJoin)
{
    ASSERT_STREQ(std::getenv("FAULTFS_FAULT"), "create");
    const char ini[] = "[Main]\r\nCombo=0\r\nCOUNT=4\r\n[Other]\r\nCombo=7\r\n";
    for (const bool withIni : {false, true}) {
        SCOPED_TRACE(withIni);
        ProgramDir dir(FaultyName());
        if (withIni)
            dir.Write(L"info.ini", ini);
        // The last file of the set-up: from now on the folder refuses new files.
        dir.Write(L"faultfs.armed", "");
        const std::vector<std::wstring> before = dir.SortedNames();

        START_ZENTILE(app, main, dir);
        ExpectWholeDialog(main, IDOK);
        Click(Child(main, IDOK));
        HWND box = app.WaitForDialog(L"Zentile");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(StaticText(box),
                  Filled(L"Zentile cannot record the state of the monitors in info.ini in %s."
                         L"\r\n\r\n%r\r\n\r\nThis account may not create files in that folder, and "
                         L"Zentile records the state in a new copy of info.ini. Put Zentile, with "
                         L"its layout files, in a folder that this account may write. Then start "
                         L"Zentile again.\r\n\r\nNothing was started.",
                         dir.Path(), ReasonText(ERROR_ACCESS_DENIED)));
        if (withIni)
            Screenshot(box, L"cannot-record-box-new-files");
        PressWhenInFront(box, VK_RETURN);
        EXPECT_TRUE(app.WaitForExit());
        ASSERT_TRUE(app.WaitForAllEnded());

        EXPECT_TRUE(dir.Runs().empty()) << "nothing was started";
        EXPECT_EQ(dir.Read(L"info.ini"),
                  withIni ? std::optional<std::string>(ini) : std::optional<std::string>());
        EXPECT_EQ(dir.SortedNames(), before) << "no file is left behind";
    }
}
