// The settings file and the one-time layout rewrite, seen from the files.
#include <gtest/gtest.h>

#include "harness.h"

using namespace e2e;
using namespace uidriver;

namespace {

const char kRewritten[] =
    "ChildInfo = 3,0,0,1920,1080\r\nChildInfo = 2,1920,0,1920,1080\r\n"
    "ChildInfo = 1,0,1080,1920,1080\r\nChildInfo = 0,1920,1080,1920,1080\r\nName=hall B\r\n";

std::string Ini(const char* setting, const char* fourK)
{
    return std::string("[Main]\r\nCombo=0\r\nCOUNT=4\r\nSETTING=") + setting +
           "\r\n4KSETTING=" + fourK +
           "\r\nMonitor0=3\r\nMonitor1=2\r\nMonitor2=1\r\nMonitor3=0\r\n[Other]\r\nSETTING=5\r\n";
}

// Starts Zentile, waits for the main dialog, then closes it with Esc.
void StartAndClose(const ProgramDir& dir)
{
    START_ZENTILE(app, main, dir);
    PressWhenInFront(main, VK_ESCAPE);
    EXPECT_TRUE(app.WaitForExit());
}

}  // namespace

TEST(Reassignment, RewritesTheFileThat4KSettingNamesAndClearsTheRequest)
{
    struct Case {
        const char* fourK;
        const wchar_t* rewritten;
        const wchar_t* untouched;
    };
    for (const Case c : {Case{"0", L"A1.txt", L"A3.txt"}, Case{"7", L"A3.txt", L"A1.txt"}}) {
        SCOPED_TRACE(c.fourK);
        ProgramDir dir;
        dir.Write(L"info.ini", Ini("1", c.fourK));
        dir.Write(L"A1.txt", kLayout);
        dir.Write(L"A3.txt", kLayout);
        StartAndClose(dir);
        EXPECT_EQ(dir.Read(c.rewritten), kRewritten);
        EXPECT_EQ(dir.Read(c.untouched), kLayout);
        EXPECT_EQ(dir.Read(L"info.ini"), Ini("0", c.fourK));
        EXPECT_EQ(dir.Names().size(), 10u) << "no temporary file stays behind";
    }
}

TEST(Reassignment, NoRequestTouchesNothing)
{
    ProgramDir dir;
    dir.Write(L"info.ini", Ini("0", "1"));
    dir.Write(L"A1.txt", "garbage,\x80\xFF\r\n");
    dir.Write(L"A3.txt", "1,2,3\n");
    StartAndClose(dir);
    EXPECT_EQ(dir.Read(L"info.ini"), Ini("0", "1"));
    EXPECT_EQ(dir.Read(L"A1.txt"), "garbage,\x80\xFF\r\n");
    EXPECT_EQ(dir.Read(L"A3.txt"), "1,2,3\n");
}

TEST(Reassignment, AMissingLayoutFileIsNotCreated)
{
    ProgramDir dir;
    dir.Remove(L"A1.txt");
    dir.Write(L"info.ini", Ini("1", "0"));
    StartAndClose(dir);
    EXPECT_FALSE(dir.Exists(L"A1.txt"));
    EXPECT_EQ(dir.Read(L"info.ini"), Ini("0", "0"));
}

TEST(Reassignment, ALayoutFileHeldOpenByAnotherProgramIsNotChanged)
{
    ProgramDir dir;
    dir.Write(L"info.ini", Ini("1", "0"));
    dir.Write(L"A1.txt", kLayout);
    HANDLE held = ::CreateFileW(dir.File(L"A1.txt").c_str(), GENERIC_READ, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    StartAndClose(dir);
    ::CloseHandle(held);
    EXPECT_EQ(dir.Read(L"A1.txt"), kLayout);
    EXPECT_EQ(dir.Read(L"info.ini"), Ini("0", "0"));
}
