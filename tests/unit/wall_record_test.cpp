#include "core/wall_record.h"

#include <gtest/gtest.h>

using namespace zentile;

namespace {

const ComboWrite kRecorded{};
const ComboWrite kFailed{false, L"The process cannot access the file."};
const wchar_t kFolder[] = L"C:\\Wall";
const ActionCaptions kCaptions{L"2X2", L"Resume"};

// What the user reads when a write of Combo failed: what was started, and what
// the next start shows.
const wchar_t kJoinNotRecorded[] =
    L"Zentile started the join of the monitors, but this could not be recorded in info.ini in "
    L"C:\\Wall.\r\n\r\nThe process cannot access the file.\r\n\r\nThe next start of Zentile "
    L"will show \"2X2\", as if the monitors were separate.";
const wchar_t kResumeNotRecorded[] =
    L"Zentile started the separation of the monitors, but this could not be recorded in info.ini "
    L"in C:\\Wall.\r\n\r\nThe process cannot access the file.\r\n\r\nThe next start of "
    L"Zentile will show \"Resume\", as if the monitors were still joined.";
const wchar_t kTimeoutNotRecorded[] =
    L"The joined picture was not confirmed in time, so Zentile started the separation of the "
    L"monitors, but this could not be recorded in info.ini in C:\\Wall.\r\n\r\nThe process "
    L"cannot access the file.\r\n\r\nThe next start of Zentile will show ";
const std::wstring kTimeoutStillJoined =
    std::wstring(kTimeoutNotRecorded) + L"\"Resume\", as if the monitors were still joined.";
const std::wstring kTimeoutSeparate = std::wstring(kTimeoutNotRecorded) + L"\"2X2\".";

}  // namespace

TEST(WallRecord, AnActionIsRefusedExactlyWhenItsRecordMetAnObstacle)
{
    const WallRecord record(false, kFolder, kCaptions);
    EXPECT_EQ(record.Refusal(ReplaceObstacle::None, L"The operation completed successfully."), L"");
    EXPECT_EQ(record.Refusal(ReplaceObstacle::FileInUse,
                             L"The process cannot access the file because it is being used by "
                             L"another process."),
              L"Zentile cannot record the state of the monitors in info.ini in C:\\Wall.\r\n\r\n"
              L"The process cannot access the file because it is being used by another process."
              L"\r\n\r\nAnother program has info.ini open: a viewer or editor, a virus scanner, or "
              L"a backup or sync program. Close it or wait a moment. Then start Zentile again."
              L"\r\n\r\nNothing was started.");
}
TEST(WallRecord, TheFileRecordsWhatStartUpReadUntilAWriteSucceeds)
{
    WallRecord record(false, kFolder, kCaptions);
    record.Joined(kFailed);
    EXPECT_FALSE(record.RecordsJoined());
    record.Joined(kRecorded);
    EXPECT_TRUE(record.RecordsJoined());
    EXPECT_NE(record.Separated(false, kFailed), L"");
    EXPECT_TRUE(record.RecordsJoined());
    EXPECT_EQ(record.Separated(false, kRecorded), L"");
    EXPECT_FALSE(record.RecordsJoined());
}

// What the user is told after each way a run can go, and when.
TEST(WallRecord, AFailedWriteIsToldOnceWithWhatTheNextStartShows)
{
    {
        SCOPED_TRACE("2X2 not recorded, the confirmation kept or confirmed");
        WallRecord record(false, kFolder, kCaptions);
        record.Joined(kFailed);
        EXPECT_EQ(record.AfterConfirmation(), kJoinNotRecorded);
    }
    {
        SCOPED_TRACE("2X2 not recorded, the timeout's separation recorded: all agrees again");
        WallRecord record(false, kFolder, kCaptions);
        record.Joined(kFailed);
        EXPECT_EQ(record.Separated(true, kRecorded), L"");
        EXPECT_EQ(record.AfterConfirmation(), L"");
    }
    {
        SCOPED_TRACE("neither recorded: the file still says separate, as the monitors are");
        WallRecord record(false, kFolder, kCaptions);
        record.Joined(kFailed);
        EXPECT_EQ(record.Separated(true, kFailed), kTimeoutSeparate);
        EXPECT_EQ(record.AfterConfirmation(), L"") << "told once, at once";
    }
    {
        SCOPED_TRACE("2X2 recorded, the timeout's separation not");
        WallRecord record(false, kFolder, kCaptions);
        record.Joined(kRecorded);
        EXPECT_EQ(record.AfterConfirmation(), L"");
        EXPECT_EQ(record.Separated(true, kFailed), kTimeoutStillJoined);
        EXPECT_EQ(record.AfterConfirmation(), L"");
    }
    {
        SCOPED_TRACE("Resume not recorded");
        WallRecord record(true, kFolder, kCaptions);
        EXPECT_EQ(record.Separated(false, kFailed), kResumeNotRecorded);
    }
    {
        SCOPED_TRACE("everything recorded");
        WallRecord record(false, kFolder, kCaptions);
        record.Joined(kRecorded);
        EXPECT_EQ(record.AfterConfirmation(), L"");
        EXPECT_EQ(record.Separated(true, kRecorded), L"");
    }
}
