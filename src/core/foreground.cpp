#include "core/foreground.h"

namespace zentile {

void ForegroundWatch::NoteInput(const InputSeen& input) noexcept
{
    bool chooses = input.kind == InputSeen::Kind::ButtonDown;
    if (input.key < m_keysDown.size()) {
        if (input.kind == InputSeen::Kind::KeyDown) {
            chooses = !m_keysDown.test(input.key);
            m_keysDown.set(input.key);
        } else if (input.kind == InputSeen::Kind::KeyUp) {
            m_keysDown.reset(input.key);
        }
    }
    if (input.toConfirmation)
        m_ownInputSinceAsked = true;
    else if (chooses)
        m_chosen = true;
}

void ForegroundWatch::NoteInFront() noexcept
{
    m_lastHolder = m_confirmation;
    m_emptyChecks = 0;
    m_chosen = false;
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
        return seen.confirmationShows && !m_chosen && Ask(seen.foreground);
    }
    if (m_emptyChecks < kEmptyChecksBeforeTaking)
        ++m_emptyChecks;
    if (!seen.confirmationShows)
        return false;
    const bool holderClosed = m_lastHolder == nullptr || !seen.lastHolderShows;
    return (holderClosed || m_emptyChecks >= kEmptyChecksBeforeTaking) && Ask(nullptr);
}

}  // namespace zentile
