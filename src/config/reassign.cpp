#include "config/reassign.h"

#include "core/ignore.h"
#include "core/settings.h"
#include "platform/original_hold.h"
#include "platform/prepared_replacement.h"
#include "platform/profile.h"

namespace zentile {

namespace {

void ClearRequest(const std::wstring& iniPath)
{
    Ignore(WriteProfileText(iniPath, kSettingsSection, kKeySetting, kSettingDone));
}

}  // namespace

void ReassignLayoutMonitors(const std::wstring& appDir, const std::wstring& iniPath,
                            std::int32_t setting4K, std::int32_t count,
                            const MonitorNumbers& monitors, ReplaceSteps& steps)
{
    const std::wstring path = LayoutFilePath(appDir, setting4K);
    // Shared with nobody from the read until the rename.
    UniqueHandle original = OpenForReplacement(path);
    // A file that cannot be opened is left alone. With a count of zero or less
    // nothing is written back, so every byte stays as it is without a rewrite.
    if (original && count > 0) {
        ReplaceFileSafely(
            path,
            [&](ByteSource& current, ReplacementSink& copy) {
                RewriteLayout(current, copy, count, monitors);
            },
            std::move(original), steps);
    } else {
        original.Reset();
    }
    ClearRequest(iniPath);
}

void ReassignLayoutMonitors(const std::wstring& appDir, const std::wstring& iniPath,
                            std::int32_t setting4K, std::int32_t count,
                            const MonitorNumbers& monitors)
{
    ReplaceSteps steps;
    ReassignLayoutMonitors(appDir, iniPath, setting4K, count, monitors, steps);
}

}  // namespace zentile
