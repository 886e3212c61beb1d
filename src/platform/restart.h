// Registration with the Windows restart facility.
#pragma once
#include <windows.h>

namespace zentile {

// The argument a restarted process is started with. Nothing reads it: a
// restarted Zentile behaves exactly like a fresh start.
inline constexpr wchar_t kRestartMarker[] = L"/restarted";

using RestartRegistrar = HRESULT(WINAPI*)(PCWSTR commandLine, DWORD flags);

// Registers for restart with flags 0 and no recovery callback. The registrar is
// a seam for tests; the program uses the system's.
HRESULT RegisterForRestart(RestartRegistrar registrar = &::RegisterApplicationRestart);

}  // namespace zentile
