#include "core/foreground.h"

namespace zentile {

void ForegroundWatch::NoteInput(const InputSeen& input) noexcept
{
    if (input.toConfirmation)
        m_ownInputSinceAsked = true;
    if (input.kind == InputSeen::Kind::ButtonDown && !input.toConfirmation)
        m_clicked = true;
    if (input.key >= m_keysDown.size())
        return;
    if (input.kind == InputSeen::Kind::KeyUp)
        m_keysDown.reset(input.key);
    if (input.kind != InputSeen::Kind::KeyDown || m_keysDown.test(input.key))
        return;
    m_keysDown.set(input.key);
    if (!SwitchingKeyDown())
        return;
    if (m_keys == Keys::None) {
        m_keys = Keys::One;
        m_keyReceiver = input.receiver;
    } else if (m_keyReceiver != input.receiver) {
        m_keys = Keys::Several;
    }
}

bool ForegroundWatch::SwitchingKeyDown() const noexcept
{
    // The virtual-key codes of Ctrl, Alt and the Windows keys, either side.
    constexpr unsigned kSwitchingKeys[] = {0x11, 0x12, 0x5B, 0x5C, 0xA2, 0xA3, 0xA4, 0xA5};
    for (const unsigned key : kSwitchingKeys) {
        if (m_keysDown.test(key))
            return true;
    }
    return false;
}

bool ForegroundWatch::Chosen(void* window) const noexcept
{
    // A key that went to a window not known counts as one that went to another.
    const bool typedInto = m_keys == Keys::One && m_keyReceiver == window && window != nullptr;
    return m_clicked || (m_keys != Keys::None && !typedInto);
}

void ForegroundWatch::NoteInFront() noexcept
{
    m_lastHolder = m_confirmation;
    m_emptyChecks = 0;
    m_clicked = false;
    m_keys = Keys::None;
    m_asked = false;
}

bool ForegroundWatch::Ask(void* from) noexcept
{
    if (m_asked && m_askedFrom == from && !m_ownInputSinceAsked)
        return false;
    m_asked = true;
    m_askedFrom = from;
    m_ownInputSinceAsked = false;
    return true;
}

bool ForegroundWatch::ShouldTake(const ForegroundSeen& seen) noexcept
{
    if (seen.foreground != nullptr) {
        if (seen.foreground == m_confirmation) {
            // Only a change to the front is news: a click into another window is seen
            // a moment before that window has the foreground, while the confirmation
            // still has it, and stays the user's choice.
            if (m_lastHolder != m_confirmation)
                NoteInFront();
            return false;
        }
        m_lastHolder = seen.foreground;
        m_emptyChecks = 0;
        return seen.confirmationShows && !Chosen(seen.foreground) && Ask(seen.foreground);
    }
    if (m_emptyChecks < kEmptyChecksBeforeTaking)
        ++m_emptyChecks;
    if (!seen.confirmationShows)
        return false;
    const bool holderClosed = m_lastHolder == nullptr || !seen.lastHolderShows;
    return (holderClosed || m_emptyChecks >= kEmptyChecksBeforeTaking) && Ask(nullptr);
}

}  // namespace zentile
