// The check before "2X2" and "Resume" that their outcome can be recorded,
// against real files: what it finds, that it agrees with the settings write
// that follows, and that it leaves no trace.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "platform/handles.h"
#include "platform/profile.h"
#include "platform/safe_replace.h"
#include "temp_dir.h"

using namespace zentile;

namespace {

const char kSettings[] = "[Main]\r\nCombo=1\r\nCOUNT=2\r\n\r\n[Notes]\r\nHall=B\r\n";

// A folder that refuses new files, as a program folder of a standard user does:
// the copy of a replacement cannot be made.
class NoNewFiles final : public ReplaceSteps {
public:
    DWORD CreateTemporary(const std::wstring&, UniqueHandle&, std::wstring&) override
    {
        return ERROR_ACCESS_DENIED;
    }
};

std::vector<std::wstring> SortedNames(const TempDir& dir)
{
    std::vector<std::wstring> names = dir.Names();
    std::sort(names.begin(), names.end());
    return names;
}

FILETIME LastWrite(const std::wstring& path)
{
    FILETIME written{};
    const UniqueHandle file(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_TRUE(file.Valid());
    EXPECT_TRUE(::GetFileTime(file.Get(), nullptr, nullptr, &written));
    return written;
}

// Gives the file a time stamp long past, so that any change to it shows.
void SetOldTimeStamp(const std::wstring& path)
{
    const UniqueHandle file(
        ::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(file.Valid());
    SYSTEMTIME when{2001, 3, 0, 4, 5, 6, 7, 0};
    FILETIME stamp{};
    ASSERT_TRUE(::SystemTimeToFileTime(&when, &stamp));
    ASSERT_TRUE(::SetFileTime(file.Get(), &stamp, &stamp, &stamp));
}

bool SameTime(const FILETIME& a, const FILETIME& b)
{
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// The check finds `expected`; the settings write that follows agrees (it fails
// exactly when the check found an obstacle), and neither leaves a file behind.
void ExpectCheckAndWriteAgree(const TempDir& dir, const ReplaceCheck& expected)
{
    const std::wstring ini = dir.File(L"info.ini");
    const std::vector<std::wstring> before = SortedNames(dir);
    EXPECT_EQ(CheckReplacement(ini), expected);
    EXPECT_EQ(SortedNames(dir), before) << "the check leaves no file behind";
    const std::uint32_t written =
        WriteProfileText(ini, kSettingsSection, kKeyCombo, kComboSeparate);
    EXPECT_EQ(written == ERROR_SUCCESS, expected.obstacle == ReplaceObstacle::None) << written;
    EXPECT_EQ(SortedNames(dir).size(), std::max<std::size_t>(before.size(), 1u))
        << "the write leaves no copy behind";
}

}  // namespace

TEST(ReplaceCheck, AWritableFileIsReplaceableAndTheCheckLeavesNoTrace)
{
    TempDir dir;
    const std::wstring ini = dir.File(L"info.ini");
    dir.Write(L"info.ini", kSettings);
    SetOldTimeStamp(ini);
    const FILETIME stamp = LastWrite(ini);

    EXPECT_EQ(CheckReplacement(ini), ReplaceCheck{});
    EXPECT_EQ(dir.Read(L"info.ini"), std::string(kSettings));
    EXPECT_TRUE(SameTime(LastWrite(ini), stamp)) << "the time stamp is kept";
    EXPECT_EQ(dir.Names(), std::vector<std::wstring>{L"info.ini"}) << "no other file";

    ExpectCheckAndWriteAgree(dir, ReplaceCheck{});
}

TEST(ReplaceCheck, NoFileIsReplaceableWhereANewFileCanBeMade)
{
    TempDir dir;
    EXPECT_EQ(CheckReplacement(dir.File(L"info.ini")), ReplaceCheck{});
    EXPECT_TRUE(dir.Names().empty()) << "the check creates nothing";
    ExpectCheckAndWriteAgree(dir, ReplaceCheck{});
}

TEST(ReplaceCheck, AReadOnlyFileIsRefusedAsTheReplacementRefusesIt)
{
    TempDir dir;
    const std::wstring ini = dir.File(L"info.ini");
    dir.Write(L"info.ini", kSettings);
    ASSERT_TRUE(::SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_READONLY));
    ExpectCheckAndWriteAgree(dir, {ReplaceObstacle::FileNotWritable, ERROR_ACCESS_DENIED});
    EXPECT_EQ(::GetFileAttributesW(ini.c_str()) & FILE_ATTRIBUTE_READONLY,
              static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(::SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(dir.Read(L"info.ini"), std::string(kSettings));
}

// However the other program opened the file, the rename over it fails while it
// holds it; so does the check.
TEST(ReplaceCheck, AFileHeldOpenByAnotherProgramIsInUse)
{
    for (const DWORD share :
         {DWORD{0}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE}}) {
        SCOPED_TRACE(share);
        TempDir dir;
        dir.Write(L"info.ini", kSettings);
        {
            const UniqueHandle held(::CreateFileW(dir.File(L"info.ini").c_str(), GENERIC_READ,
                                                  share, nullptr, OPEN_EXISTING, 0, nullptr));
            ASSERT_TRUE(held.Valid());
            ExpectCheckAndWriteAgree(dir, {ReplaceObstacle::FileInUse, ERROR_SHARING_VIOLATION});
        }
        EXPECT_EQ(dir.Read(L"info.ini"), std::string(kSettings));
    }
}

TEST(ReplaceCheck, AFolderNamedLikeTheFileIsNoFileToReplace)
{
    TempDir dir;
    ASSERT_TRUE(::CreateDirectoryW(dir.File(L"info.ini").c_str(), nullptr));
    ExpectCheckAndWriteAgree(dir, {ReplaceObstacle::FileIsAFolder, ERROR_ACCESS_DENIED});
    EXPECT_EQ(::GetFileAttributesW(dir.File(L"info.ini").c_str()) & FILE_ATTRIBUTE_DIRECTORY,
              static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
}

TEST(ReplaceCheck, AFolderThatRefusesNewFilesRefusesTheCopyWithOrWithoutTheFile)
{
    NoNewFiles steps;
    {
        SCOPED_TRACE("no file");
        TempDir dir;
        EXPECT_EQ(CheckReplacement(dir.File(L"info.ini"), steps),
                  (ReplaceCheck{ReplaceObstacle::FolderRefusesNewFiles, ERROR_ACCESS_DENIED}));
        EXPECT_TRUE(dir.Names().empty());
    }
    {
        SCOPED_TRACE("a writable file");
        TempDir dir;
        dir.Write(L"info.ini", kSettings);
        EXPECT_EQ(CheckReplacement(dir.File(L"info.ini"), steps),
                  (ReplaceCheck{ReplaceObstacle::FolderRefusesNewFiles, ERROR_ACCESS_DENIED}));
        EXPECT_EQ(dir.Read(L"info.ini"), std::string(kSettings));
        EXPECT_EQ(dir.Names(), std::vector<std::wstring>{L"info.ini"});
    }
}
