#include "core/resolution_class.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zentile;

TEST(ResolutionClass, ThresholdsDependOnTheRecordedState)
{
    struct Case {
        std::int32_t screen;
        std::vector<std::int32_t> modes;
        bool combined;
        bool fourK;
    };
    const Case cases[] = {
        {1920, {1024, 1280, 1920}, false, false},
        {1920, {1921}, false, true},
        {1280, {3840}, false, true},
        {3840, {3840}, true, false},
        {3841, {3841}, true, false},
        {1920, {3842}, true, true},
        {1920, {7680}, true, true},
        // The screen's own width counts when every mode is narrower.
        {3842, {1024, 800}, true, true},
        {1921, {}, false, true},
        // A failed query for mode 0 leaves only the screen, with the combined threshold.
        {3841, {}, true, false},
        // Heights do not exist here; a tall FHD mode is just 1920 wide.
        {1920, {1920}, false, false},
        // Signed comparison: nonsense widths never win.
        {1920, {-1, static_cast<std::int32_t>(0x80000000u)}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen << " combined=" << c.combined);
        EXPECT_EQ(IsFourK(c.screen, c.modes, c.combined), c.fourK);
    }
}

TEST(ResolutionClass, ControlsTickTheClassAndHideTheOtherAction)
{
    struct Case {
        bool fourK;
        bool combined;
        ClassControls expected;
    };
    const Case cases[] = {
        {false, false, {ClassBox::Fhd, ActionButton::Resume}},
        {true, false, {ClassBox::FourK, ActionButton::Resume}},
        {false, true, {ClassBox::Fhd, ActionButton::Join}},
        {true, true, {ClassBox::FourK, ActionButton::Join}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fourK=" << c.fourK << " combined=" << c.combined);
        EXPECT_TRUE(ControlsFor(c.fourK, c.combined) == c.expected);
    }
}
