// Names of the program's own temporary files, and which leftovers of them may go.
// A file is only ever removed when its name is exactly one the program makes.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zentile {

inline constexpr std::wstring_view kTemporaryPrefix = L"~zentile-";
inline constexpr std::wstring_view kTemporarySuffix = L".tmp";

// "~zentile-PPPPPPPP-SSSSSSSS.tmp": the creating process and a per-process
// sequence number, each as eight upper-case hexadecimal digits.
std::wstring TemporaryFileName(std::uint32_t processId, std::uint32_t sequence);

// The process that made a temporary file of that name, or nothing when the name
// is not exactly one that TemporaryFileName gives.
std::optional<std::uint32_t> TemporaryFileCreator(std::wstring_view name);

// Whether the file `name` is a leftover that may be removed: one of the program's
// temporary files, made by this process or by one that is no longer running.
// A file made by another running copy may still be on its way to replace a file.
bool IsRemovableLeftover(std::wstring_view name, std::uint32_t ownProcessId,
                         const std::function<bool(std::uint32_t)>& processRunning);

}  // namespace zentile
