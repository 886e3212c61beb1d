// The rewrite of A1.txt/A3.txt against real files: what reaches the disk, and
// that a failure at any step leaves the user's file exactly as it was.
#include <windows.h>

#include <gtest/gtest.h>

#include "config/reassign.h"
#include "platform/profile.h"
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
        return static_cast<std::int32_t>(ReadProfileInt(dir.File(L"info.ini"), L"SETTING", -99));
    }
    void Run(std::int32_t setting4K, std::int32_t count, LayoutFileSystem& files)
    {
        ReassignLayoutMonitors(dir.Path(), dir.File(L"info.ini"), setting4K, count, kMonitors, files);
    }
    void Run(std::int32_t setting4K, std::int32_t count)
    {
        LayoutFileSystem files;
        try {
            Run(setting4K, count, files);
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
    ::SetFileAttributesW(dir.File(L"A1.txt").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    Run(0, 4);
    EXPECT_EQ(dir.Read(L"A1.txt"), kRewritten);
    EXPECT_TRUE(::GetFileAttributesW(dir.File(L"A1.txt").c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

TEST_F(Reassign, AMissingFileIsNotCreatedAndTheRequestIsCleared)
{
    ::DeleteFileW(dir.File(L"A1.txt").c_str());
    Run(0, 4);
    EXPECT_FALSE(dir.Exists(L"A1.txt"));
    EXPECT_EQ(Setting(), 0);
}

TEST_F(Reassign, AFileThatCannotBeOpenedIsLeftAloneAndTheRequestIsCleared)
{
    {
        SCOPED_TRACE("held open by another program without sharing");
        HANDLE held = ::CreateFileW(dir.File(L"A1.txt").c_str(), GENERIC_READ, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        Run(0, 4);
        ::CloseHandle(held);
        EXPECT_EQ(dir.Read(L"A1.txt"), kLayout);
        EXPECT_EQ(Setting(), 0);
    }
    {
        SCOPED_TRACE("read-only");
        dir.Write(L"info.ini", "[Main]\r\nSETTING=1\r\n");
        ::SetFileAttributesW(dir.File(L"A1.txt").c_str(), FILE_ATTRIBUTE_READONLY);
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
enum class Step { CreateTemporary, Read, Write, Flush, Replace };

// The real file operations, with one step made to fail the way a full or
// vanished disk would.
class FailingFiles : public LayoutFileSystem {
public:
    explicit FailingFiles(Step step) : m_step(step) {}
    UniqueHandle CreateTemporary(const std::wstring& d, std::wstring& temp) override
    {
        Fail(Step::CreateTemporary);
        return LayoutFileSystem::CreateTemporary(d, temp);
    }
    std::size_t Read(HANDLE f, char* b, std::size_t n) override
    {
        Fail(Step::Read);
        return LayoutFileSystem::Read(f, b, n);
    }
    void Write(HANDLE f, const char* d, std::size_t n) override
    {
        Fail(Step::Write);
        LayoutFileSystem::Write(f, d, n);
    }
    void Flush(HANDLE f) override
    {
        Fail(Step::Flush);
        LayoutFileSystem::Flush(f);
    }
    void Replace(const std::wstring& o, const std::wstring& t) override
    {
        Fail(Step::Replace);
        LayoutFileSystem::Replace(o, t);
    }

private:
    void Fail(Step s)
    {
        if (s == m_step)
            throw FileError(reportedPath, ERROR_DISK_FULL);
    }
    Step m_step;
};
}  // namespace

TEST_F(Reassign, AFailureAtAnyStepLeavesTheOriginalAndTheRequest)
{
    for (Step step : {Step::CreateTemporary, Step::Read, Step::Write, Step::Flush, Step::Replace}) {
        SCOPED_TRACE(static_cast<int>(step));
        FailingFiles files(step);
        try {
            Run(0, 4, files);
            ADD_FAILURE() << "the failure was not reported";
        } catch (const UserError& e) {
            EXPECT_NE(e.Text().find(dir.File(L"A1.txt")), std::wstring::npos);
            EXPECT_NE(e.Text().find(SystemErrorText(ERROR_DISK_FULL)), std::wstring::npos);
        }
        EXPECT_EQ(dir.Read(L"A1.txt"), kLayout);
        EXPECT_EQ(Setting(), 1);
        EXPECT_EQ(dir.Names().size(), 3u) << "the temporary file must be removed";
        // The file is no longer held: the next start can try again.
        HANDLE h = ::CreateFileW(dir.File(L"A1.txt").c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(h, INVALID_HANDLE_VALUE);
        ::CloseHandle(h);
    }
}
