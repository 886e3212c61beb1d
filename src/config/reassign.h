// The one-time rewrite of A1.txt or A3.txt with the configured monitor numbers.
#pragma once
#include <cstdint>
#include <string>

#include "core/layout_rewrite.h"
#include "platform/replace_steps.h"

namespace zentile {

// Rewrites the layout file that `setting4K` selects, then writes SETTING "0".
// The run's first replacement in `appDir` removes what earlier runs left there.
// A file that cannot be opened is left alone and SETTING is still cleared. Any
// later failure leaves the file exactly as it was, removes the temporary file,
// keeps SETTING, and throws the file error (the path and the system's reason).
// The layout file is read and replaced through `steps`.
void ReassignLayoutMonitors(const std::wstring& appDir, const std::wstring& iniPath,
                            std::int32_t setting4K, std::int32_t count,
                            const MonitorNumbers& monitors, ReplaceSteps& steps);

void ReassignLayoutMonitors(const std::wstring& appDir, const std::wstring& iniPath,
                            std::int32_t setting4K, std::int32_t count,
                            const MonitorNumbers& monitors);

}  // namespace zentile
