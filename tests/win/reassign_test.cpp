// The rewrite of A1.txt/A3.txt against real files: what reaches the disk, and
// that a failure at any step leaves the user's file exactly as it was.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "access_lists.h"
#include "config/reassign.h"
#include "core/settings.h"
#include "core/temp_names.h"
#include "platform/handles.h"
#include "platform/profile.h"
#include "platform/replace_steps.h"
#include "platform/win_error.h"
#include "temp_dir.h"

using namespace zentile;

namespace {

const char kLayout[] =
    "1,0,0,1920,1080\r\n2,1920,0,1920,1080\r\n3,0,1080,1920,1080\r\n4,1920,1080,1920,1080\r\n"
    "Extra=keep me\r\n";
const char kRewritten[] =
    "ChildInfo = 3,0,0,1920,1080\r\nChildInfo = 2,1920,0,1920,1080\r\n"
    "ChildInfo = 1,0,1080,1920,1080\r\nChildInfo = 0,1920,1080,1920,1080\r\nExtra=keep me\r\n";
const MonitorNumbers kMonitors{3, 2, 1, 0};

class Reassign : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir.Write(L"info.ini", "[Main]\r\nSETTING=1\r\nCOUNT=4\r\n");
        dir.Write(L"A1.txt", kLayout);
        dir.Write(L"A3.txt", kLayout);
    }
    std::int32_t Setting() const
    {
        return static_cast<std::int32_t>(
            ReadProfileInt(dir.File(L"info.ini"), kSettingsSection, L"SETTING", -99));
    }
    void Run(std::int32_t setting4K, std::int32_t count, ReplaceSteps& steps)
    {
        ReassignLayoutMonitors(dir.Path(), dir.File(L"info.ini"), setting4K, count, kMonitors,
                               steps);
    }
    void Run(std::int32_t setting4K, std::int32_t count)
    {
        ReplaceSteps steps;
        try {
            Run(setting4K, count, steps);
        } catch (const UserError& e) {
            const std::wstring& t = e.Text();
            FAIL() << "unexpected error: " << std::string(t.begin(), t.end());
        }
    }
    TempDir dir{L"reassign"};
};

}  // namespace

TEST_F(Reassign, RewritesA1AndClearsTheRequest)
{
    Run(0, 4);
    EXPECT_EQ(dir.Read(L"A1.txt"), kRewritten);
    EXPECT_EQ(dir.Read(L"A3.txt"), kLayout);
    EXPECT_EQ(Setting(), 0);
    EXPECT_EQ(dir.Read(L"info.ini"), "[Main]\r\nSETTING=0\r\nCOUNT=4\r\n");
    EXPECT_EQ(dir.Names().size(), 3u) << "no temporary file may stay behind";
}

TEST_F(Reassign, AnyNonZero4KSettingRewritesA3)
{
    Run(7, 4);
    EXPECT_EQ(dir.Read(L"A3.txt"), kRewritten);
    EXPECT_EQ(dir.Read(L"A1.txt"), kLayout);
    EXPECT_EQ(Setting(), 0);
}

TEST_F(Reassign, KeepsTheFilesAttributes)
{
    for (DWORD attributes : {DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE},
                             DWORD{FILE_ATTRIBUTE_SYSTEM}, DWORD{FILE_ATTRIBUTE_NORMAL}}) {
        SCOPED_TRACE(attributes);
        dir.Write(L"info.ini", "[Main]\r\nSETTING=1\r\n");
        dir.Write(L"A1.txt", kLayout);
        ASSERT_TRUE(::SetFileAttributesW(dir.File(L"A1.txt").c_str(), attributes));
        const DWORD before = ::GetFileAttributesW(dir.File(L"A1.txt").c_str());
        Run(0, 4);
        EXPECT_EQ(dir.Read(L"A1.txt"), kRewritten);
        EXPECT_EQ(::GetFileAttributesW(dir.File(L"A1.txt").c_str()), before);
        ASSERT_TRUE(::SetFileAttributesW(dir.File(L"A1.txt").c_str(), FILE_ATTRIBUTE_NORMAL));
    }
}

