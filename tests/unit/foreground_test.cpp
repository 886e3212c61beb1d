#include "core/foreground.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zentile;

namespace {
// Stand-ins for the windows that can have the foreground.
int kConfirmation, kConsole, kDesktop, kOtherProgram, kMainDialog;

// One check of the confirmation's timer, as the adapter reads it.
struct Seen {
    void* foreground;
    bool shows;
    bool holderShows;
};

// Whether the confirmation takes the foreground at each check of `checks`, in order.
std::vector<bool> Takes(const std::vector<Seen>& checks)
{
    ForegroundWatch watch;
    std::vector<bool> takes;
    for (const Seen& s : checks)
        takes.push_back(watch.Check(s.foreground, s.shows, s.holderShows));
    return takes;
}

}  // namespace

TEST(Foreground, AWindowThatHasItKeepsIt)
{
    struct Case {
        const char* what;
        void* foreground;
        bool shows;
    };
    const Case cases[] = {
        {"the confirmation has it already", &kConfirmation, true},
        {"the console has it (a console host that ignores the show command)", &kConsole, true},
        {"the user clicked another program", &kOtherProgram, true},
        {"the user clicked the empty desktop", &kDesktop, true},
        {"the main dialog, its owner, has it", &kMainDialog, true},
        {"another window has it and the confirmation has ended", &kOtherProgram, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ForegroundWatch watch;
        EXPECT_FALSE(watch.Check(c.foreground, c.shows, true));
        EXPECT_EQ(watch.LastHolder(), c.foreground);
    }
}

TEST(Foreground, NoWindowHasItIsTakenAtOnceWhenItsHolderClosed)
{
    struct Case {
        const char* what;
        std::vector<Seen> checks;
        std::vector<bool> takes;
    };
    const Case cases[] = {
        {"the console the user clicked into has closed",
         {{&kConsole, true, true}, {nullptr, true, false}},
         {false, true}},
        {"no window had it at any check before", {{nullptr, true, false}}, {true}},
        {"the console has closed, but the confirmation has ended too",
         {{&kConsole, true, true}, {nullptr, false, false}},
         {false, false}},
        {"taken, the confirmation has it again",
         {{&kConsole, true, true}, {nullptr, true, false}, {&kConfirmation, true, true}},
         {false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Takes(c.checks), c.takes);
    }
}

// A click into another program: under Wine no window has the foreground until that
// program's window has taken it, while the confirmation that had it still shows.
TEST(Foreground, WhileAnotherWindowTakesItTheConfirmationWaits)
{
    std::vector<Seen> checks{{&kConfirmation, true, true}};
    checks.insert(checks.end(), kEmptyChecksBeforeTaking - 1, Seen{nullptr, true, true});
    checks.push_back({&kOtherProgram, true, true});
    checks.push_back({&kOtherProgram, true, true});
    EXPECT_EQ(Takes(checks), std::vector<bool>(checks.size(), false));

    // Empty for long enough, it is taken after all: the window that had it shows, but
    // nobody is taking the foreground.
    std::vector<Seen> stays{{&kConfirmation, true, true}};
    stays.insert(stays.end(), kEmptyChecksBeforeTaking, Seen{nullptr, true, true});
    std::vector<bool> expected(stays.size(), false);
    expected.back() = true;
    EXPECT_EQ(Takes(stays), expected);

    // A window that takes it in between starts the count again.
    std::vector<Seen> again{{&kConfirmation, true, true}};
    again.insert(again.end(), kEmptyChecksBeforeTaking - 1, Seen{nullptr, true, true});
    again.push_back({&kOtherProgram, true, true});
    again.insert(again.end(), kEmptyChecksBeforeTaking - 1, Seen{nullptr, true, true});
    EXPECT_EQ(Takes(again), std::vector<bool>(again.size(), false));
}
