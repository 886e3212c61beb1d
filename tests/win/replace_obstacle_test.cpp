// The record of the wall's state, prepared before "2X2" and "Resume" start
// anything, against real files: what keeps it from being made, that a refusal
// leaves no trace, that a moment's hold by a reader is waited for, and that the
// prepared copy goes in place only at its commit, or goes.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "access_lists.h"
#include "core/settings.h"
#include "platform/handles.h"
#include "platform/profile.h"
#include "platform/replace_steps.h"
#include "temp_dir.h"

using namespace zentile;

namespace {

const char kSettings[] = "[Main]\r\nCombo=0\r\nCOUNT=2\r\n\r\n[Notes]\r\nHall=B\r\n";
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Another program's reader of `path`, as a viewer, a virus scanner, a backup or
// sync program or the search indexer opens a file: sharing everything.
UniqueHandle Reader(const std::wstring& path)
{
    return UniqueHandle(
        ::CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
}

// One step made to fail with `error`, or to run `before` first.
class Steps : public ReplaceSteps {
public:
    enum Step { None, OpenOriginal_, CreateTemporary_, Write_, Flush_, CarryOver_, Rename_ };
    Step failing = None;
    DWORD error = ERROR_SUCCESS;
    std::function<void()> duringCopy;  // run in the middle of making the copy
    std::function<void()> onWait;      // run at each pause for a holder
    std::function<void()> beforeRename;
    int renameRefusals = 0;  // renames refused, as another program's handle refuses them
    int renames = 0;         // renames tried
    int waits = 0;           // the pauses for a holder, which take no time here
    DWORD waitedMs = 0;      // and how long they would have lasted

    DWORD OpenOriginal(const std::wstring& path, UniqueHandle& file) override
    {
        return failing == OpenOriginal_ ? error : ReplaceSteps::OpenOriginal(path, file);
    }
    void WaitForHolder(DWORD milliseconds) override
    {
        ++waits;
        waitedMs += milliseconds;
        if (onWait)
            onWait();
    }
    DWORD CreateTemporary(const std::wstring& d, UniqueHandle& f, std::wstring& p) override
    {
        return failing == CreateTemporary_ ? error : ReplaceSteps::CreateTemporary(d, f, p);
    }
    DWORD Write(HANDLE f, const char* d, DWORD n, DWORD& written) override
    {
        return failing == Write_ ? error : ReplaceSteps::Write(f, d, n, written);
    }
    DWORD Flush(HANDLE f) override
    {
        if (duringCopy)
            duringCopy();
        return failing == Flush_ ? error : ReplaceSteps::Flush(f);
    }
    DWORD CarryOver(const std::wstring& o, const std::wstring& t) override
    {
        return failing == CarryOver_ ? error : ReplaceSteps::CarryOver(o, t);
    }
    DWORD Rename(const std::wstring& o, const std::wstring& t) override
    {
        ++renames;
        if (beforeRename)
            beforeRename();
        if (renameRefusals > 0) {
            --renameRefusals;
            return ERROR_ACCESS_DENIED;
        }
        return failing == Rename_ ? error : ReplaceSteps::Rename(o, t);
    }
};

PreparedProfileWrite PrepareJoined(const TempDir& dir, ReplaceSteps& steps)
{
    return PrepareProfileText(dir.File(L"info.ini"), kSettingsSection, kKeyCombo, kComboJoined,
                              steps);
}

}  // namespace

// Each refusal that the files themselves make, with what its code establishes,
// found before any copy is made.
TEST(ReplaceObstacle, ARefusalIsFoundBeforeTheCopyAndLeavesNoTrace)
{
    struct Case {
        const char* name;
        std::function<UniqueHandle(const TempDir&)> arrange;  // returns a hold to keep
        ReplaceObstacle obstacle;
        DWORD error;
    };
    const auto holdWith = [](DWORD access, DWORD share) {
        return [access, share](const TempDir& dir) {
            UniqueHandle held(::CreateFileW(dir.File(L"info.ini").c_str(), access, share, nullptr,
                                            OPEN_EXISTING, 0, nullptr));
            EXPECT_TRUE(held.Valid());
            return held;
        };
    };
    const Case cases[] = {
        {"read-only",
         [](const TempDir& dir) {
             EXPECT_TRUE(
                 ::SetFileAttributesW(dir.File(L"info.ini").c_str(), FILE_ATTRIBUTE_READONLY));
             return UniqueHandle();
         },
         ReplaceObstacle::FileReadOnly, ERROR_ACCESS_DENIED},
        {"held unshared", holdWith(GENERIC_READ, 0), ReplaceObstacle::FileInUse,
         ERROR_SHARING_VIOLATION},
        {"read as the profile functions read, throughout",
         holdWith(GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE), ReplaceObstacle::FileInUse,
         ERROR_SHARING_VIOLATION},
        {"read, sharing everything", holdWith(GENERIC_READ, kShareAll), ReplaceObstacle::FileInUse,
         ERROR_SHARING_VIOLATION},
        {"written, sharing everything",
         holdWith(GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE),
         ReplaceObstacle::FileInUse, ERROR_SHARING_VIOLATION},
        {"a folder",
         [](const TempDir& dir) {
             dir.Remove(L"info.ini");
             EXPECT_TRUE(::CreateDirectoryW(dir.File(L"info.ini").c_str(), nullptr));
             return UniqueHandle();
         },
         ReplaceObstacle::FileIsAFolder, ERROR_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.Write(L"info.ini", kSettings);
        const UniqueHandle held = c.arrange(dir);
        ASSERT_TRUE(dir.AgeStamps(L"info.ini"));
        const FolderTrace before = dir.TraceOf(L"info.ini");

        Steps steps;
        PreparedProfileWrite combo = PrepareJoined(dir, steps);
        EXPECT_EQ(combo.Obstacle(), c.obstacle);
        EXPECT_EQ(combo.Error(), c.error);
        EXPECT_EQ(combo.Commit(), c.error) << "a refused write stays refused";
        EXPECT_TRUE(dir.TraceOf(L"info.ini") == before) << "no trace";
        if (c.obstacle == ReplaceObstacle::FileInUse)
            EXPECT_GT(steps.waits, 0) << "a hold is waited for before it refuses";
        else
            EXPECT_EQ(steps.waits, 0) << "only a hold is waited for";
        ::SetFileAttributesW(dir.File(L"info.ini").c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

// A folder that denies this account new files, holding a read-only info.ini: the
// folder is named first, since mending the file alone would still be refused,
// and finding that leaves no trace in the folder.
TEST(ReplaceObstacle, AFolderThatRefusesTheCopyIsNamedBeforeTheFile)
{
    TempDir dir;
    dir.Write(L"info.ini", kSettings);
    ASSERT_TRUE(::SetFileAttributesW(dir.File(L"info.ini").c_str(), FILE_ATTRIBUTE_READONLY));
    const std::wstring user = UserSid();
    ASSERT_FALSE(user.empty());
    ASSERT_TRUE(dir.AgeStamps(L"info.ini"));
    ASSERT_TRUE(
        SetAccessList(dir.Path(), L"D:P(D;;0x2;;;" + user + L")(A;OICI;FA;;;" + user + L")"));
    const FolderTrace before = dir.TraceOf(L"info.ini");
    Steps steps;
    PreparedProfileWrite combo = PrepareJoined(dir, steps);
    EXPECT_EQ(combo.Obstacle(), ReplaceObstacle::FolderRefusesNewFiles);
    EXPECT_EQ(combo.Error(), static_cast<std::uint32_t>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(dir.TraceOf(L"info.ini") == before) << "no trace";
    EXPECT_TRUE(SetAccessList(dir.Path(), L"D:P(A;OICI;FA;;;" + user + L")"));
    EXPECT_TRUE(::SetFileAttributesW(dir.File(L"info.ini").c_str(), FILE_ATTRIBUTE_NORMAL));
}

// A hold by another program is given about half a second to end: one that ends
// at the wait's last pause is still waited for, one that lasts past it refuses.
TEST(ReplaceObstacle, AHoldThatEndsWithinTheWaitIsWaitedForAndOneThatLastsIsRefused)
{
    TempDir dir;
    dir.Write(L"info.ini", kSettings);
    const auto hold = [&dir] { return Reader(dir.File(L"info.ini")); };
    int pauses = 0;
    {
        const UniqueHandle lasting = hold();
        ASSERT_TRUE(lasting.Valid());
        Steps steps;
        PreparedProfileWrite combo = PrepareJoined(dir, steps);
        EXPECT_EQ(combo.Obstacle(), ReplaceObstacle::FileInUse);
        pauses = steps.waits;
        EXPECT_GE(steps.waitedMs, 400u) << "about half a second";
        EXPECT_LE(steps.waitedMs, 1000u) << "about half a second";
    }
    UniqueHandle ending = hold();
    ASSERT_TRUE(ending.Valid());
    Steps steps;
    steps.onWait = [&] {
        if (steps.waits == pauses)
            ending.Reset();
    };
    PreparedProfileWrite combo = PrepareJoined(dir, steps);
    EXPECT_EQ(combo.Obstacle(), ReplaceObstacle::None) << combo.Error();
    EXPECT_EQ(steps.waits, pauses);
    EXPECT_EQ(combo.Commit(), static_cast<std::uint32_t>(ERROR_SUCCESS));
    EXPECT_NE(dir.Read(L"info.ini")->find("Combo=1"), std::string::npos);
}

// A failure while the copy is made: the system's reason, and an obstacle only
// where the code establishes one. The file and the folder keep their names.
TEST(ReplaceObstacle, AFailureWhileTheCopyIsMadeSaysOnlyWhatItsCodeEstablishes)
{
    struct Case {
        Steps::Step step;
        DWORD error;
        ReplaceObstacle obstacle;
    };
    const Case cases[] = {
        {Steps::CreateTemporary_, ERROR_ACCESS_DENIED, ReplaceObstacle::FolderRefusesNewFiles},
        {Steps::CreateTemporary_, ERROR_WRITE_PROTECT, ReplaceObstacle::Unexplained},
        {Steps::Write_, ERROR_DISK_FULL, ReplaceObstacle::DiskFull},
        {Steps::Flush_, ERROR_HANDLE_DISK_FULL, ReplaceObstacle::DiskFull},
        {Steps::Flush_, ERROR_NOT_READY, ReplaceObstacle::Unexplained},
        // The copy cannot get the file's security.
        {Steps::CarryOver_, ERROR_INVALID_OWNER, ReplaceObstacle::Unexplained},
        {Steps::OpenOriginal_, ERROR_NETNAME_DELETED, ReplaceObstacle::Unexplained},
    };
    for (const Case& c : cases) {
        // The copy is made with or without a file; the other steps need one.
        for (const bool withFile : {true, false}) {
            if (!withFile && c.step != Steps::CreateTemporary_)
                continue;
            SCOPED_TRACE(testing::Message() << withFile << " " << c.step << " " << c.error);
            TempDir dir;
            if (withFile)
                dir.Write(L"info.ini", kSettings);
            const std::vector<std::wstring> before = dir.SortedNames();
            Steps steps;
            steps.failing = c.step;
            steps.error = c.error;
            PreparedProfileWrite combo = PrepareJoined(dir, steps);
            EXPECT_EQ(combo.Obstacle(), c.obstacle);
            EXPECT_EQ(combo.Error(), c.error);
            EXPECT_EQ(dir.SortedNames(), before) << "the copy is gone";
            EXPECT_EQ(dir.Read(L"info.ini"),
                      withFile ? std::optional<std::string>(kSettings) : std::nullopt);
        }
    }
}

// The copy waits beside the file, which stays as it was until the commit; a
// copy that is not committed, because its tool could not start, goes.
TEST(ReplaceObstacle, APreparedCopyGoesInPlaceAtItsCommitOrGoes)
{
    TempDir dir;
    dir.Write(L"info.ini", kSettings);
    const std::string joined = "[Main]\r\nCombo=1\r\nCOUNT=2\r\n\r\n[Notes]\r\nHall=B\r\n";
    Steps steps;
    {
        PreparedProfileWrite combo = PrepareJoined(dir, steps);
        ASSERT_EQ(combo.Obstacle(), ReplaceObstacle::None);
        EXPECT_EQ(dir.Read(L"info.ini"), std::string(kSettings)) << "untouched until the commit";
        EXPECT_EQ(dir.Names().size(), 2u) << "the copy waits beside it";
    }
    EXPECT_EQ(dir.Read(L"info.ini"), std::string(kSettings)) << "dropped: as it was";
    EXPECT_EQ(dir.Names(), std::vector<std::wstring>{L"info.ini"}) << "the copy is gone";

    PreparedProfileWrite combo = PrepareJoined(dir, steps);
    EXPECT_EQ(combo.Commit(), static_cast<std::uint32_t>(ERROR_SUCCESS));
    const std::optional<std::string> written = dir.Read(L"info.ini");
    ASSERT_TRUE(written);
    EXPECT_NE(written->find("Combo=1"), std::string::npos) << *written;
    EXPECT_EQ(dir.Names(), std::vector<std::wstring>{L"info.ini"});

    TempDir fresh;
    PreparedProfileWrite created = PrepareJoined(fresh, steps);
    EXPECT_FALSE(fresh.Exists(L"info.ini")) << "no file until the commit";
    EXPECT_EQ(created.Commit(), static_cast<std::uint32_t>(ERROR_SUCCESS));
    EXPECT_EQ(fresh.Read(L"info.ini"), std::string("[Main]\r\nCombo=1\r\n"));
}

// A moment's hold at the rename, which the preparation's look could not see
// coming, is waited for: the rename is tried again until it is let through.
TEST(ReplaceObstacle, ARenameRefusedForAMomentIsTriedAgainAndCommits)
{
    TempDir dir;
    dir.Write(L"info.ini", kSettings);
    Steps steps;
    steps.renameRefusals = 2;
    PreparedProfileWrite combo = PrepareJoined(dir, steps);
    ASSERT_EQ(combo.Obstacle(), ReplaceObstacle::None);
    EXPECT_EQ(combo.Commit(), static_cast<std::uint32_t>(ERROR_SUCCESS));
    EXPECT_EQ(steps.renames, 3);
    EXPECT_EQ(steps.waits, 2) << "a pause after each refusal";
    EXPECT_NE(dir.Read(L"info.ini")->find("Combo=1"), std::string::npos);
    EXPECT_EQ(dir.Names(), std::vector<std::wstring>{L"info.ini"});
}

// A rename refused throughout is reported once about half a second of tries is
// over, with the file byte for byte as before and no copy left. Only a file that
// another program still has open is said to be in use.
TEST(ReplaceObstacle, ARenameRefusedThroughoutIsReportedAndLeavesTheFileAndNoCopy)
{
    const struct {
        const char* name;
        bool reader;  // a real reader opens the file after the preparation
        ReplaceObstacle obstacle;
    } cases[] = {
        {"another program's reader", true, ReplaceObstacle::FileInUse},
        {"a refusal with nobody holding the file", false, ReplaceObstacle::Unexplained},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.Write(L"info.ini", kSettings);
        Steps steps;
        UniqueHandle reader;
        if (c.reader) {
            steps.beforeRename = [&] {
                if (!reader)
                    reader = Reader(dir.File(L"info.ini"));
            };
        } else {
            steps.renameRefusals = 1000;
        }
        PreparedProfileWrite combo = PrepareJoined(dir, steps);
        ASSERT_EQ(combo.Obstacle(), ReplaceObstacle::None);
        EXPECT_EQ(combo.Commit(), static_cast<std::uint32_t>(ERROR_ACCESS_DENIED));
        EXPECT_TRUE(!c.reader || reader.Valid());
        EXPECT_EQ(combo.Obstacle(), c.obstacle);
        EXPECT_GT(steps.renames, 1) << "tried again";
        EXPECT_EQ(steps.waits, steps.renames - 1);
        EXPECT_GE(steps.waitedMs, 400u) << "about half a second";
        EXPECT_LE(steps.waitedMs, 1000u) << "about half a second";
        reader.Reset();
        EXPECT_EQ(dir.Read(L"info.ini"), std::string(kSettings));
        EXPECT_EQ(dir.Names(), std::vector<std::wstring>{L"info.ini"});
    }
}

// Another copy of Zentile starting meanwhile reads info.ini with the profile
// functions: a read that ends soon is waited for, and a read while the copy is
// made or waits still gets the file's values. Writing waits for the rename.
TEST(ReplaceObstacle, OtherProgramsMayReadTheFileWhileItsCopyIsMade)
{
    TempDir dir;
    dir.Write(L"info.ini", kSettings);
    const std::wstring ini = dir.File(L"info.ini");
    UniqueHandle reader(::CreateFileW(ini.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(reader.Valid());
    Steps steps;
    steps.onWait = [&reader] { reader.Reset(); };
    UINT countSeen = 0;
    steps.duringCopy = [&] {
        countSeen = ::GetPrivateProfileIntW(L"Main", L"COUNT", 7, ini.c_str());
    };
    PreparedProfileWrite combo = PrepareJoined(dir, steps);
    EXPECT_EQ(combo.Obstacle(), ReplaceObstacle::None) << combo.Error();
    EXPECT_EQ(steps.waits, 1) << "the read was waited for once";
    EXPECT_EQ(countSeen, 2u) << "the file's value, not the default";
    // Until the rename nobody else writes the file, so that no change made
    // meanwhile is lost under the copy; reading it still works.
    EXPECT_EQ(::GetPrivateProfileIntW(L"Main", L"COUNT", 7, ini.c_str()), 2u);
    const UniqueHandle writer(::CreateFileW(ini.c_str(), GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_FALSE(writer.Valid()) << "another program may not write it meanwhile";
    EXPECT_EQ(combo.Commit(), static_cast<std::uint32_t>(ERROR_SUCCESS));
}
