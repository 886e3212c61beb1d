// The thin Win32 adapters, against the real platform under Wine.
#include <windows.h>

#include <shlwapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "config/reassign.h"
#include "core/command_lines.h"
#include "core/path.h"
#include "core/settings.h"
#include "core/temp_names.h"
#include "launch/launcher.h"
#include "platform/display_modes.h"
#include "platform/file_lookup.h"
#include "platform/handles.h"
#include "platform/module_path.h"
#include "platform/profile.h"
#include "platform/restart.h"
#include "platform/shell.h"
#include "temp_dir.h"

using namespace zentile;

TEST(Profile, MissingFileSectionOrKeyGiveTheDefault)
{
    TempDir dir;
    const std::wstring ini = dir.File(L"info.ini");
    EXPECT_EQ(ReadProfileInt(ini, kSettingsSection, L"COUNT", 4), 4u);
    EXPECT_FALSE(dir.Exists(L"info.ini"));  // reading creates nothing

    dir.Write(L"info.ini", "[Other]\r\nCOUNT=2\r\nCombo=1\r\n");
    EXPECT_EQ(ReadProfileInt(ini, kSettingsSection, L"COUNT", 4), 4u);
    EXPECT_EQ(ReadProfileInt(ini, kSettingsSection, L"Combo", 0), 0u);

    dir.Write(L"info.ini", "[main]\r\ncount = 2\r\nCombo=257\r\nMonitor1=-3\r\nMonitor2=abc\r\n");
    EXPECT_EQ(ReadProfileInt(ini, kSettingsSection, L"COUNT", 4), 2u);
    EXPECT_EQ(ReadProfileInt(ini, kSettingsSection, L"Combo", 0), 257u);
    EXPECT_EQ(static_cast<std::int32_t>(ReadProfileInt(ini, kSettingsSection, L"Monitor1", 1)), -3);
    EXPECT_EQ(ReadProfileInt(ini, kSettingsSection, L"Monitor2", 2),
              0u);  // not a number: what the platform gives
    EXPECT_EQ(ReadProfileInt(ini, kSettingsSection, L"Monitor3", 3), 3u);
}

TEST(Profile, AUtf16FileIsReadLikeAnyOther)
{
    TempDir dir;
    const std::wstring text = L"\uFEFF[Main]\r\nCOUNT=2\r\nCombo=1\r\n";
    dir.Write(L"info.ini", std::string_view(reinterpret_cast<const char*>(text.data()),
                                            text.size() * sizeof(wchar_t)));
    EXPECT_EQ(ReadProfileInt(dir.File(L"info.ini"), kSettingsSection, L"COUNT", 4), 2u);
    EXPECT_EQ(ReadProfileInt(dir.File(L"info.ini"), kSettingsSection, L"Combo", 0), 1u);
}

TEST(Profile, WriteToAMissingFileCreatesMainWithTheOneKey)
{
    TempDir dir;
    EXPECT_EQ(WriteProfileText(dir.File(L"info.ini"), kSettingsSection, kKeyCombo, kComboJoined),
              0u);
    EXPECT_EQ(dir.Read(L"info.ini"), "[Main]\r\nCombo=1\r\n");
    EXPECT_EQ(dir.Names(), std::vector<std::wstring>{L"info.ini"}) << "no copy stays behind";
}

