#include "core/foreground.h"

namespace zentile {

namespace {
// How long ago `then` was at `now`, across a wrap of the tick count. An input read
// just after the tick count comes out negative: just now.
std::int32_t Age(std::uint32_t then, std::uint32_t now) noexcept
{
    return static_cast<std::int32_t>(now - then);
}
}  // namespace

bool ForegroundWatch::ShouldTake(const ForegroundSeen& seen) noexcept
{
    if (seen.foreground != nullptr) {
        m_lastHolder = seen.foreground;
        m_emptyChecks = 0;
        if (seen.foreground == m_confirmation) {
            if (Age(seen.lastInput, seen.now) >= static_cast<std::int32_t>(kInputSettledMs))
                m_notedInput = seen.lastInput;
            return false;
        }
        // The times are compared for equality only: which one is later says nothing
        // once the count has wrapped.
        return seen.confirmationShows && seen.lastInput == m_notedInput;
    }
    if (m_emptyChecks < kEmptyChecksBeforeTaking)
        ++m_emptyChecks;
    if (!seen.confirmationShows)
        return false;
    const bool holderClosed = m_lastHolder == nullptr || !seen.lastHolderShows;
    return holderClosed || m_emptyChecks >= kEmptyChecksBeforeTaking;
}

}  // namespace zentile
