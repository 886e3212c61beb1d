#include "core/foreground.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zentile;

namespace {
// Stand-ins for the windows that can have the foreground.
int kConfirmation, kConsole, kToolWindow, kDesktop, kOtherProgram, kMainDialog;

// One step as the adapter reports it: a check of the confirmation's timer, an input, or the
// confirmation becoming the active window.
struct Step {
    enum class What { Check, Input, Activated } what;
    ForegroundSeen seen{};
    InputSeen input{};
};

Step Check(void* foreground, bool holderShows = true, bool shows = true)
{
    return {Step::What::Check, {foreground, shows, holderShows}, {}};
}
Step Input(InputSeen::Kind kind, bool toConfirmation, unsigned key = 0, void* receiver = nullptr)
{
    return {Step::What::Input, {}, {kind, key, toConfirmation, receiver}};
}
Step Move(bool overConfirmation)
{
    return Input(InputSeen::Kind::PointerMove, overConfirmation);
}
Step Click(bool onConfirmation)
{
    return Input(InputSeen::Kind::ButtonDown, onConfirmation);
}
constexpr unsigned kEnter = 0x0D, kTab = 0x09, kShift = 0x10, kAlt = 0x12, kWindows = 0x5B;
// A key to the confirmation, or to another window (`receiver`, when it is known).
Step Key(bool toConfirmation, unsigned key = kEnter, void* receiver = nullptr)
{
    return Input(InputSeen::Kind::KeyDown, toConfirmation, key,
                 toConfirmation ? &kConfirmation : receiver);
}
Step KeyInto(void* receiver, unsigned key = kEnter)
{
    return Key(false, key, receiver);
}
Step KeyUp(bool toConfirmation, unsigned key = kEnter)
{
    return Input(InputSeen::Kind::KeyUp, toConfirmation, key);
}
const Step kActivated{Step::What::Activated, {}, {}};

// Whether the confirmation asks for the foreground at each check of `steps`, in order.
std::vector<bool> Takes(const std::vector<Step>& steps)
{
    ForegroundWatch watch(&kConfirmation);
    std::vector<bool> takes;
    for (const Step& s : steps) {
        switch (s.what) {
        case Step::What::Check:
            takes.push_back(watch.ShouldTake(s.seen));
            break;
        case Step::What::Input:
            watch.NoteInput(s.input);
            break;
        case Step::What::Activated:
            watch.NoteInFront();
            break;
        }
    }
    return takes;
}

struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<bool> takes;
};

void ExpectCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Takes(c.steps), c.takes);
    }
}

}  // namespace

TEST(Foreground, AWindowThatTookItWithNoButtonOrKeySinceGivesItBack)
{
    ExpectCases({
        {"the confirmation has it", {Check(&kConfirmation)}, {false}},
        {"a console host that ignores the show command takes it by itself",
         {Check(&kConfirmation), Check(&kConsole)},
         {false, true}},
        {"a window takes it before any check", {Check(&kConsole)}, {true}},
        {"the main dialog, its owner, takes it by itself",
         {Check(&kConfirmation), Check(&kMainDialog)},
         {false, true}},
        {"the pointer moves over the empty desktop meanwhile",
         {Check(&kConfirmation), Move(false), Move(false), Check(&kToolWindow)},
         {false, true}},
        {"the pointer moves over the confirmation meanwhile",
         {Check(&kConfirmation), Move(true), Check(&kConsole), Move(true)},
         {false, true}},
        {"a click on the confirmation is its own",
         {Check(&kConfirmation), Click(true), Check(&kConsole)},
         {false, true}},
        {"Enter typed into the window that came by itself, which did not bring it there",
         {Check(&kConfirmation), KeyInto(&kConsole), Check(&kConsole)},
         {false, true}},
        {"Enter on the confirmation as another window takes the keyboard, then another",
         {Check(&kConfirmation), Key(true), Check(&kConsole), Check(&kDesktop)},
         {false, true, true}},
        {"plain keys, on the confirmation and into other programs, switch no window",
         {Check(&kConfirmation), Key(true, kShift), KeyInto(&kOtherProgram, 'A'),
          KeyInto(&kConsole), Check(&kToolWindow)},
         {false, true}},
        {"a key held since before, repeating while another window has it, is no press",
         {Key(true), Check(&kConfirmation), Key(false), Key(false), Check(&kConsole)},
         {false, true}},
        {"a window takes it by itself after the user had clicked the console and the box",
         {Click(false), Check(&kConsole), Click(true), kActivated, Check(&kConfirmation),
          Check(&kConsole)},
         {false, false, true}},
        {"the user chose a window before the confirmation had it back, seen only by a check",
         {Click(false), Check(&kConsole), Check(&kConfirmation), Check(&kToolWindow)},
         {false, false, true}},
        {"a window takes it by itself while the confirmation has ended",
         {Check(&kConfirmation), Check(&kConsole, true, false)},
         {false, false}},
    });
}

