// Whether the wall is joined, as info.ini records it: an action whose outcome
// the file cannot record starts nothing, the countdown separates even so, and a
// Unicode info.ini stays as the platform's own profile write leaves it.
#include <gtest/gtest.h>

#include <algorithm>

#include "harness.h"
#include "platform/handles.h"
#include "ui/resource.h"

using namespace e2e;
using namespace uidriver;

namespace {

const char kSeparate[] = "[Main]\r\nCombo=0\r\nCOUNT=4\r\n[Other]\r\nCombo=7\r\n";
const char kJoined[] = "[Main]\r\nCombo=1\r\nCOUNT=4\r\n[Other]\r\nCombo=7\r\n";

const wchar_t kCannotRecord[] =
    L"Zentile cannot record the state of the monitors in info.ini in %s.\r\n\r\n%r\r\n\r\n";
const wchar_t kNothingStarted[] = L" Then start Zentile again.\r\n\r\nNothing was started.";

bool ReadOnly(const ProgramDir& dir, const wchar_t* name)
{
    const DWORD attributes = ::GetFileAttributesW(dir.File(name).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// Another program that keeps a file of `dir` open for reading, sharing
// everything, as viewers, virus scanners, backup and sync programs open files:
// open once Holding, until Release, or, with `afterClickMs`, until that long
// after the next click, as a scanner lets go a moment after a file was looked
// at. Its signals stay outside the program folder. Ended by its id at the end.
class FileHolder {
public:
    FileHolder(const ProgramDir& dir, const wchar_t* name,
               std::optional<DWORD> afterClickMs = std::nullopt)
        : m_process(uidriver::Process::Start(
              EnvPath("ZENTILE_DOUBLES") + L"\\file_holder.exe",
              L"\"" + dir.File(name) + L"\" \"" + m_signals.Path() + L"\"" +
                  (afterClickMs ? L" " + std::to_wstring(*afterClickMs) : L""),
              m_signals.Path()))
    {
    }
    ~FileHolder()
    {
        if (!m_process.WaitForExit(0))
            m_process.Kill();
    }
    // Whether it holds the file, once it does (false when it could not open it).
    bool Holding() const
    {
        return WaitUntil([&] { return m_signals.Exists(L"holding") || m_process.WaitForExit(0); },
                         kStateTimeoutMs) &&
               m_signals.Exists(L"holding");
    }
    void Release() const { m_signals.Write(L"release", ""); }
    // Whether it has let go of the file, once it has.
    bool Released() const
    {
        return m_process.WaitForExit(kStateTimeoutMs) && m_signals.Exists(L"released");
    }

private:
    TempDir m_signals{L"holder"};
    uidriver::Process m_process;
};

// Another program's hold on a file, shared with nobody.
zentile::UniqueHandle Hold(const ProgramDir& dir, const wchar_t* name)
{
    return zentile::UniqueHandle(
        ::CreateFileW(dir.File(name).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
}

// Presses the action button, and expects the refusal `text` (with %s for the
// folder and %r for the reason of `error`), after which the program ends with
// nothing started.
void ExpectRefused(const ProgramDir& dir, int button, const std::wstring& text, DWORD error,
                   const wchar_t* shot = nullptr)
{
    START_ZENTILE(app, main, dir);
    const WindowState before = ReadWindow(main);
    ASSERT_TRUE(before.Child(button) != nullptr && before.Child(button)->visible);
    Click(Child(main, button));
    HWND box = app.WaitForDialog(L"Zentile");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(StaticText(box), Filled(text, dir.Path(), SystemMessage(error)));
    if (shot != nullptr)
        Screenshot(box, shot);
    PressWhenInFront(box, VK_RETURN);
    EXPECT_TRUE(app.WaitForExit());
    ASSERT_TRUE(app.WaitForAllEnded());
    EXPECT_TRUE(dir.Runs().empty()) << "nothing was started";
}

}  // namespace

TEST(Recording, AReadOnlyInfoIniRefusesTheJoinAndTheSeparation)
{
    struct Case {
        const char* ini;
        int button;
    };
    for (const Case c : {Case{kSeparate, IDOK}, Case{kJoined, IDC_RESUME}}) {
        SCOPED_TRACE(c.button);
        ProgramDir dir;
        dir.Write(L"info.ini", c.ini);
        ASSERT_TRUE(::SetFileAttributesW(dir.File(L"info.ini").c_str(), FILE_ATTRIBUTE_READONLY));
        ASSERT_TRUE(dir.AgeStamps(L"info.ini"));
        const FolderTrace before = dir.TraceOf(L"info.ini");
        ExpectRefused(dir, c.button,
                      std::wstring(kCannotRecord) +
                          L"info.ini is read-only. Clear its read-only attribute." +
                          kNothingStarted,
                      ERROR_ACCESS_DENIED, c.button == IDOK ? L"cannot-record-box" : nullptr);
        EXPECT_EQ(dir.Read(L"info.ini"), std::string(c.ini));
        EXPECT_TRUE(ReadOnly(dir, L"info.ini"));
        EXPECT_TRUE(dir.TraceOf(L"info.ini") == before)
            << "no trace: names and time stamps as they were";
    }
}

// A reader that shares everything keeps info.ini from being replaced as surely
// as any other open handle: it is found before anything starts.
TEST(Recording, AnInfoIniThatAnotherProgramHasOpenRefusesTheJoin)
{
    ProgramDir dir;
    dir.Write(L"info.ini", kSeparate);
    ASSERT_TRUE(dir.AgeStamps(L"info.ini"));
    const FolderTrace before = dir.TraceOf(L"info.ini");
    {
        const FileHolder holder(dir, L"info.ini");
        ASSERT_TRUE(holder.Holding());
        ExpectRefused(dir, IDOK,
                      std::wstring(kCannotRecord) +
                          L"Another program has info.ini open: a viewer or editor, a virus "
                          L"scanner, or a backup or sync program. Close it or wait a moment." +
                          kNothingStarted,
                      ERROR_SHARING_VIOLATION, L"cannot-record-box-held");
        holder.Release();
        EXPECT_TRUE(holder.Released());
    }
    EXPECT_EQ(dir.Read(L"info.ini"), std::string(kSeparate));
    EXPECT_TRUE(dir.TraceOf(L"info.ini") == before)
        << "no trace: names and time stamps as they were";
}

// A reader that lets go a moment after the click, as a scanner does, is waited
// for: the join starts and is recorded, and no box says anything.
TEST(Recording, AReaderThatLetsGoAMomentAfterTheClickIsWaitedFor)
{
    ProgramDir dir;
    dir.Write(L"info.ini", kSeparate);
    START_ZENTILE(app, main, dir);
    const FileHolder holder(dir, L"info.ini", 200);
    ASSERT_TRUE(holder.Holding());
    // One click, not the driver's Click: the holder's low-level mouse hook keeps the
    // click from Zentile until the holder has seen it, and a driver that finds
    // Zentile's queue empty meanwhile would take the click as lost and click again.
    WaitForInputReady(main);
    SendClick(CentreOf(Child(main, IDOK)));
    HWND check = app.WaitForConfirmation();
    ASSERT_NE(check, nullptr) << (app.HasWindowWithCaption(L"Zentile") ? "refused" : "");
    EXPECT_TRUE(holder.Released());
    EXPECT_EQ(Started(dir.WaitForRuns(1)), std::vector<std::wstring>{L"Gridweld.exe A1.txt"});
    EXPECT_EQ(dir.Read(L"info.ini"), std::string(kJoined)) << "the join is recorded";
    EXPECT_FALSE(app.HasWindowWithCaption(L"Zentile")) << "no box";
    Click(Child(check, IDCANCEL));  // "OK": the monitors stay joined
    EXPECT_TRUE(app.WaitForExit());
    ASSERT_TRUE(app.WaitForAllEnded());
    EXPECT_EQ(dir.Read(L"info.ini"), std::string(kJoined));
}

TEST(Recording, AFolderNamedInfoIniRefusesTheJoin)
{
    ProgramDir dir;
    ASSERT_TRUE(::CreateDirectoryW(dir.File(L"info.ini").c_str(), nullptr));
    ASSERT_TRUE(dir.AgeStamps(L"info.ini"));
    const FolderTrace before = dir.TraceOf(L"info.ini");
    ExpectRefused(dir, IDOK,
                  std::wstring(kCannotRecord) +
                      L"A folder has the name info.ini. Rename or remove that folder." +
                      kNothingStarted,
                  ERROR_ACCESS_DENIED);
    EXPECT_TRUE(dir.TraceOf(L"info.ini") == before)
        << "no trace: names and time stamps as they were";
}

// The countdown is the safety net for a joined picture that nobody can see: it
// separates even when info.ini, which recorded the join, is taken meanwhile.
TEST(Recording, TheCountdownSeparatesEvenWhenThatCannotBeRecordedAndSaysSo)
{
    ProgramDir dir;
    dir.Write(L"info.ini", kSeparate);
    std::vector<std::wstring> expected = dir.SortedNames();
    expected.push_back(L"tools.log");
    std::sort(expected.begin(), expected.end());

    START_ZENTILE(app, main, dir);
    Click(Child(main, IDOK));
    HWND check = app.WaitForConfirmation();
    ASSERT_NE(check, nullptr);
    ASSERT_EQ(dir.Read(L"info.ini"), std::string(kJoined)) << "the join is recorded first";
    {
        const zentile::UniqueHandle held = Hold(dir, L"info.ini");
        ASSERT_TRUE(held.Valid());
        HWND box = app.WaitForDialog(L"Zentile");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(StaticText(box),
                  Filled(L"The joined picture was not confirmed in time, so Zentile started the "
                         L"separation of the monitors, but this could not be recorded in info.ini "
                         L"in %s."
                         L"\r\n\r\n%r\r\n\r\nAnother program had info.ini open: a viewer or "
                         L"editor, a virus scanner, or a backup or sync program.\r\n\r\nThe next "
                         L"start of Zentile will show \"Resume\", as if the monitors were still "
                         L"joined.",
                         dir.Path(), SystemMessage(ERROR_SHARING_VIOLATION)));
        EXPECT_FALSE(::IsWindowVisible(check)) << "the confirmation has ended";
        EXPECT_EQ(Started(dir.WaitForRuns(2)),
                  (std::vector<std::wstring>{L"Gridweld.exe A1.txt", L"Gridweld.exe A1_off.txt"}))
            << "the separating command ran before the box";
        Screenshot(box, L"not-recorded-box");
        PressWhenInFront(box, VK_RETURN);
        EXPECT_TRUE(app.WaitForExit());
        ASSERT_TRUE(app.WaitForAllEnded());
    }
    EXPECT_EQ(Started(dir.Runs()),
              (std::vector<std::wstring>{L"Gridweld.exe A1.txt", L"Gridweld.exe A1_off.txt"}));
    EXPECT_EQ(dir.Read(L"info.ini"), std::string(kJoined));
    EXPECT_EQ(dir.SortedNames(), expected) << "no temporary file stays behind";
}

// As an editor saves it: UTF-16 with its byte-order mark. The join changes it as
// the platform's own profile write changes the same bytes.
TEST(Recording, AUnicodeInfoIniStaysWhatTheProfileWriteMakesOfIt)
{
    const std::wstring text =
        L"\uFEFF[Main]\r\nCombo=0\r\nCOUNT=4\r\n\r\n[W\u00e4nde]\r\nHalle=B\u00fchne\r\n";
    const std::string bytes(reinterpret_cast<const char*>(text.data()),
                            text.size() * sizeof(wchar_t));
    TempDir reference(L"reference");
    reference.Write(L"info.ini", bytes);
    ASSERT_TRUE(
        ::WritePrivateProfileStringW(L"Main", L"Combo", L"1", reference.File(L"info.ini").c_str()));
    const std::optional<std::string> expected = reference.Read(L"info.ini");
    ASSERT_TRUE(expected && expected->starts_with("\xFF\xFE")) << "the platform keeps UTF-16";

    ProgramDir dir;
    dir.Write(L"info.ini", bytes);
    START_ZENTILE(app, main, dir);
    Click(Child(main, IDOK));
    HWND check = app.WaitForConfirmation();
    ASSERT_NE(check, nullptr);
    Click(Child(check, IDCANCEL));  // "OK": the monitors stay joined
    EXPECT_TRUE(app.WaitForExit());
    ASSERT_TRUE(app.WaitForAllEnded());
    EXPECT_EQ(Started(dir.Runs()), std::vector<std::wstring>{L"Gridweld.exe A1.txt"});
    EXPECT_EQ(dir.Read(L"info.ini"), expected);
}
