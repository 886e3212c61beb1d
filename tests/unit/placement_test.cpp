#include "core/placement.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace zentile;

namespace {
// A 1920 x 1040 work area (a taskbar below) and a second monitor to its left.
constexpr Rect kWork{0, 0, 1920, 1040};
constexpr Rect kLeftWork{-1280, 0, 0, 984};
}  // namespace

TEST(Centring, CentresOverTheOwnerAndStaysInTheWorkArea)
{
    struct Case {
        const char* what;
        Rect dialog;  // only its size counts
        std::optional<Rect> owner;
        Rect work;
        Rect expected;
    };
    const Case cases[] = {
        {"owner in the middle",
         {0, 0, 400, 200},
         Rect{660, 340, 1260, 700},
         kWork,
         {760, 420, 1160, 620}},
        {"odd difference rounds toward the owner's left and top",
         {5, 5, 401, 201},
         Rect{0, 0, 601, 401},
         kWork,
         {102, 102, 498, 298}},
        {"owner at the left edge: pushed right",
         {0, 0, 400, 200},
         Rect{0, 400, 200, 500},
         kWork,
         {0, 350, 400, 550}},
        {"owner at the top edge: pushed down",
         {0, 0, 400, 200},
         Rect{800, 0, 1000, 100},
         kWork,
         {700, 0, 1100, 200}},
        {"owner at the right edge: pushed left",
         {0, 0, 400, 200},
         Rect{1800, 400, 1920, 500},
         kWork,
         {1520, 350, 1920, 550}},
        {"owner at the bottom edge: pushed up",
         {0, 0, 400, 200},
         Rect{800, 1000, 1000, 1040},
         kWork,
         {700, 840, 1100, 1040}},
        {"owner partly off the right and bottom",
         {0, 0, 400, 200},
         Rect{1800, 1000, 2400, 1400},
         kWork,
         {1520, 840, 1920, 1040}},
        {"dialog larger than its owner at the start position",
         {0, 0, 524, 290},
         Rect{0, 0, 326, 198},
         kWork,
         {0, 0, 524, 290}},
        {"dialog larger than the work area keeps its top-left corner on it",
         {0, 0, 2400, 1200},
         Rect{600, 300, 900, 500},
         kWork,
         {0, 0, 2400, 1200}},
        {"no owner: centred on the work area",
         {0, 0, 400, 200},
         std::nullopt,
         kWork,
         {760, 420, 1160, 620}},
        {"second monitor to the left, owner in its middle",
         {0, 0, 400, 200},
         Rect{-900, 300, -300, 700},
         kLeftWork,
         {-800, 400, -400, 600}},
        {"second monitor to the left, owner at its left edge",
         {0, 0, 400, 200},
         Rect{-1280, 300, -1180, 400},
         kLeftWork,
         {-1280, 250, -880, 450}},
        {"second monitor to the left, owner across the boundary",
         {0, 0, 400, 200},
         Rect{-200, 300, 200, 400},
         kLeftWork,
         {-400, 250, 0, 450}},
        {"no owner on the left monitor",
         {300, 300, 700, 500},
         std::nullopt,
         kLeftWork,
         {-840, 392, -440, 592}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Rect r = CentredRect(c.dialog, c.owner, c.work);
        EXPECT_EQ(
            (std::array{r.left, r.top, r.right, r.bottom}),
            (std::array{c.expected.left, c.expected.top, c.expected.right, c.expected.bottom}));
    }
}

TEST(Centring, OnlyADialogNobodyPlacedOrShownIsCentred)
{
    struct Case {
        const char* what;
        CentringFacts facts;
        bool centred;
    };
    const Case cases[] = {
        {"unowned, hidden and left alone", {}, true},
        {"owned by a disabled owner, as a modal dialog is", {.hasOwner = true}, true},
        {"owned by an owner still in use", {.hasOwner = true, .ownerEnabled = true}, false},
        {"visible from creation", {.visibleInTemplate = true}, false},
        {"shown by its initialisation", {.visibleNow = true}, false},
        {"a child", {.child = true}, false},
        {"moved by its initialisation", {.movedByInit = true, .hasOwner = true}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ShouldCentre(c.facts), c.centred);
    }
}

TEST(MinimisedIcon, IsCentredRoundingUp)
{
    EXPECT_EQ(MinimisedIconPosition(36, 36, 32, 32), (Point{2, 2}));
    EXPECT_EQ(MinimisedIconPosition(0, 0, 32, 32), (Point{-15, -15}));
    EXPECT_EQ(MinimisedIconPosition(37, 35, 32, 32), (Point{3, 2}));
    EXPECT_EQ(MinimisedIconPosition(32, 32, 32, 32), (Point{0, 0}));
}

TEST(BringBackIntoView, OnlyAWindowOffEveryMonitorMoves)
{
    const std::vector<Rect> monitors{{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}};
    const Rect work{0, 0, 1920, 1040};
    EXPECT_FALSE(BringBackIntoView({100, 100, 500, 300}, monitors, work));
    EXPECT_FALSE(BringBackIntoView({3800, 1000, 4200, 1200}, monitors, work));
    const auto moved = BringBackIntoView({5000, 3000, 5400, 3200}, monitors, work);
    ASSERT_TRUE(moved);
    EXPECT_EQ(*moved, (Rect{760, 420, 1160, 620}));
    // Touching an edge is not showing.
    EXPECT_TRUE(BringBackIntoView({3840, 0, 4000, 100}, monitors, work));
    EXPECT_TRUE(BringBackIntoView({100, 1080, 500, 1280}, monitors, work));
    EXPECT_TRUE(BringBackIntoView({-400, -300, 0, 0}, monitors, work));
    // A window larger than the work area comes back with its top-left corner
    // reachable, as on its first show.
    EXPECT_EQ(BringBackIntoView({5000, 3000, 7500, 4200}, monitors, work),
              (Rect{0, 0, 2500, 1200}));
}
