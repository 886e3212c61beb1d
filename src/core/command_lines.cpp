#include "core/command_lines.h"

#include <algorithm>

#include "core/path.h"

namespace zentile {

std::wstring_view JoiningCommand(std::int32_t count, bool fourK)
{
    if (count == 2)
        return fourK ? kJoin4KTwo : kJoinFhdTwo;
    return fourK ? kJoin4KFour : kJoinFhdFour;
}

std::wstring_view SeparatingCommand(bool fourK)
{
    return fourK ? kSeparate4K : kSeparateFhd;
}

std::wstring InterpreterPath(std::wstring_view systemDirectory)
{
    std::wstring_view dir = systemDirectory;
    while (!dir.empty() && dir.back() == L'\\')
        dir.remove_suffix(1);
    return JoinPath(dir, kInterpreterName);
}

NeededFiles FilesNeededBy(std::wstring_view parameters)
{
    // The interpreter's switches come first; then the tool, then what it is handed.
    std::wstring_view rest = parameters;
    while (rest.starts_with(L'/'))
        rest.remove_prefix(std::min(rest.find(L' '), rest.size() - 1) + 1);
    const std::size_t blank = std::min(rest.find(L' '), rest.size());
    return NeededFiles{rest.substr(0, blank), rest.substr(std::min(blank + 1, rest.size()))};
}

std::wstring NextToolPlace(std::wstring_view programDir, std::wstring_view& searchPath,
                           std::wstring_view tool)
{
    std::wstring_view folder;
    while (folder.empty() && !searchPath.empty()) {
        // A quoted folder may hold semicolons; the quotes are no part of it.
        const bool quoted = searchPath[0] == L'"';
        const std::size_t close =
            quoted ? std::min(searchPath.find(L'"', 1), searchPath.size()) : 0;
        const std::size_t end = std::min(searchPath.find(L';', close), searchPath.size());
        folder = quoted ? searchPath.substr(1, close - 1) : searchPath.substr(0, end);
        searchPath.remove_prefix(std::min(end + 1, searchPath.size()));
    }
    if (folder.empty())
        return {};
    // Absolute are a drive ("C:\tools"), a share ("\\server\tools") and a root ("\tools").
    if (folder[0] == L'\\' || folder[0] == L'/' || (folder.size() >= 2 && folder[1] == L':'))
        return JoinPath(folder, tool);
    return JoinPath(JoinPath(programDir, folder), tool);
}

}  // namespace zentile
