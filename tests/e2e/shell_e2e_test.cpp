// The application shell as a user meets it: the main dialog, its system menu,
// the About box, and every way of closing that must change nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include "harness.h"
#include "ui/resource.h"

using namespace e2e;
using namespace uidriver;

namespace {
const char kIni[] = "[Main]\r\nCombo=0\r\nCOUNT=4\r\n";
constexpr int kAbout = 0x0010;
}  // namespace

TEST(Shell, MainDialogOpensTopmostWithOneActionButtonAndIcons)
{
    ProgramDir dir;
    dir.Write(L"info.ini", kIni);
    START_ZENTILE(app, main, dir);
    const WindowState s = ReadWindow(main);
    EXPECT_EQ(s.caption, L"");
    EXPECT_TRUE(s.exStyle & WS_EX_TOPMOST);
    EXPECT_TRUE(s.exStyle & WS_EX_APPWINDOW);
    EXPECT_TRUE(s.style & WS_THICKFRAME);
    EXPECT_FALSE(s.style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    ASSERT_NE(s.Child(IDOK), nullptr);
    EXPECT_TRUE(s.Child(IDOK)->visible);
    EXPECT_EQ(s.Child(IDOK)->text, L"2X2");
    EXPECT_FALSE(s.Child(IDC_RESUME)->visible);
    EXPECT_FALSE(s.Child(IDCANCEL)->visible);
    EXPECT_FALSE(s.Child(IDC_CHECK_FHD)->visible);
    EXPECT_FALSE(s.Child(IDC_CHECK_4K)->visible);
    const IconInfo icons = ReadWindowIcons(main, kStateTimeoutMs);
    EXPECT_TRUE(icons.bigIcon);
    EXPECT_TRUE(icons.smallIcon);
    Screenshot(main, L"main-dialog-separate");

    PressWhenInFront(main, VK_ESCAPE);
    EXPECT_TRUE(app.WaitForExit());
}

TEST(Shell, SystemMenuEndsWithSeparatorAndAbout)
{
    ProgramDir dir;
    START_ZENTILE(app, main, dir);
    const std::vector<MenuItem> items = ReadSystemMenu(main, kStateTimeoutMs);
    ASSERT_GE(items.size(), 2u);
    EXPECT_TRUE(items[items.size() - 2].IsSeparator());
    EXPECT_EQ(items.back().text, L"&About Zentile...");
    EXPECT_EQ(items.back().id, static_cast<UINT>(kAbout));
    EXPECT_EQ(
        std::count_if(items.begin(), items.end(), [](const MenuItem& m) { return m.id == kAbout; }),
        1);
    PressWhenInFront(main, VK_ESCAPE);
    EXPECT_TRUE(app.WaitForExit());
}

TEST(Shell, AboutBoxOpensFromTheMaskedCommandsAndClosesEveryWay)
{
    ProgramDir dir;
    dir.Write(L"info.ini", kIni);
    START_ZENTILE(app, main, dir);

    enum class Close { OkClick, Enter, Esc, CloseBox };
    struct Case {
        WPARAM command;
        Close close;
    };
    for (const Case c : {Case{0x0010, Close::OkClick}, Case{0x001F, Close::Enter},
                         Case{0x0013, Close::Esc}, Case{0x0010, Close::CloseBox}}) {
        SCOPED_TRACE(testing::Message() << "command " << c.command << " close " << int(c.close));
        SysCommand(main, c.command);
        HWND about = app.WaitForDialog(L"About Zentile");
        ASSERT_NE(about, nullptr);
        const WindowState s = ReadWindow(about);
        EXPECT_EQ(s.owner, main);
        EXPECT_FALSE(::IsWindowEnabled(main));
        ASSERT_NE(s.Child(IDOK), nullptr);
        EXPECT_EQ(s.Child(IDOK)->text, L"OK");
        EXPECT_NE(StaticText(about).find(L"Zentile, Version 1.0"), std::wstring::npos);
        if (c.command == 0x0010 && c.close == Close::OkClick)
            Screenshot(about, L"about-box");
        switch (c.close) {
        case Close::OkClick:
            Click(Child(about, IDOK));
            break;
        case Close::Enter:
            PressWhenInFront(about, VK_RETURN);
            break;
        case Close::Esc:
            PressWhenInFront(about, VK_ESCAPE);
            break;
        case Close::CloseBox:
            ClickCloseBox(about);
            break;
        }
        EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(about); }, kStateTimeoutMs));
        EXPECT_TRUE(WaitUntil([&] { return ::IsWindowEnabled(main) != FALSE; }, kStateTimeoutMs));
        EXPECT_TRUE(app.Running());
    }

    // 0x0020 is outside the masked range: no About box.
    SysCommand(main, 0x0020);
    ASSERT_TRUE(WaitForQueueDrained(main, kStateTimeoutMs));
    EXPECT_FALSE(app.HasWindowWithCaption(L"About Zentile"));
    EXPECT_TRUE(app.Running());

    PressWhenInFront(main, VK_ESCAPE);
    EXPECT_TRUE(app.WaitForExit());
    EXPECT_EQ(dir.Read(L"info.ini"), kIni);
    EXPECT_TRUE(dir.Runs().empty());
}

