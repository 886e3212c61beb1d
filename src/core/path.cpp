#include "core/path.h"

namespace zentile {

std::wstring RemoveFileSpec(std::wstring_view path)
{
    // `cut` is where the path is cut off; it starts past one or two leading
    // backslashes so that "\x" keeps "\" and "\\server" keeps "\\".
    std::size_t i = 0;
    std::size_t cut = 0;
    for (int lead = 0; lead < 2 && i < path.size() && path[i] == L'\\'; ++lead)
        cut = ++i;

    for (; i < path.size(); ++i) {
        if (path[i] == L'\\') {
            cut = i;
        } else if (path[i] == L':') {
            cut = i + 1;
            if (cut < path.size() && path[cut] == L'\\')
                ++cut;
            ++i;  // the character after the drive colon is never a separator to cut at
        }
    }
    return std::wstring(path.substr(0, cut));
}

std::wstring JoinPath(std::wstring_view directory, std::wstring_view name)
{
    std::wstring result(directory);
    result += L'\\';
    result += name;
    return result;
}

}  // namespace zentile
