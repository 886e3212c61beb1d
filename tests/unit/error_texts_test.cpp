#include "core/error_texts.h"

#include <gtest/gtest.h>

using namespace zentile;

namespace {

std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

}  // namespace

TEST(ErrorTexts, AMissingFileIsNamedWithWhereItWasLookedFor)
{
    EXPECT_EQ(NotFoundText(L"Gridweld.exe", false, L"C:\\Video Wall"),
              L"Zentile could not find Gridweld.exe in C:\\Video Wall or on the search path.");
    EXPECT_EQ(NotFoundText(L"Modeswap.exe", false, L"C:\\"),
              L"Zentile could not find Modeswap.exe in C:\\ or on the search path.");
    EXPECT_EQ(NotFoundText(L"A1.txt", true, L"C:\\Video Wall"),
              L"Zentile could not find the layout file A1.txt in C:\\Video Wall.");
}

TEST(ErrorTexts, AnInterpreterThatCannotStartIsNamedWithItsCommandAndFolder)
{
    EXPECT_EQ(CannotStartText(L"C:\\windows\\system32\\cmd.exe", L"/u /c Gridweld.exe A1.txt",
                              L"C:\\Video Wall", L"File not found."),
              L"Zentile could not start C:\\windows\\system32\\cmd.exe /u /c Gridweld.exe A1.txt"
              L"\r\nin C:\\Video Wall.\r\n\r\nFile not found.");
}

TEST(ErrorTexts, TheLayoutRewriteSaysRewritingAndNamesTheFile)
{
    EXPECT_EQ(RewriteErrorText(L"C:\\Wall\\A1.txt", L"There is not enough space on the disk."),
              L"An error occurred while rewriting C:\\Wall\\A1.txt.\r\n\r\n"
              L"There is not enough space on the disk.");
}

TEST(ErrorTexts, ARefusalNamesTheFileAndItsFolderTheReasonWhatToDoAndThatNothingStarted)
{
    struct Case {
        ReplaceObstacle obstacle;
        const wchar_t* remedy;
    };
    const Case cases[] = {
        {ReplaceObstacle::FolderRefusesNewFiles,
         L"This account may not create files in that folder, and Zentile records the state in a "
         L"new copy of info.ini. Put Zentile, with its layout files, in a folder that this "
         L"account may write."},
        {ReplaceObstacle::FileIsAFolder,
         L"A folder has the name info.ini. Rename or remove that folder."},
        {ReplaceObstacle::FileInUse,
         L"Another program has info.ini open: a viewer or editor, a virus scanner, or a backup or "
         L"sync program. Close it or wait a moment."},
        {ReplaceObstacle::FileReadOnly, L"info.ini is read-only. Clear its read-only attribute."},
        {ReplaceObstacle::FileNotWritable,
         L"This account may not change info.ini. Give it the right to change that file."},
        {ReplaceObstacle::FileNotDeletable,
         L"This account may change info.ini but not delete it, and Zentile records the state in a "
         L"new copy that takes its place. Give this account the right to delete info.ini."},
        {ReplaceObstacle::DiskFull,
         L"The disk that holds info.ini is full. Free some space on it."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.remedy));
        EXPECT_EQ(CannotRecordText(c.obstacle, L"C:\\Program Files\\Wall", L"Access is denied."),
                  L"Zentile cannot record the state of the monitors in info.ini in "
                  L"C:\\Program Files\\Wall.\r\n\r\nAccess is denied.\r\n\r\n" +
                      std::wstring(c.remedy) +
                      L" Then start Zentile again.\r\n\r\n"
                      L"Nothing was started.");
    }
    // A reason that establishes no cause gets no guessed remedy.
    EXPECT_EQ(
        CannotRecordText(ReplaceObstacle::Unexplained, L"E:\\Wall", L"The device is not ready."),
        L"Zentile cannot record the state of the monitors in info.ini in E:\\Wall.\r\n\r\n"
        L"The device is not ready.\r\n\r\nNothing was started.");
}

TEST(ErrorTexts, AWriteThatFailedSaysWhatWasStartedAndWhatTheNextStartShows)
{
    struct Case {
        WallChange change;
        bool recordsJoined;
        const wchar_t* text;
        bool fileInUse = false;
    };
    const Case cases[] = {
        {WallChange::Joined, false,
         L"Zentile started the join of the monitors, but this could not be recorded in info.ini in "
         L"D:\\Wall."
         L"\r\n\r\nThe disk is full.\r\n\r\n"
         L"The next start of Zentile will show \"2X2\", as if the monitors were separate."},
        {WallChange::Separated, true,
         L"Zentile started the separation of the monitors, but this could not be recorded in "
         L"info.ini in D:\\Wall."
         L"\r\n\r\nThe disk is full.\r\n\r\n"
         L"The next start of Zentile will show \"Resume\", as if the monitors were still joined."},
        {WallChange::SeparatedAtTimeout, true,
         L"The joined picture was not confirmed in time, so Zentile started the separation of "
         L"the monitors, but this could not be recorded in info.ini in D:\\Wall.\r\n\r\nThe disk "
         L"is full."
         L"\r\n\r\nThe next start of Zentile will show \"Resume\", as if the monitors were still "
         L"joined."},
        // The file already says what the monitors are: the next start agrees.
        {WallChange::SeparatedAtTimeout, false,
         L"The joined picture was not confirmed in time, so Zentile started the separation of "
         L"the monitors, but this could not be recorded in info.ini in D:\\Wall.\r\n\r\nThe disk "
         L"is full."
         L"\r\n\r\nThe next start of Zentile will show \"2X2\"."},
        {WallChange::Joined, true,
         L"Zentile started the join of the monitors, but this could not be recorded in info.ini in "
         L"D:\\Wall."
         L"\r\n\r\nThe disk is full.\r\n\r\nThe next start of Zentile will show \"Resume\"."},
        // The file's state established that another program had it open.
        {WallChange::Separated, true,
         L"Zentile started the separation of the monitors, but this could not be recorded in "
         L"info.ini in D:\\Wall."
         L"\r\n\r\nThe disk is full.\r\n\r\nAnother program had info.ini open: a viewer or "
         L"editor, a virus scanner, or a backup or sync program.\r\n\r\n"
         L"The next start of Zentile will show \"Resume\", as if the monitors were still joined.",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        EXPECT_EQ(NotRecordedText(c.change, L"D:\\Wall", L"The disk is full.", c.fileInUse,
                                  c.recordsJoined, {L"2X2", L"Resume"}),
                  c.text);
    }
}
