#include "core/foreground.h"

#include <gtest/gtest.h>

using namespace zentile;

namespace {
// Stand-ins for the windows that can have the foreground.
const int kConfirmation = 0, kConsole = 0, kDesktop = 0, kOtherProgram = 0, kMainDialog = 0;
}  // namespace

TEST(Foreground, TheConfirmationTakesItOnlyWhenNoWindowHasIt)
{
    struct Case {
        const char* what;
        const void* foreground;
        bool shows;
        bool takes;
    };
    const Case cases[] = {
        {"no window has it (a console that had it has closed)", nullptr, true, true},
        {"no window has it, but the confirmation has ended", nullptr, false, false},
        {"the confirmation has it already", &kConfirmation, true, false},
        {"the console has it (a console host that ignores the show command)", &kConsole, true,
         false},
        {"the user clicked another program", &kOtherProgram, true, false},
        {"the user clicked the empty desktop", &kDesktop, true, false},
        {"the main dialog, its owner, has it", &kMainDialog, true, false},
        {"another window has it and the confirmation has ended", &kOtherProgram, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ConfirmationTakesForeground(c.foreground, c.shows), c.takes);
    }
}
