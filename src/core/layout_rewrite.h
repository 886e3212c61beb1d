#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/byte_stream.h"

namespace zentile {

// The layout file is single-byte text, so the head that each tile entry gets is kept as bytes.
inline constexpr std::string_view kEntryPrefix = "ChildInfo = ";

// Lines of a layout file that are tile entries; the count of lines written back never exceeds it.
inline constexpr int kTileEntries = 4;

using MonitorNumbers = std::array<int, kTileEntries>;

// Streams the rewritten layout file from `in` to `out`.
void RewriteLayout(ByteSource& in, ByteSink& out, int count, const MonitorNumbers& monitors);

// Same on whole buffers, for small files and tests.
std::string RewriteLayoutBytes(std::string_view file, int count, const MonitorNumbers& monitors);

}  // namespace zentile