TEST(Profile, WriteLeavesEveryOtherSectionKeyAndValueAlone)
{
    TempDir dir;
    dir.Write(L"info.ini",
              "; wall in hall B\r\n[Main]\r\nCombo=1\r\nCOUNT=2\r\nSETTING=1\r\n4KSETTING=0\r\n"
              "Monitor0=3\r\n[Gridweld]\r\nCombo=7\r\n");
    EXPECT_EQ(WriteProfileText(dir.File(L"info.ini"), kSettingsSection, kKeyCombo, kComboSeparate),
              0u);
    EXPECT_EQ(dir.Read(L"info.ini"),
              "; wall in hall B\r\n[Main]\r\nCombo=0\r\nCOUNT=2\r\nSETTING=1\r\n4KSETTING=0\r\n"
              "Monitor0=3\r\n[Gridweld]\r\nCombo=7\r\n");
    EXPECT_EQ(dir.Names(), std::vector<std::wstring>{L"info.ini"}) << "no copy stays behind";
    EXPECT_EQ(WriteProfileText(dir.File(L"info.ini"), kSettingsSection, kKeySetting, kSettingDone),
              0u);
    EXPECT_EQ(dir.Read(L"info.ini"),
              "; wall in hall B\r\n[Main]\r\nCombo=0\r\nCOUNT=2\r\nSETTING=0\r\n4KSETTING=0\r\n"
              "Monitor0=3\r\n[Gridweld]\r\nCombo=7\r\n");
}

