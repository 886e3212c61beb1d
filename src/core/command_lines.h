// The parameter texts handed to the command interpreter, and which one each action takes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace zentile {

inline constexpr std::wstring_view kJoinFhdTwo = L"/u /c Gridweld.exe A1_2.txt";
inline constexpr std::wstring_view kJoin4KTwo = L"/u /c Gridweld.exe A3_2.txt";
inline constexpr std::wstring_view kJoinFhdFour = L"/u /c Gridweld.exe A1.txt";
inline constexpr std::wstring_view kJoin4KFour = L"/u /c Gridweld.exe A3.txt";
inline constexpr std::wstring_view kSeparateFhd = L"/u /c Gridweld.exe A1_off.txt";
inline constexpr std::wstring_view kSeparate4K = L"/u /c Gridweld.exe A3_off.txt";
inline constexpr std::wstring_view kConfirm = L"/u /c Modeswap.exe";

inline constexpr std::wstring_view kInterpreterName = L"cmd.exe";

// COUNT exactly 2 takes the two-monitor files; the class picks A1 (FHD) or A3 (4K).
std::wstring_view JoiningCommand(std::int32_t count, bool fourK);

// There is no two-monitor separating file: only the class decides.
std::wstring_view SeparatingCommand(bool fourK);

// The system's own interpreter, by its full path, so that no cmd.exe in the
// program directory or the current directory is ever the one that runs.
std::wstring InterpreterPath(std::wstring_view systemDirectory);

// What a command line needs before it is worth starting: the tool it names and,
// for Gridweld.exe, the layout file that it hands the tool. Both are bare names,
// views into the command line.
struct NeededFiles {
    std::wstring_view tool;
    std::wstring_view layoutFile;  // empty when the command names none
    bool operator==(const NeededFiles&) const = default;
};
NeededFiles FilesNeededBy(std::wstring_view parameters);

// Where the interpreter, started in `programDir`, looks for `tool` after the
// program directory: in the folders of `searchPath` (the value of PATH), in order.
// Takes the next folder off `searchPath` and gives the tool's place in it, empty
// when no folder is left. Folders are separated by semicolons and may be quoted;
// empty ones are skipped, and a relative one ("bin", ".") is taken from the
// program directory, where the interpreter runs.
std::wstring NextToolPlace(std::wstring_view programDir, std::wstring_view& searchPath,
                           std::wstring_view tool);

}  // namespace zentile
