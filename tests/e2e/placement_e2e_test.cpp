// Where the confirmation and the About box first show: centred over the main
// dialog, and never partly off the work area.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "harness.h"
#include "ui/resource.h"

using namespace e2e;
using namespace uidriver;

namespace {

POINT Centre(const RECT& r)
{
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

RECT WorkArea()
{
    RECT work{};
    EXPECT_TRUE(::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    return work;
}

RECT WindowRect(HWND hwnd)
{
    RECT r{};
    EXPECT_TRUE(::GetWindowRect(hwnd, &r));
    return r;
}

std::string Describe(const RECT& r)
{
    std::ostringstream text;
    text << '(' << r.left << ',' << r.top << ")-(" << r.right << ',' << r.bottom << ')';
    return text.str();
}

void ExpectInside(const RECT& inner, const RECT& outer)
{
    EXPECT_TRUE(inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
                inner.bottom <= outer.bottom)
        << Describe(inner) << " is not inside " << Describe(outer);
}

void ExpectCentredOver(const RECT& dialog, const RECT& owner)
{
    EXPECT_NEAR(Centre(dialog).x, Centre(owner).x, 2)
        << Describe(dialog) << " over " << Describe(owner);
    EXPECT_NEAR(Centre(dialog).y, Centre(owner).y, 2)
        << Describe(dialog) << " over " << Describe(owner);
}

// Moves the main dialog so that its centre is the screen's, and waits until it is there.
RECT MoveToScreenCentre(HWND main)
{
    const RECT before = WindowRect(main);
    const int width = before.right - before.left;
    const int height = before.bottom - before.top;
    const int x = (::GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (::GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    EXPECT_TRUE(
        ::SetWindowPos(main, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
    EXPECT_TRUE(WaitUntil([&] { return WindowRect(main).left == x && WindowRect(main).top == y; },
                          kStateTimeoutMs));
    return WindowRect(main);
}

}  // namespace

TEST(Placement, ConfirmationCentresOverTheMainDialogInsideTheWorkArea)
{
    for (const bool moved : {true, false}) {
        SCOPED_TRACE(moved ? "main dialog moved to the screen's centre"
                           : "main dialog where it starts");
        ProgramDir dir;
        START_ZENTILE(app, main, dir);
        const RECT mainRect = moved ? MoveToScreenCentre(main) : WindowRect(main);

        // Placement, not input, is under test: the buttons are pressed by message.
        ClickByMessage(Child(main, IDOK));
        HWND check = app.WaitForConfirmation();
        ASSERT_NE(check, nullptr);
        const RECT checkRect = WindowRect(check);
        const RECT work = WorkArea();
        ExpectInside(checkRect, work);
        if (moved) {
            ExpectCentredOver(checkRect, mainRect);
        } else {
            // Larger than the main dialog at the screen's corner, it is pushed
            // back to the work area's top-left corner.
            EXPECT_EQ(checkRect.left, work.left) << Describe(checkRect);
            EXPECT_EQ(checkRect.top, work.top) << Describe(checkRect);
        }
        Screenshot(::GetDesktopWindow(),
                   moved ? L"placement-confirmation-moved" : L"placement-confirmation-start");
        ClickByMessage(Child(check, IDCANCEL));
        EXPECT_TRUE(app.WaitForExit());
    }
}

TEST(Placement, AboutBoxCentresOverTheMainDialogWhereverItIs)
{
    ProgramDir dir;
    START_ZENTILE(app, main, dir);
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "main dialog moved to the screen's centre"
                           : "main dialog where it starts");
        const RECT mainRect = moved ? MoveToScreenCentre(main) : WindowRect(main);
        SysCommand(main, IDM_ABOUTBOX);
        HWND about = app.WaitForDialog(L"About Zentile");
        ASSERT_NE(about, nullptr);
        const RECT aboutRect = WindowRect(about);
        ExpectInside(aboutRect, WorkArea());
        ExpectCentredOver(aboutRect, mainRect);
        Screenshot(::GetDesktopWindow(),
                   moved ? L"placement-about-moved" : L"placement-about-start");
        ClickByMessage(Child(about, IDOK));
        ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(about); }, kStateTimeoutMs));
        ASSERT_TRUE(WaitUntil([&] { return ::IsWindowEnabled(main) != FALSE; }, kStateTimeoutMs));
    }
    SysCommand(main, SC_CLOSE);
    EXPECT_TRUE(app.WaitForExit());
}
