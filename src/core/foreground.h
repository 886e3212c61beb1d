// When the confirmation takes the foreground, so that Enter reaches it.
#pragma once
#include <bitset>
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

// One input of the user's, seen wherever it went while the confirmation shows.
struct InputSeen {
    enum class Kind { PointerMove, ButtonDown, KeyDown, KeyUp, Other };
    Kind kind;
    // For keys: the virtual-key code (0 to 255).
    unsigned key;
    // Whether the confirmation received it: for the pointer, it was over the
    // confirmation; for a key, the confirmation had the keyboard.
    bool toConfirmation;
    // For keys: the window in front that the key went to, or null when that is not known.
    void* receiver = nullptr;
};

// What one check of the confirmation's timer reads. Windows are opaque identities: a
// foreground of null means that no window has it.
struct ForegroundSeen {
    void* foreground;
    bool confirmationShows;
    // Whether LastHolder() still shows.
    bool lastHolderShows;
};

// Decides at each check of the confirmation's timer whether the confirmation asks for
// the foreground back. A window that got it with no button or key pressed since the
// confirmation last had it took it by itself (a console host that ignores the show
// command, a tool's own status window), and the confirmation asks for it back. A window
// that got it after a click anywhere but on the confirmation, or after a key that
// switches windows (with Ctrl, Alt or a Windows key down, as Alt+Tab) pressed in
// another window than itself, keeps it: the user may have chosen it (the console, to
// read it, or any other program; a click on the empty desktop gives it to the desktop
// window). A key typed into the window that is in front did not bring that window
// there, and a plain key switches no window: Enter pressed on the confirmation at the
// moment another window takes the keyboard goes into that window, which is then
// asked back. Moving the pointer chooses nothing, and a key that repeats while held
// down is no new press. When no
// window has it, it is asked for at once if the window that had it has closed, as a
// console does, and otherwise after kEmptyChecksBeforeTaking checks.
//
// The system may refuse the confirmation the foreground, or hand it over late. So it
// is asked for once per change of what this sees: again only once another window has
// it, or the confirmation has received input of its own since (after which the system
// lets it take the foreground).
class ForegroundWatch {
public:
    explicit ForegroundWatch(void* confirmation) noexcept : m_confirmation(confirmation) {}

    // The window that had the foreground at the last check that found one; null
    // before any.
    void* LastHolder() const noexcept { return m_lastHolder; }

    // One input, in the order they came.
    void NoteInput(const InputSeen& input) noexcept;
    // The confirmation has just become the active window: what was chosen before is past.
    void NoteInFront() noexcept;
    // One check: true when the confirmation, showing, asks for the foreground now.
    bool ShouldTake(const ForegroundSeen& seen) noexcept;

private:
    bool Ask(void* from) noexcept;
    bool Chosen(void* window) const noexcept;
    // Whether Ctrl, Alt or a Windows key is down: only with one of them does a key switch
    // windows (Alt+Tab, Alt+Esc, Ctrl+Esc, the Windows key alone).
    bool SwitchingKeyDown() const noexcept;

    void* m_confirmation;
    void* m_lastHolder = nullptr;
    unsigned m_emptyChecks = 0;
    // A button pressed elsewhere since the confirmation last had the foreground.
    bool m_clicked = false;
    // The windows that fresh keys went to since then: none, one (m_keyReceiver), or
    // several, when any window may have been chosen by a key.
    enum class Keys { None, One, Several } m_keys = Keys::None;
    void* m_keyReceiver = nullptr;
    // The foreground the confirmation last asked to take over, and whether it has
    // received input of its own since.
    bool m_asked = false;
    void* m_askedFrom = nullptr;
    bool m_ownInputSinceAsked = false;
    // The keys seen down and not yet up: a further key-down of one is a repeat.
    std::bitset<256> m_keysDown;
};

}  // namespace zentile
