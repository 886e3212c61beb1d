// The one replacement of a user's file against real files: a run's temporary
// file is held while the run works, leftovers are looked for once a run and are
// only the program's own files that nobody holds, and a copy that a platform
// function edits by name goes in place only if it is still the copy that was filled.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/temp_names.h"
#include "platform/leftover_removal.h"
#include "platform/prepared_replacement.h"
#include "platform/win_error.h"
#include "temp_dir.h"
#include "under_wine.h"
#include "win_text.h"

using namespace zentile;

namespace {

std::vector<std::wstring> Temporaries(const TempDir& dir)
{
    std::vector<std::wstring> names;
    for (const std::wstring& name : dir.Names()) {
        if (IsRemovableLeftover(name))
            names.push_back(name);
    }
    return names;
}

ReplacementFill Filling(std::string bytes)
{
    return [bytes](ByteSource&, ReplacementSink& copy) { copy.Write(bytes.data(), bytes.size()); };
}

// Replaces info.ini in `dir` with `settings`, which `edit` then changes on the
// copy by the copy's name, as the settings write does. Whether the replacement
// went through; a refusal must be the file error of info.ini.
bool ReplaceSettingsEditedByName(const TempDir& dir, std::string_view settings,
                                 const std::function<bool(const std::wstring& path)>& edit)
{
    try {
        ReplaceFileSafely(dir.File(L"info.ini"), [&](ByteSource&, ReplacementSink& copy) {
            copy.Write(settings.data(), settings.size());
            copy.EditByName(edit);
        });
        return true;
    } catch (const UserError& e) {
        EXPECT_NE(e.Text().find(dir.File(L"info.ini")), std::wstring::npos) << e.Text();
        return false;
    }
}

}  // namespace

TEST(SafeReplace, ARunsCopySurvivesAnotherRunsCleanUpAndIsRenamedWhileHeld)
{
    TempDir dir;
    dir.Write(L"A1.txt", "old");
    ReplaceFileSafely(dir.File(L"A1.txt"), [&](ByteSource&, ReplacementSink& copy) {
        copy.Write("new", 3);
        ASSERT_EQ(Temporaries(dir).size(), 1u);
        // What a second copy of the program, starting now, does first.
        RemoveLeftoverTemporaries(dir.Path());
        EXPECT_EQ(Temporaries(dir).size(), 1u) << "the file of a run at work stays";
    });
    EXPECT_EQ(dir.Read(L"A1.txt"), "new");
    EXPECT_EQ(dir.Names(), std::vector<std::wstring>{L"A1.txt"});
}

// What the clean-up takes: exactly the program's own names that nobody holds
// open, whoever made them. The id in a name plays no part, this running test's
// own included; a holder that shares everything keeps its file, and a name that
// the search pattern matches but the program never makes stays.
TEST(SafeReplace, TheCleanUpRemovesOnlyTheProgramsOwnNamesThatNobodyHolds)
{
    TempDir dir;
    const auto self = static_cast<std::uint32_t>(::GetCurrentProcessId());
    const struct {
        std::wstring name;
        bool heldOpen;
        bool removed;
    } files[] = {
        {TemporaryFileName(0x100, 0), false, true},
        {TemporaryFileName(self, 0x7000), false, true},
        {TemporaryFileName(0x100, 1), true, false},
        {TemporaryFileName(self, 0x7001), true, false},
        {L"~zentile-notes.tmp", false, false},
        {TemporaryFileName(0x100, 2) + L".bak", false, false},
    };
    std::vector<UniqueHandle> held;
    for (const auto& f : files) {
        dir.Write(f.name, "leftover of a killed run");
        if (f.heldOpen)
            held.emplace_back(::CreateFileW(dir.File(f.name).c_str(), GENERIC_READ,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            nullptr, OPEN_EXISTING, 0, nullptr));
    }
    for (const UniqueHandle& h : held)
        ASSERT_TRUE(h.Valid());

    RemoveLeftoverTemporaries(dir.Path());
    held.clear();
    for (const auto& f : files) {
        SCOPED_TRACE(Utf8(f.name));
        EXPECT_EQ(dir.Read(f.name), f.removed
                                        ? std::nullopt
                                        : std::optional<std::string>("leftover of a killed run"));
    }
    EXPECT_EQ(dir.Names().size(), 4u) << "nothing else is taken";
}

