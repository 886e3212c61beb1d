// When the confirmation takes the foreground, so that Enter reaches it.
#pragma once

namespace zentile {

// The confirmation looks at the foreground on a timer of its own, short enough that
// a key pressed right after a console window has closed still reaches it; the
// countdown's one-second tick would lose such a key.
inline constexpr unsigned kForegroundTimerId = 2;
inline constexpr unsigned kForegroundCheckMs = 50;
// Under Wine no window has the foreground for a moment also while a window takes it,
// as after a click into another program: the window that had it still shows then.
// Such a foreground is taken only once it has stayed empty this many checks in a row.
inline constexpr unsigned kEmptyChecksBeforeTaking = 10;

// Decides at each check of the confirmation's timer whether the confirmation takes
// the foreground: only when no window has it, as when a console window that had it
// has closed. A window that has it keeps it, whoever's it is; the user may have
// chosen it (the console, to read it, or any other program), and a click on the
// empty desktop gives the foreground to the desktop window. Windows are opaque
// identities here: a foreground of null means that no window has it.
class ForegroundWatch {
public:
    // The window that had the foreground at the last check that found one; null
    // before any.
    void* LastHolder() const noexcept { return m_lastHolder; }

    // One check. `lastHolderShows` tells whether LastHolder() still shows. True when
    // the confirmation, showing, takes the foreground now: at once when the window
    // that had it has closed, or after kEmptyChecksBeforeTaking empty checks.
    bool Check(void* foreground, bool confirmationShows, bool lastHolderShows) noexcept;

private:
    void* m_lastHolder = nullptr;
    unsigned m_emptyChecks = 0;
};

}  // namespace zentile
