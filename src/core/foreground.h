// When the confirmation takes the foreground, so that Enter reaches it.
#pragma once

namespace zentile {

// The confirmation looks at the foreground on a timer of its own, short enough that
// a key pressed right after a console window has closed still reaches it; the
// countdown's one-second tick would lose such a key.
inline constexpr unsigned kForegroundTimerId = 2;
inline constexpr unsigned kForegroundCheckMs = 50;

// True when the confirmation, still showing, should take the foreground: only when
// no window has it, as when a console window that had it has closed. A window that
// has it keeps it, whoever's it is; the user may have chosen it (the console, to
// read it, or any other program), and a click on the empty desktop gives the
// foreground to the desktop window. Windows are opaque identities here: `foreground`
// is null when no window has the foreground.
bool ConfirmationTakesForeground(const void* foreground, bool confirmationShows) noexcept;

}  // namespace zentile
