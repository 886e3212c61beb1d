// Names of the program's own temporary files, and which leftovers of them may go.
// A file is only ever removed when its name is exactly one the program makes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace zentile {

inline constexpr std::wstring_view kTemporaryPrefix = L"~zentile-";
inline constexpr std::wstring_view kTemporarySuffix = L".tmp";

// "~zentile-PPPPPPPP-SSSSSSSS.tmp": the creating process, which keeps two runs
// from choosing the same name, and a per-process sequence number, each as eight
// upper-case hexadecimal digits.
std::wstring TemporaryFileName(std::uint32_t processId, std::uint32_t sequence);

// Whether the file `name` may be removed as a leftover once nobody holds it open:
// exactly the names that TemporaryFileName gives, whoever made them. A run that
// is still at work holds its file open until the rename, while the process id in
// a name may by now belong to another process, so the id plays no part.
bool IsRemovableLeftover(std::wstring_view name);

}  // namespace zentile