TEST(Shell, EveryWayOfClosingEndsTheProcessAndChangesNothing)
{
    enum class Way { Esc, CloseBox, CloseItem, AltF4 };
    for (Way way : {Way::Esc, Way::CloseBox, Way::CloseItem, Way::AltF4}) {
        SCOPED_TRACE(static_cast<int>(way));
        ProgramDir dir;
        dir.Write(L"info.ini", kIni);
        START_ZENTILE(app, main, dir, L"/restarted --whatever A1.txt");  // arguments change nothing
        switch (way) {
        case Way::Esc:
            PressWhenInFront(main, VK_ESCAPE);
            break;
        case Way::CloseBox:
            ClickCloseBox(main);
            break;
        case Way::CloseItem:
            SysCommand(main, SC_CLOSE);
            break;
        case Way::AltF4:
            PressWhenInFront(main, VK_F4, true);
            break;
        }
        EXPECT_TRUE(app.WaitForExit());
        EXPECT_EQ(dir.Read(L"info.ini"), kIni);
        EXPECT_TRUE(dir.Runs().empty());
        EXPECT_EQ(dir.Names().size(),
                  10u);  // the exe, the two tools, the six layout files and info.ini
    }
}

TEST(Shell, NoSettingsFileMeansSeparateAndNothingIsCreated)
{
    ProgramDir dir;
    START_ZENTILE(app, main, dir);
    const WindowState s = ReadWindow(main);
    EXPECT_TRUE(s.Child(IDOK)->visible);
    EXPECT_FALSE(s.Child(IDC_RESUME)->visible);
    PressWhenInFront(main, VK_ESCAPE);
    EXPECT_TRUE(app.WaitForExit());
    EXPECT_FALSE(dir.Exists(L"info.ini"));
}

TEST(Shell, TwoCopiesRunSideBySide)
{
    ProgramDir dir;
    START_ZENTILE(first, firstMain, dir);
    START_ZENTILE(second, other, dir);
    EXPECT_NE(other, first.Main(0));
    // The copies look alike and open in the same place, and under Wine the foreground can end
    // up with the desktop while they come and go: a person clicks the one they mean, beside its
    // button, before pressing Esc.
    SendClick(PointBesideControls(other));
    PressWhenInFront(other, VK_ESCAPE);
    EXPECT_TRUE(second.WaitForExit());
    EXPECT_TRUE(first.Running());
    SendClick(PointBesideControls(firstMain));
    PressWhenInFront(firstMain, VK_ESCAPE);
    EXPECT_TRUE(first.WaitForExit());
}
