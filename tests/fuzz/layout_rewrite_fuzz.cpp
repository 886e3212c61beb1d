// Feeds arbitrary layout files through both rewrite paths and aborts when a byte of the
// user's file is lost or changed outside the entry heads.
#include "core/layout_rewrite.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "chunked_bytes.h"

namespace {

// count (1 byte, signed), chunk selector (1 byte), four monitors (4 bytes each, little-endian),
// then the file.
constexpr std::size_t kHeaderSize = 2 + 4 * 4;

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::uint8_t header[kHeaderSize] = {};
    std::memcpy(header, data, std::min(size, kHeaderSize));
    const std::string_view file(reinterpret_cast<const char*>(data) + std::min(size, kHeaderSize),
                                size - std::min(size, kHeaderSize));
    const int count = static_cast<std::int8_t>(header[0]);
    const std::size_t chunk = 1 + 2 * (header[1] % 4u);
    zentile::MonitorNumbers monitors{};
    for (std::size_t i = 0; i < 4; ++i) {
        std::uint32_t v = 0;
        for (std::size_t b = 0; b < 4; ++b)
            v |= std::uint32_t{header[2 + 4 * i + b]} << (8 * b);
        monitors[i] = static_cast<int>(v);
    }

    const std::string whole = zentile::RewriteLayoutBytes(file, count, monitors);
    ChunkedSource in(file, chunk, [] { std::abort(); });
    StringSink out;
    zentile::RewriteLayout(in, out, count, monitors);
    Check(out.bytes == whole);

    if (count <= 0) {
        Check(whole == file);
        return 0;
    }

    // Plain scan of the file for the lines that are written back and where they end.
    const std::size_t written = static_cast<std::size_t>(std::min(count, 4));
    const std::size_t text_end = std::min(file.find('\x1A'), file.size());
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (lines.size() < written && pos < text_end) {
        const std::size_t lf = file.substr(0, text_end).find('\n', pos);
        if (lf == std::string_view::npos) {
            lines.push_back(file.substr(pos, text_end - pos));
            pos = text_end;
        } else {
            const std::size_t text_stop = (lf > pos && file[lf - 1] == '\r') ? lf - 1 : lf;
            lines.push_back(file.substr(pos, text_stop - pos));
            pos = lf + 1;
        }
    }
    const std::string_view tail = file.substr(pos);

    // The bytes after the last written line are the file's own, from where that line ended.
    Check(whole.size() >= tail.size());
    Check(std::string_view(whole).substr(whole.size() - tail.size()) == tail);

    // The written part is exactly `written` lines, each ending in CR LF.
    std::string_view rest = std::string_view(whole).substr(0, whole.size() - tail.size());
    for (std::size_t i = 0; i < written; ++i) {
        const std::size_t lf = rest.find('\n');
        Check(lf != std::string_view::npos && lf > 0 && rest[lf - 1] == '\r');
        const std::string_view got = rest.substr(0, lf - 1);
        rest.remove_prefix(lf + 1);
        if (i >= lines.size()) {
            Check(got.empty());
            continue;
        }
        const std::string_view text = lines[i];
        const std::size_t comma = text.find(',');
        if (comma == std::string_view::npos || comma == 0) {
            Check(got == text);
        } else {
            const std::string head = "ChildInfo = " + std::to_string(monitors[i]);
            Check(got.size() == head.size() + text.size() - comma);
            Check(got.substr(0, head.size()) == head);
            Check(got.substr(head.size()) == text.substr(comma));
        }
    }
    Check(rest.empty());
    return 0;
}
