#include "core/wall_record.h"

#include <gtest/gtest.h>

#include "core/error_texts.h"

using namespace zentile;

namespace {

const ComboWrite kRecorded{};
const ComboWrite kFailed{false, L"The process cannot access the file."};
const wchar_t kFolder[] = L"C:\\Wall";
const ActionCaptions kCaptions{L"2X2", L"Resume"};

std::wstring NotRecorded(WallChange change, bool recordsJoined)
{
    return NotRecordedText(change, kFolder, kFailed.reason, recordsJoined, kCaptions);
}

}  // namespace

TEST(WallRecord, AnActionIsRefusedExactlyWhenTheCheckFoundAnObstacle)
{
    const WallRecord record(false, kFolder, kCaptions);
    EXPECT_EQ(record.Refusal(ReplaceCheck{}, L"The operation completed successfully."), L"");
    for (ReplaceObstacle obstacle :
         {ReplaceObstacle::FolderRefusesNewFiles, ReplaceObstacle::FileIsAFolder,
          ReplaceObstacle::FileInUse, ReplaceObstacle::FileNotWritable}) {
        SCOPED_TRACE(static_cast<int>(obstacle));
        EXPECT_EQ(record.Refusal(ReplaceCheck{obstacle, 5}, L"Access is denied."),
                  CannotRecordText(obstacle, kFolder, L"Access is denied."));
    }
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
        EXPECT_EQ(record.AfterConfirmation(), NotRecorded(WallChange::Joined, false));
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
        EXPECT_EQ(record.Separated(true, kFailed),
                  NotRecorded(WallChange::SeparatedAtTimeout, false));
        EXPECT_EQ(record.AfterConfirmation(), L"") << "told once, at once";
    }
    {
        SCOPED_TRACE("2X2 recorded, the timeout's separation not");
        WallRecord record(false, kFolder, kCaptions);
        record.Joined(kRecorded);
        EXPECT_EQ(record.AfterConfirmation(), L"");
        EXPECT_EQ(record.Separated(true, kFailed),
                  NotRecorded(WallChange::SeparatedAtTimeout, true));
        EXPECT_EQ(record.AfterConfirmation(), L"");
    }
    {
        SCOPED_TRACE("Resume not recorded");
        WallRecord record(true, kFolder, kCaptions);
        EXPECT_EQ(record.Separated(false, kFailed), NotRecorded(WallChange::Separated, true));
    }
    {
        SCOPED_TRACE("everything recorded");
        WallRecord record(false, kFolder, kCaptions);
        record.Joined(kRecorded);
        EXPECT_EQ(record.AfterConfirmation(), L"");
        EXPECT_EQ(record.Separated(true, kRecorded), L"");
    }
}
