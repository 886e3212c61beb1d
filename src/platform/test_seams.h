// Failures that end-to-end tests can ask for through the environment.
#pragma once
#include <windows.h>

namespace zentile {

// Every start of a tool fails with this Win32 error code instead of running anything.
inline constexpr wchar_t kLaunchFailureVariable[] = L"ZENTILE_TEST_LAUNCH_ERROR";
// The layout rewrite fails with this code where it makes its temporary file.
inline constexpr wchar_t kRewriteFailureVariable[] = L"ZENTILE_TEST_REWRITE_ERROR";

// The error code the variable asks for, or ERROR_SUCCESS. A seam can only make an
// operation fail; it never changes what is started, read or written.
DWORD InjectedFailure(const wchar_t* variable);

}  // namespace zentile
