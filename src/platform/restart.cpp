/*
 * Hands the restart marker to the registrar and returns its result unchanged.
 */
#include "platform/restart.h"

namespace zentile {

HRESULT RegisterForRestart(RestartRegistrar registrar)
{
    return registrar(kRestartMarker, 0);
}

}  // namespace zentile
