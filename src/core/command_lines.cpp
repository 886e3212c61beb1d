#include "core/command_lines.h"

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
    for (;;) {
        while (!rest.empty() && rest.front() == L' ')
            rest.remove_prefix(1);
        if (rest.empty() || rest.front() != L'/')
            break;
        const std::size_t blank = rest.find(L' ');
        rest.remove_prefix(blank == std::wstring_view::npos ? rest.size() : blank);
    }
    const std::size_t blank = rest.find(L' ');
    if (blank == std::wstring_view::npos)
        return NeededFiles{rest, {}};
    std::wstring_view layout = rest.substr(blank + 1);
    while (!layout.empty() && layout.front() == L' ')
        layout.remove_prefix(1);
    return NeededFiles{rest.substr(0, blank), layout};
}

namespace {

bool IsSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

bool HasDrive(std::wstring_view path)
{
    return path.size() >= 2 && path[1] == L':';
}

bool SameDrive(std::wstring_view a, std::wstring_view b)
{
    return HasDrive(a) && HasDrive(b) && (a[0] | 0x20) == (b[0] | 0x20);
}

// A folder of the search path as the interpreter reads it while it works in
// `programDir`: what is not absolute is taken from there.
std::wstring Anchored(std::wstring_view programDir, std::wstring_view folder)
{
    if (folder.size() >= 2 && IsSeparator(folder[0]) && IsSeparator(folder[1]))
        return std::wstring(folder);  // a share
    if (HasDrive(folder)) {
        if (folder.size() > 2 && IsSeparator(folder[2]))
            return std::wstring(folder);
        // "C:tools" is relative to the current folder of that drive, which is the
        // program directory's only when it is the same drive.
        if (SameDrive(folder, programDir))
            return folder.size() == 2 ? std::wstring(programDir)
                                      : JoinPath(programDir, folder.substr(2));
        return std::wstring(folder);
    }
    if (!folder.empty() && IsSeparator(folder[0]))
        return HasDrive(programDir) ? std::wstring(programDir.substr(0, 2)) + std::wstring(folder)
                                    : std::wstring(folder);
    return JoinPath(programDir, folder);
}

}  // namespace

std::vector<std::wstring> ToolSearchOrder(std::wstring_view programDir,
                                          std::wstring_view searchPath, std::wstring_view tool)
{
    std::vector<std::wstring> places{JoinPath(programDir, tool)};
    std::wstring folder;
    const auto take = [&] {
        if (!folder.empty())
            places.push_back(JoinPath(Anchored(programDir, folder), tool));
        folder.clear();
    };
    // A quoted folder may hold semicolons; the quotes themselves are no part of it.
    bool quoted = false;
    for (const wchar_t c : searchPath) {
        if (c == L'"')
            quoted = !quoted;
        else if (c == L';' && !quoted)
            take();
        else
            folder += c;
    }
    take();
    return places;
}

std::wstring MissingToolText(std::wstring_view tool, std::wstring_view programDir)
{
    return L"Zentile could not find " + std::wstring(tool) + L" in " + std::wstring(programDir) +
           L" or on the search path.";
}

std::wstring MissingLayoutFileText(std::wstring_view layoutFile, std::wstring_view programDir)
{
    return L"Zentile could not find the layout file " + std::wstring(layoutFile) + L" in " +
           std::wstring(programDir) + L".";
}

}  // namespace zentile