TEST(Foreground, AWindowThatGotItAfterAButtonOrAKeyKeepsIt)
{
    ExpectCases({
        {"the user clicked another program, moving the mouse on",
         {Check(&kConfirmation), Move(false), Click(false), Move(false), Check(&kOtherProgram),
          Move(true), Check(&kOtherProgram)},
         {false, false, false}},
        {"the user clicked the empty desktop",
         {Check(&kConfirmation), Click(false), Check(&kDesktop)},
         {false, false}},
        {"the user clicked into the console to read it", {Click(false), Check(&kConsole)}, {false}},
        {"Alt+Tab typed where the system does not say",
         {Check(&kConfirmation), Key(false, kAlt), Key(false, kTab), Check(&kConsole)},
         {false, false}},
        {"Alt+Tab on the confirmation switches away from it",
         {Check(&kConfirmation), Key(true, kAlt), Key(true, kTab), KeyUp(true, kTab),
          KeyUp(true, kAlt), Check(&kOtherProgram)},
         {false, false}},
        {"the Windows key on the confirmation",
         {Check(&kConfirmation), Key(true, kWindows), KeyUp(true, kWindows), Check(&kDesktop)},
         {false, false}},
        {"Alt+Tab into another program, then Enter into the window in front",
         {Check(&kConfirmation), KeyInto(&kOtherProgram, kAlt), KeyInto(&kOtherProgram, kTab),
          KeyInto(&kConsole), Check(&kConsole)},
         {false, false}},
        {"Alt held since before, released and pressed anew elsewhere",
         {Key(true, kAlt), Check(&kConfirmation), KeyUp(false, kAlt), Key(false, kAlt),
          Check(&kConsole)},
         {false, false}},
        // The click counts a moment before its window has the foreground.
        {"a click elsewhere, seen while the confirmation still had it",
         {Check(&kConfirmation), Click(false), Check(&kConfirmation), Check(&kOtherProgram)},
         {false, false, false}},
        {"another window takes it from the one the user clicked",
         {Check(&kConfirmation), Click(false), Check(&kOtherProgram), Check(&kConsole)},
         {false, false, false}},
    });
}

// The system may refuse the confirmation the foreground, or hand it over late.
TEST(Foreground, ATakeIsAskedOncePerChange)
{
    ExpectCases({
        {"refused: not asked again while nothing changes",
         {Check(&kConfirmation), Check(&kConsole), Move(false), Check(&kConsole), Check(&kConsole)},
         {false, true, false, false}},
        {"asked again after input of the confirmation's own",
         {Check(&kConsole), Move(true), Check(&kConsole), Check(&kConsole), Click(true),
          Check(&kConsole)},
         {true, true, false, true}},
        {"asked again once another window has it",
         {Check(&kConsole), Check(&kConsole), Check(&kToolWindow), Check(&kConsole)},
         {true, false, true, true}},
        {"asked again after the confirmation had it in between, unseen by any check",
         {Check(&kConsole), kActivated, Check(&kConsole)},
         {true, true}},
        {"no window has it after the console closed: asked once",
         {Check(&kConsole), Check(nullptr, false), Check(nullptr, false), Move(true),
          Check(nullptr, false)},
         {true, true, false, true}},
    });
}

// No window has it: taken at once when the window that had it has closed.
TEST(Foreground, NoWindowHasItIsTakenAtOnceWhenItsHolderClosed)
{
    ExpectCases({
        {"the console the user clicked into has closed",
         {Click(false), Check(&kConsole), Check(nullptr, false)},
         {false, true}},
        {"no window had it at any check before", {Check(nullptr, false)}, {true}},
        {"the console has closed, but the confirmation has ended too",
         {Click(false), Check(&kConsole), Check(nullptr, false, false)},
         {false, false}},
        {"taken, the confirmation has it again",
         {Click(false), Check(&kConsole), Check(nullptr, false), Check(&kConfirmation)},
         {false, true, false}},
    });
}

// A click into another program: under Wine no window has the foreground until that
// program's window has taken it, while the confirmation that had it still shows.
TEST(Foreground, WhileAnotherWindowTakesItTheConfirmationWaits)
{
    const auto empties = [](std::vector<Step>& steps, unsigned n) {
        for (unsigned i = 0; i < n; ++i)
            steps.push_back(Check(nullptr));
    };

    std::vector<Step> steps{Check(&kConfirmation), Click(false)};
    empties(steps, kEmptyChecksBeforeTaking - 1);
    steps.push_back(Check(&kOtherProgram));
    steps.push_back(Check(&kOtherProgram));
    EXPECT_EQ(Takes(steps), std::vector<bool>(kEmptyChecksBeforeTaking + 2, false));

    // Empty for long enough, it is taken after all: the window that had it shows, but
    // nobody is taking the foreground.
    std::vector<Step> stays{Check(&kConfirmation), Click(false)};
    empties(stays, kEmptyChecksBeforeTaking);
    std::vector<bool> expected(kEmptyChecksBeforeTaking + 1, false);
    expected.back() = true;
    EXPECT_EQ(Takes(stays), expected);

    // A window that takes it in between starts the count again.
    std::vector<Step> again{Check(&kConfirmation), Click(false)};
    empties(again, kEmptyChecksBeforeTaking - 1);
    again.push_back(Check(&kOtherProgram));
    empties(again, kEmptyChecksBeforeTaking - 1);
    EXPECT_EQ(Takes(again), std::vector<bool>(2 * kEmptyChecksBeforeTaking, false));
}
