// The keyboard on the main dialog: Enter and Space act on the action button that
// shows, and the hidden "2X2" joins nothing, however the keyboard reaches it.
#include <gtest/gtest.h>

#include "harness.h"
#include "ui/resource.h"

using namespace e2e;
using namespace uidriver;

namespace {

const char kSeparate[] = "[Main]\r\nCombo=0\r\n";
const char kCombined[] = "[Main]\r\nCombo=1\r\n";

// BS_PUSHBUTTON or BS_DEFPUSHBUTTON: how a push button looks.
DWORD ButtonType(HWND button)
{
    return static_cast<DWORD>(::GetWindowLongPtrW(button, GWL_STYLE)) & BS_TYPEMASK;
}

// The window that has the keyboard focus on `window`'s thread.
HWND FocusOf(HWND window)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info))
        return nullptr;
    return info.hwndFocus;
}

// A dialog owned by the main dialog, shown or not yet: the confirmation of a join.
bool OwnsADialog(const Zentile& app, HWND main)
{
    for (HWND w : TopLevelWindows(app.Id(), false)) {
        if (ClassName(w) == L"#32770" && ::GetWindow(w, GW_OWNER) == main)
            return true;
    }
    return false;
}

}  // namespace

TEST(Keys, EnterAndSpaceActOnTheButtonThatShows)
{
    struct Case {
        const char* ini;
        WORD key;
        int shown;
        int hidden;
        const wchar_t* started;
        const char* after;
    };
    const Case cases[] = {
        {kSeparate, VK_RETURN, IDOK, IDC_RESUME, L"Gridweld.exe A1.txt", kCombined},
        {kSeparate, VK_SPACE, IDOK, IDC_RESUME, L"Gridweld.exe A1.txt", kCombined},
        {kCombined, VK_RETURN, IDC_RESUME, IDOK, L"Gridweld.exe A1_off.txt", kSeparate},
        {kCombined, VK_SPACE, IDC_RESUME, IDOK, L"Gridweld.exe A1_off.txt", kSeparate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shown " << c.shown << ", key " << c.key);
        ProgramDir dir;
        dir.Write(L"info.ini", c.ini);
        START_ZENTILE(app, main, dir);
        // The default command and the look that goes with it are the shown button's.
        EXPECT_EQ(SendMessageTo(main, DM_GETDEFID, 0, 0, kStateTimeoutMs),
                  MAKELRESULT(c.shown, DC_HASDEFID));
        EXPECT_EQ(ButtonType(Child(main, c.shown)), static_cast<DWORD>(BS_DEFPUSHBUTTON));
        EXPECT_EQ(ButtonType(Child(main, c.hidden)), static_cast<DWORD>(BS_PUSHBUTTON));
        EXPECT_TRUE(
            WaitUntil([&] { return FocusOf(main) == Child(main, c.shown); }, kStateTimeoutMs));

        PressWhenInFront(main, c.key);
        if (c.shown == IDOK) {
            HWND check = app.WaitForConfirmation();
            ASSERT_NE(check, nullptr);
            ASSERT_EQ(dir.WaitForRuns(1).size(), 1u);
            PressWhenInFront(check, VK_ESCAPE);  // keeps the join
        }
        EXPECT_TRUE(app.WaitForExit());
        ASSERT_TRUE(app.WaitForAllEnded());
        EXPECT_EQ(Started(dir.Runs()), std::vector<std::wstring>{c.started});
        EXPECT_EQ(dir.Read(L"info.ini"), c.after);
    }
}

// The dialog manager can put the focus on the hidden button and make it the
// default again (WM_NEXTDLGCTL); Space and Enter there still join nothing.
TEST(Keys, TheHidden2X2JoinsNothingWithTheFocusOnIt)
{
    ProgramDir dir;
    dir.Write(L"info.ini", kCombined);
    START_ZENTILE(app, main, dir);
    HWND join = Child(main, IDOK);
    PostMessageTo(main, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(join), TRUE);
    ASSERT_TRUE(WaitUntil([&] { return FocusOf(main) == join; }, kStateTimeoutMs));

    for (const WORD key : {VK_SPACE, VK_RETURN}) {
        SCOPED_TRACE(key);
        ASSERT_EQ(FocusOf(main), join);
        PressWhenInFront(main, key);
        ASSERT_TRUE(WaitForQueueDrained(main, kStateTimeoutMs));
        EXPECT_FALSE(OwnsADialog(app, main));
        EXPECT_TRUE(::IsWindowEnabled(main));
        EXPECT_TRUE(app.Running());
    }
    PressWhenInFront(main, VK_ESCAPE);
    EXPECT_TRUE(app.WaitForExit());
    ASSERT_TRUE(app.WaitForAllEnded());
    EXPECT_TRUE(dir.Runs().empty());
    EXPECT_EQ(dir.Read(L"info.ini"), kCombined);
}