TEST(SafeReplace, LeftoversAreLookedForOnceARunBeforeItsFirstReplacementInADirectory)
{
    TempDir dir;
    dir.Write(L"info.ini", "old");
    const std::wstring before = TemporaryFileName(0x100, 1);
    const std::wstring since = TemporaryFileName(0x104, 1);
    dir.Write(before, "left by a killed run");
    ReplaceFileSafely(dir.File(L"info.ini"), Filling("first"));
    EXPECT_FALSE(dir.Exists(before));
    dir.Write(since, "left by a run killed since");
    ReplaceFileSafely(dir.File(L"info.ini"), Filling("second"));
    EXPECT_EQ(dir.Read(L"info.ini"), "second");
    EXPECT_TRUE(dir.Exists(since)) << "one look a run; the next run removes it";
}

// While the profile function edits the copy by its name, the run cannot hold
// it, only pin it with an open that reads no data. Another run's clean-up in that
// span, followed by the function, which makes a missing file from nothing, must
// never leave the settings with the one key: the copy goes in place whole or not
// at all. Which of the two is the platform's. On both, the clean-up's unshared
// open passes the pin, which takes no part in sharing, and the copy is deleted
// once its last handle closes. Windows refuses every open of a file that waits
// to be deleted, the function's too, so the run refuses the replacement. Wine
// lets the function open and edit it; the run takes back the very file it filled
// and renames it into place.
TEST(SafeReplace, ACopyEditedByNameGoesInPlaceWholeOrNotAtAll)
{
    TempDir dir;
    const char settings[] = "[Main]\r\nCombo=0\r\nCOUNT=2\r\n[Wall]\r\nName=hall B\r\n";
    const char edited[] = "[Main]\r\nCombo=1\r\nCOUNT=2\r\n[Wall]\r\nName=hall B\r\n";
    dir.Write(L"info.ini", settings);
    const bool replaced = ReplaceSettingsEditedByName(dir, settings, [&](const std::wstring& path) {
        RemoveLeftoverTemporaries(dir.Path());
        return ::WritePrivateProfileStringW(L"Main", L"Combo", L"1", path.c_str()) != FALSE;
    });
    const bool editedInPlace = UnderWine();
    EXPECT_EQ(replaced, editedInPlace);
    EXPECT_EQ(dir.Read(L"info.ini"), editedInPlace ? edited : settings);
    EXPECT_EQ(dir.Names(), std::vector<std::wstring>{L"info.ini"}) << "no copy stays behind";
}

// Where the system lets a held file's name go at once (a deletion with the
// newer semantics, or a rename, neither of which a pin without data access
// prevents), the name may hold another file when the run takes the copy back,
// or none. The copy that was filled is then gone, and the replacement is
// refused rather than putting what is there in the settings' place.
TEST(SafeReplace, ACopyWhoseNameLostItsFileIsRefused)
{
    const struct {
        const char* what;
        bool profileWritesAgain;
    } cases[] = {
        {"the profile function makes a new file under the name", true},
        {"nothing is under the name any more", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const char settings[] = "[Main]\r\nCombo=0\r\nCOUNT=2\r\n";
        dir.Write(L"info.ini", settings);
        const bool replaced =
            ReplaceSettingsEditedByName(dir, settings, [&](const std::wstring& path) {
                if (!::MoveFileExW(path.c_str(), dir.File(L"taken.bin").c_str(), 0))
                    return false;
                return !c.profileWritesAgain ||
                       ::WritePrivateProfileStringW(L"Main", L"Combo", L"1", path.c_str()) != FALSE;
            });
        EXPECT_FALSE(replaced) << "the replacement is refused";
        EXPECT_EQ(dir.Read(L"info.ini"), settings);
        EXPECT_EQ(dir.Names(), (std::vector<std::wstring>{L"info.ini", L"taken.bin"}))
            << "the new file under the copy's name is removed with the copy";
    }
}
