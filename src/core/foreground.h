// When the confirmation takes the foreground, so that Enter reaches it.
#pragma once
#include <cstdint>

namespace zentile {

// The confirmation looks at the foreground on a timer of its own, so that the gap
// after a console window has closed, in which no window has the keyboard, stays
// short: a key pressed in the up to 50 ms before the next check reaches no window,
// one pressed after it reaches the confirmation. The countdown's one-second tick
// would make that gap up to a second long.
inline constexpr unsigned kForegroundTimerId = 2;
inline constexpr unsigned kForegroundCheckMs = 50;
// Under Wine no window has the foreground for a moment also while a window takes it,
// as after a click into another program: the window that had it still shows then.
// Such a foreground is taken only once it has stayed empty this many checks in a row.
inline constexpr unsigned kEmptyChecksBeforeTaking = 10;
// A click into another window counts as input a moment before that window has the
// foreground; a check in that moment still finds the confirmation in front. The last
// input is taken as the confirmation's own only once it is this old.
inline constexpr std::uint32_t kInputSettledMs = 250;

// What one check of the confirmation's timer reads. Windows are opaque identities: a
// foreground of null means that no window has it. Times are the system's tick counts
// in milliseconds, which wrap around after about 49 days.
struct ForegroundSeen {
    void* foreground;
    bool confirmationShows;
    // Whether LastHolder() still shows.
    bool lastHolderShows;
    // When the user last gave input (a key, a click, pointer movement).
    std::uint32_t lastInput;
    std::uint32_t now;
};

// Decides at each check of the confirmation's timer whether the confirmation takes
// the foreground back. A window that got it with no input since the confirmation last
// had it took it by itself (a console host that ignores the show command, a tool's
// own status window) and is made to give it back. A window that got it after a key
// or a click keeps it: the user may have chosen it (the console, to read it, or any
// other program; a click on the empty desktop gives it to the desktop window). When
// no window has it, it is taken at once if the window that had it has closed, as a
// console does, and otherwise after kEmptyChecksBeforeTaking checks.
//
// Known and left: pointer movement counts as input for the system, so a window that
// takes the foreground while the user moves the mouse keeps it, as does one that
// takes it within kInputSettledMs of a click on the confirmation.
class ForegroundWatch {
public:
    // `confirmation` is the confirmation's window; `openingInput` is the last input
    // when it opened, the click or key on "2X2", which counts as the confirmation's.
    ForegroundWatch(void* confirmation, std::uint32_t openingInput) noexcept
        : m_confirmation(confirmation), m_notedInput(openingInput)
    {
    }

    // The window that had the foreground at the last check that found one; null
    // before any.
    void* LastHolder() const noexcept { return m_lastHolder; }

    // One check: true when the confirmation, showing, takes the foreground now.
    bool ShouldTake(const ForegroundSeen& seen) noexcept;

private:
    void* m_confirmation;
    // The last input seen settled while the confirmation had the foreground.
    std::uint32_t m_notedInput;
    void* m_lastHolder = nullptr;
    unsigned m_emptyChecks = 0;
};

}  // namespace zentile
