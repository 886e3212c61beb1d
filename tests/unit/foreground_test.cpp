#include "core/foreground.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace zentile;

namespace {
// Stand-ins for the windows that can have the foreground.
int kConfirmation, kConsole, kDesktop, kOtherProgram, kMainDialog;

// One check of the confirmation's timer, as the adapter reads it.
struct Seen {
    void* foreground;
    std::uint32_t lastInput;
    std::uint32_t now;
    bool holderShows = true;
    bool shows = true;
};

// The click on "2X2" that opened the confirmation.
constexpr std::uint32_t kOpened = 1000;

// Whether the confirmation takes the foreground at each check of `checks`, in order.
std::vector<bool> Takes(const std::vector<Seen>& checks, std::uint32_t openingInput = kOpened)
{
    ForegroundWatch watch(&kConfirmation, openingInput);
    std::vector<bool> takes;
    for (const Seen& s : checks)
        takes.push_back(
            watch.ShouldTake({s.foreground, s.shows, s.holderShows, s.lastInput, s.now}));
    return takes;
}

struct Case {
    const char* what;
    std::vector<Seen> checks;
    std::vector<bool> takes;
    std::uint32_t openingInput = kOpened;
};

void ExpectCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Takes(c.checks, c.openingInput), c.takes);
    }
}

}  // namespace

// Input: the last input's time against the one noted while the confirmation had the
// foreground.
TEST(Foreground, AWindowThatTookItWithNoInputSinceGivesItBack)
{
    ExpectCases({
        {"the confirmation has it", {{&kConfirmation, kOpened, 1050}}, {false}},
        {"a console host that ignores the show command takes it by itself",
         {{&kConfirmation, kOpened, 1300}, {&kConsole, kOpened, 1350}},
         {false, true}},
        {"a window takes it before any check", {{&kConsole, kOpened, 1020}}, {true}},
        {"the main dialog, its owner, takes it by itself",
         {{&kConfirmation, kOpened, 1300}, {&kMainDialog, kOpened, 1350}},
         {false, true}},
        {"taken back while the window still has it, and once more at the next check",
         {{&kConsole, kOpened, 1300}, {&kConsole, kOpened, 1350}, {&kConfirmation, kOpened, 1400}},
         {true, true, false}},
        {"a click on the box, settled while it had the foreground, is its own",
         {{&kConfirmation, 2000, 2100}, {&kConfirmation, 2000, 2250}, {&kConsole, 2000, 2300}},
         {false, false, true}},
        {"a window takes it by itself after the user had clicked the console and the box",
         {{&kConsole, 2000, 2050},
          {&kConfirmation, 3000, 3050},
          {&kConfirmation, 3000, 3300},
          {&kConsole, 3000, 3350}},
         {false, false, false, true}},
        {"a window takes it by itself while the confirmation has ended",
         {{&kConfirmation, kOpened, 1300}, {&kConsole, kOpened, 1350, true, false}},
         {false, false}},
    });
}

TEST(Foreground, AWindowThatGotItAfterInputKeepsIt)
{
    ExpectCases({
        {"the user clicked another program",
         {{&kConfirmation, kOpened, 1300},
          {&kOtherProgram, 2000, 2050},
          {&kOtherProgram, 2000, 3000}},
         {false, false, false}},
        {"the user clicked the empty desktop",
         {{&kConfirmation, kOpened, 1300}, {&kDesktop, 2000, 2050}},
         {false, false}},
        {"the user clicked into the console to read it", {{&kConsole, 2000, 2050}}, {false}},
        // The click counts as input a moment before its window has the foreground.
        {"a click elsewhere, seen as input while the confirmation still had it",
         {{&kConfirmation, 2000, 2040}, {&kConfirmation, 2000, 2240}, {&kOtherProgram, 2000, 2290}},
         {false, false, false}},
        {"another window takes it from the one the user clicked",
         {{&kConfirmation, kOpened, 1300}, {&kOtherProgram, 2000, 2050}, {&kConsole, 2000, 3000}},
         {false, false, false}},
        {"an input read just after the check's tick is new",
         {{&kConfirmation, 2005, 2000}, {&kOtherProgram, 2005, 2050}},
         {false, false}},
    });
}

TEST(Foreground, TheInputTimesWrapAround)
{
    ExpectCases({
        {"a click on the box before the wrap settles after it",
         {{&kConfirmation, 0xFFFFFF00u, 0x100}, {&kConsole, 0xFFFFFF00u, 0x150}},
         {false, true},
         0xFFFFFE00u},
        {"a click elsewhere just before the wrap is new just after it",
         {{&kConfirmation, 0xFFFFFFF0u, 0x10}, {&kOtherProgram, 0xFFFFFFF0u, 0x60}},
         {false, false},
         0xFFFFFE00u},
    });
}

// No window has it: taken at once when the window that had it has closed.
TEST(Foreground, NoWindowHasItIsTakenAtOnceWhenItsHolderClosed)
{
    ExpectCases({
        {"the console the user clicked into has closed",
         {{&kConsole, 2000, 2050}, {nullptr, 2000, 2100, false}},
         {false, true}},
        {"no window had it at any check before", {{nullptr, kOpened, 1050, false}}, {true}},
        {"the console has closed, but the confirmation has ended too",
         {{&kConsole, 2000, 2050}, {nullptr, 2000, 2100, false, false}},
         {false, false}},
        {"taken, the confirmation has it again",
         {{&kConsole, 2000, 2050}, {nullptr, 2000, 2100, false}, {&kConfirmation, 2000, 2150}},
         {false, true, false}},
    });
}

// A click into another program: under Wine no window has the foreground until that
// program's window has taken it, while the confirmation that had it still shows.
TEST(Foreground, WhileAnotherWindowTakesItTheConfirmationWaits)
{
    // The click into the other program, just after a check that found the confirmation in front.
    constexpr std::uint32_t kClick = 1960;
    std::uint32_t now = 1950;
    const auto empties = [&now](std::vector<Seen>& checks, unsigned n, std::uint32_t input) {
        for (unsigned i = 0; i < n; ++i)
            checks.push_back({nullptr, input, now += kForegroundCheckMs});
    };

    std::vector<Seen> checks{{&kConfirmation, kOpened, now}};
    empties(checks, kEmptyChecksBeforeTaking - 1, kClick);
    checks.push_back({&kOtherProgram, kClick, now += kForegroundCheckMs});
    checks.push_back({&kOtherProgram, kClick, now += kForegroundCheckMs});
    EXPECT_EQ(Takes(checks), std::vector<bool>(checks.size(), false));

    // Empty for long enough, it is taken after all: the window that had it shows, but
    // nobody is taking the foreground.
    std::vector<Seen> stays{{&kConfirmation, kOpened, now = 1950}};
    empties(stays, kEmptyChecksBeforeTaking, kClick);
    std::vector<bool> expected(stays.size(), false);
    expected.back() = true;
    EXPECT_EQ(Takes(stays), expected);

    // A window that takes it in between starts the count again.
    std::vector<Seen> again{{&kConfirmation, kOpened, now = 1950}};
    empties(again, kEmptyChecksBeforeTaking - 1, kClick);
    again.push_back({&kOtherProgram, kClick, now += kForegroundCheckMs});
    empties(again, kEmptyChecksBeforeTaking - 1, kClick);
    EXPECT_EQ(Takes(again), std::vector<bool>(again.size(), false));
}
