#include "core/layout_rewrite.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/ignore.h"

namespace zentile {
namespace {

constexpr char kLineFeed = '\n';
constexpr char kCarriageReturn = '\r';
// Text-mode readers stop at Ctrl+Z, so nothing after it counts as a line.
constexpr char kEndOfText = '\x1A';
constexpr std::string_view kLineEnd = "\r\n";
constexpr char kHeadEnd = ',';
// The tail after the entries is passed through in pieces of this size, so it is never held whole.
constexpr std::size_t kCopyChunk = std::size_t{64} * 1024;

constexpr bool IsBreak(char c)
{
    return c == kLineFeed || c == kCarriageReturn || c == kEndOfText;
}

// Reads the entry lines off the front of a layout file, one chunk at a time, and tells
// where the bytes that pass through unchanged begin.
class EntryReader {
public:
    explicit EntryReader(int wanted) : m_wanted(static_cast<std::size_t>(std::max(wanted, 0)))
    {
        m_done = m_wanted == 0;
    }

    bool Done() const { return m_done; }
    const std::vector<std::string>& Lines() const { return m_lines; }

    // Takes bytes from the front of `chunk` until the wanted lines are read or the text ends.
    // Returns how many bytes it took; a Ctrl+Z that ends the text is never taken.
    std::size_t Feed(std::string_view chunk)
    {
        std::size_t pos = 0;
        while (!m_done && pos < chunk.size()) {
            const char c = chunk[pos];
            if (m_pendingCr) {
                m_pendingCr = false;
                if (c == kLineFeed) {
                    ++pos;
                    EndLine();
                    continue;
                }
                m_current += kCarriageReturn;
            }
            if (c == kEndOfText) {
                EndText();
                break;
            }
            m_started = true;
            if (c == kLineFeed) {
                ++pos;
                EndLine();
            } else if (c == kCarriageReturn) {
                // Whether this CR is text or half of a line end depends on a byte that may be in
                // the next chunk.
                ++pos;
                m_pendingCr = true;
            } else {
                std::size_t stop = pos + 1;
                while (stop < chunk.size() && !IsBreak(chunk[stop]))
                    ++stop;
                m_current.append(chunk.substr(pos, stop - pos));
                pos = stop;
            }
        }
        return pos;
    }

    // The file ran out before the wanted lines were read.
    void Finish()
    {
        if (!m_done)
            EndText();
    }

private:
    void EndLine()
    {
        m_lines.push_back(std::move(m_current));
        m_current.clear();
        m_started = false;
        if (m_lines.size() == m_wanted)
            m_done = true;
    }

    void EndText()
    {
        if (m_pendingCr) {
            m_current += kCarriageReturn;
            m_pendingCr = false;
        }
        // A last line without a line end is still a line, but nothing at all after the last end is
        // not.
        if (m_started)
            EndLine();
        m_done = true;
    }

    std::size_t m_wanted;
    std::vector<std::string> m_lines;
    std::string m_current;
    bool m_started = false;
    bool m_pendingCr = false;
    bool m_done = false;
};

int LinesToWrite(int count)
{
    return std::clamp(count, 0, kTileEntries);
}

void Put(ByteSink& out, std::string_view bytes)
{
    if (!bytes.empty())
        out.Write(bytes.data(), bytes.size());
}

// Only the head at the start of the line is the entry's monitor; the same text among the
// later fields is data of the joining tool and stays as it is.
void WriteEntry(ByteSink& out, std::string_view line, int monitor)
{
    const std::size_t comma = line.find(kHeadEnd);
    if (comma == std::string_view::npos || comma == 0) {
        Put(out, line);
    } else {
        char digits[16];
        const auto [end, error] = std::to_chars(std::begin(digits), std::end(digits), monitor);
        Ignore(error);  // 16 bytes hold every int
        Put(out, kEntryPrefix);
        Put(out, std::string_view(digits, static_cast<std::size_t>(end - digits)));
        Put(out, line.substr(comma));
    }
    Put(out, kLineEnd);
}

// Slots that the file did not fill are written as empty lines.
void WriteEntries(ByteSink& out, const std::vector<std::string>& lines, int written,
                  const MonitorNumbers& monitors)
{
    for (std::size_t i = 0; i < static_cast<std::size_t>(written); ++i) {
        if (i < lines.size()) {
            WriteEntry(out, lines[i], monitors[i]);
        } else {
            Put(out, kLineEnd);
        }
    }
}

class StringSink final : public ByteSink {
public:
    explicit StringSink(std::string& target) : m_target(target) {}
    void Write(const char* data, std::size_t size) override { m_target.append(data, size); }

private:
    std::string& m_target;
};

}  // namespace

void RewriteLayout(ByteSource& in, ByteSink& out, int count, const MonitorNumbers& monitors)
{
    const int written = LinesToWrite(count);
    EntryReader reader(written);
    const auto buffer = std::make_unique<char[]>(kCopyChunk);
    std::size_t filled = 0;
    std::size_t taken = 0;
    bool at_end = false;
    while (!reader.Done()) {
        filled = in.Read(buffer.get(), kCopyChunk);
        taken = 0;
        if (filled == 0) {
            reader.Finish();
            at_end = true;
            break;
        }
        taken = reader.Feed(std::string_view(buffer.get(), filled));
    }
    WriteEntries(out, reader.Lines(), written, monitors);
    Put(out, std::string_view(buffer.get() + taken, filled - taken));
    while (!at_end) {
        filled = in.Read(buffer.get(), kCopyChunk);
        at_end = filled == 0;
        Put(out, std::string_view(buffer.get(), filled));
    }
}

std::string RewriteLayoutBytes(std::string_view file, int count, const MonitorNumbers& monitors)
{
    const int written = LinesToWrite(count);
    EntryReader reader(written);
    const std::size_t taken = reader.Feed(file);
    reader.Finish();
    std::string result;
    result.reserve(file.size() + static_cast<std::size_t>(written) * (kEntryPrefix.size() + 16));
    StringSink sink(result);
    WriteEntries(sink, reader.Lines(), written, monitors);
    result.append(file.substr(taken));
    return result;
}

}  // namespace zentile
