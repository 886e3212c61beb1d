#include "platform/leftover_removal.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "core/ignore.h"
#include "core/path.h"
#include "core/temp_names.h"
#include "platform/handles.h"
#include "platform/scope_guard.h"

namespace zentile {

void RemoveLeftoverTemporaries(const std::wstring& directory) noexcept
{
    try {
        const std::wstring pattern = JoinPath(directory, std::wstring(kTemporaryPrefix) + L"*" +
                                                             std::wstring(kTemporarySuffix));
        WIN32_FIND_DATAW found{};
        // The pattern also matches short names; the rule below looks at the long one.
        const HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            return;
        const ScopeGuard closeSearch([search] { Ignore(::FindClose(search)); });
        do {
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
                !IsRemovableLeftover(found.cFileName))
                continue;
            // Opening with no sharing fails while anybody holds the file open, a
            // run that is still at work included, and the file goes when this
            // one handle closes.
            const std::wstring leftover = JoinPath(directory, found.cFileName);
            const UniqueHandle removal(::CreateFileW(leftover.c_str(), DELETE, 0, nullptr,
                                                     OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE,
                                                     nullptr));
        } while (::FindNextFileW(search, &found));
    } catch (...) {
        // Out of memory for a path: the leftovers wait for the next run.
    }
}

void RemoveLeftoversOnce(const std::wstring& directory) noexcept
{
    static std::vector<std::wstring> cleared;
    try {
        if (std::find(cleared.begin(), cleared.end(), directory) != cleared.end())
            return;
        cleared.push_back(directory);
    } catch (...) {
        // Out of memory for a name: looking once more does no harm.
    }
    RemoveLeftoverTemporaries(directory);
}

}  // namespace zentile
