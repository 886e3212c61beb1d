#include "core/foreground.h"

namespace zentile {

bool ForegroundWatch::Check(void* foreground, bool confirmationShows, bool lastHolderShows) noexcept
{
    if (foreground != nullptr) {
        m_lastHolder = foreground;
        m_emptyChecks = 0;
        return false;
    }
    if (m_emptyChecks < kEmptyChecksBeforeTaking)
        ++m_emptyChecks;
    if (!confirmationShows)
        return false;
    const bool holderClosed = m_lastHolder == nullptr || !lastHolderShows;
    return holderClosed || m_emptyChecks >= kEmptyChecksBeforeTaking;
}

}  // namespace zentile