TEST_F(Reassign, KeepsTheFilesAccessList)
{
    // Only this user may read or change it: not what a new file gets.
    const std::wstring user = UserSid();
    ASSERT_FALSE(user.empty());
    ASSERT_TRUE(SetAccessList(dir.File(L"A1.txt"), L"D:P(A;;FA;;;" + user + L")"));
    const std::wstring before = AccessList(dir.File(L"A1.txt"));
    ASSERT_NE(before, AccessList(dir.File(L"A3.txt"))) << "the fixture must differ from a new file";
    Run(0, 4);
    EXPECT_EQ(dir.Read(L"A1.txt"), kRewritten);
    const std::wstring after = AccessList(dir.File(L"A1.txt"));
    EXPECT_EQ(std::string(after.begin(), after.end()), std::string(before.begin(), before.end()));
}

TEST_F(Reassign, AMissingFileIsNotCreatedAndTheRequestIsCleared)
{
    ASSERT_TRUE(::DeleteFileW(dir.File(L"A1.txt").c_str()));
    Run(0, 4);
    EXPECT_FALSE(dir.Exists(L"A1.txt"));
    EXPECT_EQ(Setting(), 0);
}

TEST_F(Reassign, AFileThatCannotBeOpenedIsLeftAloneAndTheRequestIsCleared)
{
    {
        SCOPED_TRACE("held open by another program without sharing");
        UniqueHandle held(::CreateFileW(dir.File(L"A1.txt").c_str(), GENERIC_READ, 0, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held.Valid());
        Run(0, 4);
        held.Reset();
        EXPECT_EQ(dir.Read(L"A1.txt"), kLayout);
        EXPECT_EQ(Setting(), 0);
    }
    {
        SCOPED_TRACE("read-only");
        dir.Write(L"info.ini", "[Main]\r\nSETTING=1\r\n");
        ASSERT_TRUE(::SetFileAttributesW(dir.File(L"A1.txt").c_str(), FILE_ATTRIBUTE_READONLY));
        Run(0, 4);
        EXPECT_EQ(dir.Read(L"A1.txt"), kLayout);
        EXPECT_EQ(Setting(), 0);
    }
}

TEST_F(Reassign, ACountOfZeroOrLessChangesNoByte)
{
    for (std::int32_t count : {0, -1}) {
        SCOPED_TRACE(count);
        dir.Write(L"info.ini", "[Main]\r\nSETTING=1\r\n");
        Run(0, count);
        EXPECT_EQ(dir.Read(L"A1.txt"), kLayout);
        EXPECT_EQ(Setting(), 0);
    }
}

TEST_F(Reassign, ALongTailPassesThroughUnchanged)
{
    std::string tail;
    for (int i = 0; tail.size() < 3'000'000; ++i)
        tail += "Line" + std::to_string(i) + "=\x80\xFF binary \x1A and \r lone CR\n";
    dir.Write(L"A1.txt", std::string(kLayout) + tail);
    Run(0, 4);
    EXPECT_EQ(dir.Read(L"A1.txt"), std::string(kRewritten) + tail);
}

namespace {
enum class Step { CreateTemporary, Read, Write, Flush, CarryOver, Rename };

// The real file operations, with one step made to fail the way a full or
// vanished disk would.
class FailingSteps : public ReplaceSteps {
public:
    explicit FailingSteps(Step step) : m_step(step) {}
    DWORD CreateTemporary(const std::wstring& d, UniqueHandle& f, std::wstring& temp) override
    {
        return Fails(Step::CreateTemporary) ? ERROR_DISK_FULL
                                            : ReplaceSteps::CreateTemporary(d, f, temp);
    }
    DWORD Read(HANDLE f, char* b, DWORD n, DWORD& got) override
    {
        return Fails(Step::Read) ? ERROR_DISK_FULL : ReplaceSteps::Read(f, b, n, got);
    }
    DWORD Write(HANDLE f, const char* d, DWORD n, DWORD& written) override
    {
        return Fails(Step::Write) ? ERROR_DISK_FULL : ReplaceSteps::Write(f, d, n, written);
    }
    DWORD Flush(HANDLE f) override
    {
        return Fails(Step::Flush) ? ERROR_DISK_FULL : ReplaceSteps::Flush(f);
    }
    DWORD CarryOver(const std::wstring& o, const std::wstring& t) override
    {
        return Fails(Step::CarryOver) ? ERROR_DISK_FULL : ReplaceSteps::CarryOver(o, t);
    }
    DWORD Rename(const std::wstring& o, const std::wstring& t) override
    {
        return Fails(Step::Rename) ? ERROR_DISK_FULL : ReplaceSteps::Rename(o, t);
    }

private:
    bool Fails(Step s) const { return s == m_step; }
    Step m_step;
};
}  // namespace

namespace {
// The real rename, failing because another program holds the original open
// without letting it be replaced.
class HeldOriginal : public ReplaceSteps {
public:
    DWORD Rename(const std::wstring& o, const std::wstring& t) override
    {
        UniqueHandle held(::CreateFileW(o.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
        EXPECT_TRUE(held.Valid());
        return ReplaceSteps::Rename(o, t);
    }
};
}  // namespace

TEST_F(Reassign, AFailedRenameLeavesTheOriginalAndNoTemporaryFile)
{
    HeldOriginal steps;
    try {
        Run(0, 4, steps);
        ADD_FAILURE() << "the failure was not reported";
    } catch (const UserError& e) {
        EXPECT_NE(e.Text().find(dir.File(L"A1.txt")), std::wstring::npos);
    }
    EXPECT_EQ(dir.Read(L"A1.txt"), kLayout);
    EXPECT_EQ(Setting(), 1);
    EXPECT_EQ(dir.Names().size(), 3u) << "the temporary file must be removed";
}

// The rewrite goes through the one safe replacement, which first removes what
// killed runs left; which files that takes is the safe replacement's to test.
TEST_F(Reassign, TheRewriteFirstRemovesALeftoverThatNobodyHolds)
{
    const std::wstring leftover = TemporaryFileName(0x100, 0);
    dir.Write(leftover, "leftover of a killed rewrite");
    Run(0, 4);
    EXPECT_EQ(dir.Read(L"A1.txt"), kRewritten);
    EXPECT_FALSE(dir.Exists(leftover));
    EXPECT_EQ(dir.Names().size(), 3u) << "nothing else stays behind";
}

TEST_F(Reassign, AFailureAtAnyStepLeavesTheOriginalAndTheRequest)
{
    for (Step step : {Step::CreateTemporary, Step::Read, Step::Write, Step::Flush, Step::CarryOver,
                      Step::Rename}) {
        SCOPED_TRACE(static_cast<int>(step));
        FailingSteps steps(step);
        try {
            Run(0, 4, steps);
            ADD_FAILURE() << "the failure was not reported";
        } catch (const UserError& e) {
            EXPECT_NE(e.Text().find(dir.File(L"A1.txt")), std::wstring::npos);
            EXPECT_NE(e.Text().find(SystemErrorText(ERROR_DISK_FULL)), std::wstring::npos);
        }
        EXPECT_EQ(dir.Read(L"A1.txt"), kLayout);
        EXPECT_EQ(Setting(), 1);
        EXPECT_EQ(dir.Names().size(), 3u) << "the temporary file must be removed";
        // The file is no longer held: the next start can try again.
        const UniqueHandle reopened(::CreateFileW(dir.File(L"A1.txt").c_str(),
                                                  GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                                  OPEN_EXISTING, 0, nullptr));
        EXPECT_TRUE(reopened.Valid());
    }
}
