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

}  // namespace zentile
