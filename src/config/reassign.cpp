#include "config/reassign.h"

#include "core/ignore.h"
#include "core/settings.h"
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
                            const MonitorNumbers& monitors, LayoutReplaceSteps& files)
{
    const std::wstring path = LayoutFilePath(appDir, setting4K);
    UniqueHandle original = files.OpenExclusive(path);
    // A file that cannot be opened is left alone. With a count of zero or less
    // nothing is written back, so every byte stays as it is without a rewrite.
    if (original && count > 0) {
        LayoutFileSource source(files, original.Get(), path);
        ReplaceFileSafely(
            path, [&](ReplacementSink& copy) { RewriteLayout(source, copy, count, monitors); },
            std::move(original), files);
    } else {
        original.Reset();
    }
    ClearRequest(iniPath);
}

void ReassignLayoutMonitors(const std::wstring& appDir, const std::wstring& iniPath,
                            std::int32_t setting4K, std::int32_t count,
                            const MonitorNumbers& monitors)
{
    LayoutReplaceSteps files;
    ReassignLayoutMonitors(appDir, iniPath, setting4K, count, monitors, files);
}

}  // namespace zentile
