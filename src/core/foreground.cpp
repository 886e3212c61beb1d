#include "core/foreground.h"

namespace zentile {

bool ConfirmationTakesForeground(const void* foreground, bool confirmationShows) noexcept
{
    return confirmationShows && foreground == nullptr;
}

}  // namespace zentile