TEST(Profile, AFileLockedByAnotherProgramIsNotChanged)
{
    TempDir dir;
    dir.Write(L"info.ini", "[Main]\r\nCombo=1\r\n");
    UniqueHandle held(::CreateFileW(dir.File(L"info.ini").c_str(), GENERIC_READ, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held.Valid());
    EXPECT_EQ(WriteProfileText(dir.File(L"info.ini"), kSettingsSection, kKeyCombo, kComboSeparate),
              static_cast<std::uint32_t>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(ReadProfileInt(dir.File(L"info.ini"), kSettingsSection, kKeyCombo, 7),
              7u);  // unreadable: the default
    held.Reset();
    EXPECT_EQ(dir.Read(L"info.ini"), "[Main]\r\nCombo=1\r\n");
}

TEST(Profile, AFileThatMayNotBeWrittenIsNotChangedAndNoCopyStays)
{
    TempDir dir;
    {
        SCOPED_TRACE("read-only");
        dir.Write(L"info.ini", "[Main]\r\nCombo=1\r\n");
        ASSERT_TRUE(::SetFileAttributesW(dir.File(L"info.ini").c_str(), FILE_ATTRIBUTE_READONLY));
        EXPECT_EQ(
            WriteProfileText(dir.File(L"info.ini"), kSettingsSection, kKeyCombo, kComboSeparate),
            static_cast<std::uint32_t>(ERROR_ACCESS_DENIED));
        ASSERT_TRUE(::SetFileAttributesW(dir.File(L"info.ini").c_str(), FILE_ATTRIBUTE_NORMAL));
        EXPECT_EQ(dir.Read(L"info.ini"), "[Main]\r\nCombo=1\r\n");
        EXPECT_EQ(dir.Names().size(), 1u);
    }
    {
        SCOPED_TRACE("held open for reading by another program");
        UniqueHandle held(::CreateFileW(dir.File(L"info.ini").c_str(), GENERIC_READ,
                                        FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held.Valid());
        EXPECT_EQ(
            WriteProfileText(dir.File(L"info.ini"), kSettingsSection, kKeyCombo, kComboSeparate),
            static_cast<std::uint32_t>(ERROR_SHARING_VIOLATION));
        held.Reset();
        EXPECT_EQ(dir.Read(L"info.ini"), "[Main]\r\nCombo=1\r\n");
        EXPECT_EQ(dir.Names().size(), 1u);
    }
    {
        SCOPED_TRACE("missing directory");
        EXPECT_NE(WriteProfileText(dir.File(L"gone\\info.ini"), kSettingsSection, kKeyCombo,
                                   kComboJoined),
                  0u);
        EXPECT_FALSE(dir.Exists(L"gone"));
    }
}

// The settings write goes through the one safe replacement, which first removes
// what killed runs left; which files that takes is the safe replacement's to test.
TEST(Profile, AWriteFirstRemovesALeftoverThatNobodyHolds)
{
    TempDir dir;
    dir.Write(L"info.ini", "[Main]\r\nCombo=1\r\n");
    const std::wstring leftover = TemporaryFileName(0x100, 0x7001);
    dir.Write(leftover, "[Main]\r\nCombo=");
    EXPECT_EQ(WriteProfileText(dir.File(L"info.ini"), kSettingsSection, kKeyCombo, kComboSeparate),
              0u);
    EXPECT_EQ(dir.Read(L"info.ini"), "[Main]\r\nCombo=0\r\n");
    EXPECT_FALSE(dir.Exists(leftover));
    EXPECT_EQ(dir.Names().size(), 1u) << "nothing else stays behind";
}

// "\\\Zentile.exe" is left out: Wine 8 gives "\\" as the documented rule does (the
// trailing name and the backslash before it go; the core's own test holds that),
// Wine 10 keeps the third backslash. No module path has that form.
TEST(ProgramDirectory, AgreesWithTheShellsRemoveFileSpec)
{
    for (const wchar_t* path :
         {L"C:\\Zentile.exe", L"C:\\a\\b\\Zentile.exe", L"Z:\\tmp\\with blank\\Zentile.exe",
          L"\\\\server\\share\\Zentile.exe", L"\\\\server\\share", L"Zentile.exe", L"C:\\", L"C:",
          L"\\x.exe", L"C:x.exe", L"C:\\a\\", L"Z:\\W\u00e4nde\\Zentile.exe", L"\\\\server",
          L"C:Zentile.exe"}) {
        SCOPED_TRACE(path);
        std::wstring shell(path);
        shell.resize(shell.size() + 1);
        ::PathRemoveFileSpecW(shell.data());
        EXPECT_EQ(RemoveFileSpec(path), std::wstring(shell.c_str()));
    }
}

TEST(ProgramDirectory, ModuleFileNameIsTheRunningExe)
{
    const std::wstring exe = ModuleFileName();
    EXPECT_GE(exe.size(), 14u);
    EXPECT_EQ(exe.substr(exe.size() - 14), L"\\win_tests.exe");
    EXPECT_NE(::GetFileAttributesW(exe.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(Restart, RegistersTheMarkerWithFlagsZero)
{
    static std::wstring seenLine;
    static DWORD seenFlags = 0xFFFF;
    static int calls = 0;
    const RestartRegistrar recorder = [](PCWSTR line, DWORD flags) -> HRESULT {
        seenLine = line ? line : L"<null>";
        seenFlags = flags;
        ++calls;
        return S_OK;
    };
    EXPECT_EQ(RegisterForRestart(recorder), S_OK);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seenLine, L"/restarted");
    EXPECT_EQ(seenFlags, 0u);
    // The real registration succeeds on this platform too.
    EXPECT_EQ(RegisterForRestart(), S_OK);
}

TEST(Shell, TheSystemsInterpreterExists)
{
    const std::wstring cmd = InterpreterPath(SystemDirectory());
    EXPECT_NE(::GetFileAttributesW(cmd.c_str()), INVALID_FILE_ATTRIBUTES)
        << std::string(cmd.begin(), cmd.end());
}

TEST(Shell, AProgramThatCannotBeStartedReportsWhy)
{
    TempDir dir;
    const StartResult r = ShellOpen(dir.File(L"missing.exe"), L"/u /c x", dir.Path());
    EXPECT_FALSE(r.started);
    EXPECT_TRUE(r.error == ERROR_FILE_NOT_FOUND || r.error == ERROR_PATH_NOT_FOUND) << r.error;
}

TEST(DisplayModes, ReportTheScreenOfThisDisplay)
{
    const char* env = std::getenv("ZENTILE_SCREEN_WIDTH");
    ASSERT_NE(env, nullptr);
    const int width = std::atoi(env);
    EXPECT_EQ(PrimaryScreenWidth(), width);
    const auto modes = DisplayModeWidths();
    ASSERT_FALSE(modes.empty());
    EXPECT_NE(std::find(modes.begin(), modes.end(), width), modes.end());
}

namespace {
// This process's search path, which the tool lookup reads, set for one test.
class SearchPathFor {
public:
    explicit SearchPathFor(const std::wstring& value) : m_old(EnvironmentValue(L"PATH"))
    {
        ::SetEnvironmentVariableW(L"PATH", value.c_str());
    }
    ~SearchPathFor() { ::SetEnvironmentVariableW(L"PATH", m_old.c_str()); }
    SearchPathFor(const SearchPathFor&) = delete;
    SearchPathFor& operator=(const SearchPathFor&) = delete;

private:
    std::wstring m_old;
};
}  // namespace

TEST(ToolLookup, AFileIsThereAndAFolderOrNothingIsNot)
{
    TempDir dir;
    dir.Write(L"Gridweld.exe", "MZ");
    ASSERT_TRUE(::CreateDirectoryW(dir.File(L"A1.txt").c_str(), nullptr));
    EXPECT_TRUE(FileIsThere(dir.File(L"Gridweld.exe")));
    EXPECT_FALSE(FileIsThere(dir.File(L"A1.txt")));
    EXPECT_FALSE(FileIsThere(dir.File(L"Modeswap.exe")));
    EXPECT_FALSE(FileIsThere(dir.File(L"gone\\Modeswap.exe")));
    EXPECT_FALSE(FileIsThere(dir.File(L"Gridweld.exe\\A1.txt")));
}

TEST(ToolLookup, TheToolIsFoundInTheProgramDirectoryOrInAnyFolderOfTheSearchPath)
{
    TempDir program(L"wall");
    TempDir first(L"tools one");
    TempDir second(L"tools two");
    program.Write(L"A1.txt", "layout");
    // A folder that is gone, a quoted one, an empty entry, and a last one.
    const SearchPathFor path(first.File(L"gone") + L";\"" + first.Path() + L"\";;" + second.Path());
    const std::wstring missing =
        L"Zentile could not find Gridweld.exe in " + program.Path() + L" or on the search path.";

    EXPECT_EQ(MissingFileText(kJoinFhdFour, program.Path()), missing);
    // A folder of the tool's name is no tool.
    ASSERT_TRUE(::CreateDirectoryW(second.File(L"Gridweld.exe").c_str(), nullptr));
    EXPECT_EQ(MissingFileText(kJoinFhdFour, program.Path()), missing);
    ASSERT_TRUE(::RemoveDirectoryW(second.File(L"Gridweld.exe").c_str()));

    for (const TempDir* place : {&program, &first, &second}) {
        SCOPED_TRACE(std::string(place->Path().begin(), place->Path().end()));
        place->Write(L"Gridweld.exe", "MZ");
        EXPECT_EQ(MissingFileText(kJoinFhdFour, program.Path()), L"");
        place->Remove(L"Gridweld.exe");
    }
}

TEST(ToolLookup, AMissingToolIsNamedBeforeAMissingLayoutFile)
{
    TempDir program(L"wall");
    TempDir onPath(L"tools");
    const SearchPathFor path(onPath.Path());
    const std::wstring noTool =
        L"Zentile could not find Gridweld.exe in " + program.Path() + L" or on the search path.";
    const std::wstring noLayout =
        L"Zentile could not find the layout file A1_off.txt in " + program.Path() + L".";

    EXPECT_EQ(MissingFileText(kSeparateFhd, program.Path()), noTool);
    onPath.Write(L"Gridweld.exe", "MZ");
    EXPECT_EQ(MissingFileText(kSeparateFhd, program.Path()), noLayout);
    // The tool opens the layout file in its working directory, the program directory.
    onPath.Write(L"A1_off.txt", "off");
    EXPECT_EQ(MissingFileText(kSeparateFhd, program.Path()), noLayout);
    program.Write(L"A1_off.txt", "off");
    EXPECT_EQ(MissingFileText(kSeparateFhd, program.Path()), L"");

    EXPECT_EQ(MissingFileText(kConfirm, program.Path()),
              L"Zentile could not find Modeswap.exe in " + program.Path() +
                  L" or on the search path.");
    program.Write(L"Modeswap.exe", "MZ");
    EXPECT_EQ(MissingFileText(kConfirm, program.Path()), L"");
}
