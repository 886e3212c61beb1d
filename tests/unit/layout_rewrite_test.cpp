#include "core/layout_rewrite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "chunked_bytes.h"

using namespace std::string_literals;

namespace zentile {
namespace {

constexpr MonitorNumbers kMonitors = {5, 6, 7, 8};

// The rewrite must not read on once the source has reported its end.
void FailReadAfterEnd()
{
    ADD_FAILURE() << "Read called again after it reported the end";
}

std::string Streamed(std::string_view file, std::size_t chunk, int count,
                     const MonitorNumbers& monitors)
{
    ChunkedSource in(file, chunk, FailReadAfterEnd);
    StringSink out;
    RewriteLayout(in, out, count, monitors);
    return out.bytes;
}

struct RewriteCase {
    const char* name;
    std::string file;
    int count;
    MonitorNumbers monitors;
    std::string expected;
};

void PrintTo(const RewriteCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::string kSixLines = "1,a\r\n2,b\n3,c\r\n4,d\r\n5,e\n6,f";
const std::string kSixLinesFourWritten =
    "ChildInfo = 5,a\r\nChildInfo = 6,b\r\nChildInfo = 7,c\r\nChildInfo = 8,d\r\n5,e\n6,f";
const std::string kMessy = "1,a\n\r\x1A"
                           "2,b\r"s;

const RewriteCase kCases[] = {
    // The head is replaced where it stands; equal text among the fields is data.
    {"head only at line start",
     "1,0,0,1920,1080\r\n",
     1,
     {3, 0, 0, 0},
     "ChildInfo = 3,0,0,1920,1080\r\n"},
    {"head digit repeated in fields", "1,1,11,x1\r\n", 1, kMonitors, "ChildInfo = 5,1,11,x1\r\n"},
    {"old entry repeated in fields", "ChildInfo = 1,ChildInfo = 1\r\n", 1, kMonitors,
     "ChildInfo = 5,ChildInfo = 1\r\n"},
    {"foreign head replaced whole", "  childinfo=  x ,a,b\r\n", 1, kMonitors,
     "ChildInfo = 5,a,b\r\n"},
    {"two-digit, negative, zero, minimum",
     "1,a\r\n2,b\r\n3,c\r\n4,d\r\n",
     4,
     {12, -3, 0, INT_MIN},
     "ChildInfo = 12,a\r\nChildInfo = -3,b\r\nChildInfo = 0,c\r\nChildInfo = -2147483648,d\r\n"},
    {"maximum", "x,y", 1, {INT_MAX, 0, 0, 0}, "ChildInfo = 2147483647,y\r\n"},

    // Lines that grow or shrink neither run into nor leave stale bytes before the lines after them.
    {"grown line keeps later lines",
     "1,a\r\n2,b\r\n3,c\r\n4,d\r\n5,e\r\n6,f\r\n",
     1,
     {3, 0, 0, 0},
     "ChildInfo = 3,a\r\n2,b\r\n3,c\r\n4,d\r\n5,e\r\n6,f\r\n"},
    {"shrunk line leaves no stale bytes", "ChildInfo = 1234567,a\r\nnext,line\r\n", 1, kMonitors,
     "ChildInfo = 5,a\r\nnext,line\r\n"},
    {"same lengths keep lines 4 and 5",
     "ChildInfo = 1,a\r\nChildInfo = 2,b\r\nChildInfo = 3,c\r\nChildInfo = 4,d\r\nline 4\r\nline "
     "5\r\n",
     4, kMonitors,
     "ChildInfo = 5,a\r\nChildInfo = 6,b\r\nChildInfo = 7,c\r\nChildInfo = 8,d\r\nline 4\r\nline "
     "5\r\n"},
    {"count 2 leaves lines 2 and 3 as read", "1,a\r\n2,b\r\n3,ccc\r\n4,d\n", 2, kMonitors,
     "ChildInfo = 5,a\r\nChildInfo = 6,b\r\n3,ccc\r\n4,d\n"},

    // Fewer lines than the count: the missing slots become empty lines.
    {"two lines, count 4", "1,a\r\n2,b\r\n", 4, kMonitors,
     "ChildInfo = 5,a\r\nChildInfo = 6,b\r\n\r\n\r\n"},
    {"empty file, count 4", "", 4, kMonitors, "\r\n\r\n\r\n\r\n"},
    {"empty file, count 1", "", 1, kMonitors, "\r\n"},

    // Counts outside 1..4.
    {"count 5", kSixLines, 5, kMonitors, kSixLinesFourWritten},
    {"count 7", kSixLines, 7, kMonitors, kSixLinesFourWritten},
    {"count 100", kSixLines, 100, kMonitors, kSixLinesFourWritten},
    {"count INT_MAX", kSixLines, INT_MAX, kMonitors, kSixLinesFourWritten},
    {"count 0", kMessy, 0, kMonitors, kMessy},
    {"count -1", kMessy, -1, kMonitors, kMessy},
    {"count INT_MIN", kMessy, INT_MIN, kMonitors, kMessy},
    {"count 0, empty file", "", 0, kMonitors, ""},

    // Line ends.
    {"LF file", "1,a\n2,b\n3,c\n4,d\n5,e\n", 4, kMonitors,
     "ChildInfo = 5,a\r\nChildInfo = 6,b\r\nChildInfo = 7,c\r\nChildInfo = 8,d\r\n5,e\n"},
    {"last line without end, written", "1,a\r\n2,b", 2, kMonitors,
     "ChildInfo = 5,a\r\nChildInfo = 6,b\r\n"},
    {"last line without end, kept", "1,a\r\n2,b", 1, kMonitors, "ChildInfo = 5,a\r\n2,b"},
    {"last line without end, count 4", "1,a\n2,b", 4, kMonitors,
     "ChildInfo = 5,a\r\nChildInfo = 6,b\r\n\r\n\r\n"},
    {"blank lines take their numbers", "1,a\r\n\r\n3,c\n\n5,e\r\n", 4, kMonitors,
     "ChildInfo = 5,a\r\n\r\nChildInfo = 7,c\r\n\r\n5,e\r\n"},
    {"only blank lines", "\n\r\n", 4, kMonitors, "\r\n\r\n\r\n\r\n"},
    {"lone CR inside a field", "1,a\rb\r\n2,c\r\n", 1, kMonitors, "ChildInfo = 5,a\rb\r\n2,c\r\n"},
    {"lone CR inside the head", "x\ry,z\r\n", 1, kMonitors, "ChildInfo = 5,z\r\n"},
    {"CR before CR LF", "\r\r\n1,a", 2, kMonitors, "\r\r\nChildInfo = 6,a\r\n"},
    {"CR at the end of the file", "1,a\r", 1, kMonitors, "ChildInfo = 5,a\r\r\n"},
    {"LF CR is an end then text", "1,a\n\r2,b\r\n", 2, kMonitors,
     "ChildInfo = 5,a\r\nChildInfo = 6,b\r\n"},

    // Lines without a head come back as they were.
    {"no comma, leading comma", "no comma\n,1,2\r\n3,c\r\n", 3, kMonitors,
     "no comma\r\n,1,2\r\nChildInfo = 7,c\r\n"},

    // Ctrl+Z ends the text; it and everything after it are kept.
    {"Ctrl+Z at the start",
     "\x1A"
     "1,a\r\n",
     4, kMonitors,
     "\r\n\r\n\r\n\r\n\x1A"
     "1,a\r\n"},
    {"Ctrl+Z inside line 0", "1,a\x1Ajunk\r\n", 2, kMonitors,
     "ChildInfo = 5,a\r\n\r\n\x1Ajunk\r\n"},
    {"Ctrl+Z inside a head", "1\x1A,a", 1, kMonitors, "1\r\n\x1A,a"},
    {"Ctrl+Z after line 1",
     "1,a\r\n2,b\r\n\x1A"
     "3,c\r\n",
     4, kMonitors,
     "ChildInfo = 5,a\r\nChildInfo = 6,b\r\n\r\n\r\n\x1A"
     "3,c\r\n"},
    {"Ctrl+Z right after the written line", "1,a\r\n\x1A", 1, kMonitors, "ChildInfo = 5,a\r\n\x1A"},
    {"Ctrl+Z after line 3",
     "1,a\r\n2,b\r\n3,c\r\n4,d\r\n\x1A"
     "5,e",
     2, kMonitors,
     "ChildInfo = 5,a\r\nChildInfo = 6,b\r\n3,c\r\n4,d\r\n\x1A"
     "5,e"},
    {"Ctrl+Z after a lone CR", "1,a\r\x1Ax", 1, kMonitors, "ChildInfo = 5,a\r\r\n\x1Ax"},
    {"Ctrl+Z after CR LF", "1,a\r\n\x1A\r\n", 2, kMonitors, "ChildInfo = 5,a\r\n\r\n\x1A\r\n"},

    // Bytes are characters: no decoding and no mark handling.
    {"bytes 0x80-0xFF", "\xE9\xFF,\x80\xA0\xFF\r\n\x81,\xFE\r\n\xFF\xFE", 2, kMonitors,
     "ChildInfo = 5,\x80\xA0\xFF\r\nChildInfo = 6,\xFE\r\n\xFF\xFE"},
    {"NUL bytes", "1,a\0b\r\n\0,c\r\n\0"s, 2, kMonitors,
     "ChildInfo = 5,a\0b\r\nChildInfo = 6,c\r\n\0"s},
    {"mark goes with the head",
     "\xEF\xBB\xBF"
     "1,a\r\n2,b\r\n",
     1, kMonitors, "ChildInfo = 5,a\r\n2,b\r\n"},
    {"mark without comma stays",
     "\xEF\xBB\xBF"
     "entries\r\n2,b\r\n",
     2, kMonitors,
     "\xEF\xBB\xBF"
     "entries\r\nChildInfo = 6,b\r\n"},
    {"UTF-16 file",
     "\xFF\xFE"
     "1\0,\0a\0\r\0\n\0"
     "2\0,\0b\0\r\0\n\0"s,
     4, kMonitors, "ChildInfo = 5,\0a\0\r\0\r\nChildInfo = 6,\0b\0\r\0\r\n\0\r\n\r\n"s},
};

class RewriteTable : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(RewriteTable, WholeBufferAndEveryChunkingGiveTheExpectedBytes)
{
    const RewriteCase& c = GetParam();
    EXPECT_EQ(RewriteLayoutBytes(c.file, c.count, c.monitors), c.expected);
    // 1 byte at a time splits every CR LF pair; SIZE_MAX lets the reader fill its whole buffer.
    for (std::size_t chunk :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, SIZE_MAX}) {
        SCOPED_TRACE("chunk " + std::to_string(chunk));
        EXPECT_EQ(Streamed(c.file, chunk, c.count, c.monitors), c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, RewriteTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RewriteCase>& info) {
                             std::string name = std::to_string(info.index) + "_" + info.param.name;
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             }
                             return name;
                         });

TEST(LayoutRewrite, EveryHighByteAfterTheCommaComesBackUnchanged)
{
    std::string fields = ",";
    for (int b = 0x80; b <= 0xFF; ++b)
        fields += static_cast<char>(b);
    const std::string file = "\x80\xFF" + fields + "\r\n" + fields + "\r\n";
    EXPECT_EQ(RewriteLayoutBytes(file, 1, kMonitors),
              "ChildInfo = 5" + fields + "\r\n" + fields + "\r\n");
}

// Compares without printing megabytes of text on a failure.
::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    const auto diff = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    return ::testing::AssertionFailure()
           << "sizes " << actual.size() << " and " << expected.size() << ", first difference at "
           << (diff.first - actual.begin());
}

TEST(LayoutRewrite, TenMegabyteFirstLine)
{
    const std::string fields(10 * 1024 * 1024, 'x');
    {
        SCOPED_TRACE("with a comma and later lines");
        const std::string file = "9," + fields + "\r\n2,b\r\ntail\n";
        const std::string entries = "ChildInfo = 5," + fields + "\r\nChildInfo = 6,b\r\n";
        EXPECT_TRUE(SameBytes(RewriteLayoutBytes(file, 4, kMonitors), entries + "tail\r\n\r\n"));
        EXPECT_TRUE(SameBytes(Streamed(file, 1, 4, kMonitors), entries + "tail\r\n\r\n"));
        EXPECT_TRUE(SameBytes(Streamed(file, SIZE_MAX, 2, kMonitors), entries + "tail\n"));
    }
    {
        SCOPED_TRACE("one line, no comma, no end");
        EXPECT_TRUE(SameBytes(RewriteLayoutBytes(fields, 1, kMonitors), fields + "\r\n"));
        EXPECT_TRUE(SameBytes(Streamed(fields, 4093, 1, kMonitors), fields + "\r\n"));
    }
}

// Junk built so that its four line ends are known: the entries carry every byte that is not a
// line break, and the tail after them carries every byte value, breaks and Ctrl+Z included.
TEST(LayoutRewrite, BinaryJunkLosesNothingAfterTheWrittenLines)
{
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<char>(seed >> 16);
    };
    std::string file;
    std::string expected;
    for (int line = 0; line < 4; ++line) {
        std::string text;
        while (text.size() < 300) {
            const char c = next();
            if (c != '\n' && c != '\r' && c != '\x1A' && c != ',')
                text += c;
        }
        file += text + "\n";
        expected += text + "\r\n";
    }
    std::string tail;
    for (int i = 0; i < 3000; ++i)
        tail += next();
    for (int b = 0; b < 256; ++b)
        tail += static_cast<char>(b);
    file += tail;
    expected += tail;
    EXPECT_EQ(RewriteLayoutBytes(file, 4, kMonitors), expected);
    EXPECT_EQ(Streamed(file, 5, 4, kMonitors), expected);
}

// A lazily generated file of four entries and a long tail: the tail never exists in memory,
// and the sink checks every byte it receives against what the rewritten file must hold.
class LongTailFile {
public:
    static constexpr std::string_view kEntries = "1,a\r\n2,b\r\n3,c\r\n4,d\r\n";
    static constexpr std::string_view kRewritten =
        "ChildInfo = 5,a\r\nChildInfo = 6,b\r\nChildInfo = 7,c\r\nChildInfo = 8,d\r\n";
    static char TailByte(std::uint64_t i) { return static_cast<char>((i * 131u) ^ (i >> 11)); }
};

class VerifyingSink final : public ByteSink {
public:
    explicit VerifyingSink(std::string_view head) : m_head(head) {}
    void Write(const char* data, std::size_t size) override
    {
        for (std::size_t k = 0; k < size; ++k, ++received) {
            const char want = received < m_head.size()
                                  ? m_head[received]
                                  : LongTailFile::TailByte(received - m_head.size());
            if (data[k] != want && mismatches++ == 0)
                first_mismatch = received;
        }
    }
    std::uint64_t TailReceived() const
    {
        return received > m_head.size() ? received - m_head.size() : 0;
    }

    std::uint64_t received = 0;
    std::uint64_t mismatches = 0;
    std::uint64_t first_mismatch = 0;

private:
    std::string_view m_head;
};

class LazyTailSource final : public ByteSource {
public:
    LazyTailSource(std::string_view head, std::uint64_t tail_size, const VerifyingSink& sink)
        : m_head(head), m_size(head.size() + tail_size), m_sink(sink)
    {
    }
    std::size_t Read(char* buffer, std::size_t capacity) override
    {
        // Bytes taken from the file but not yet handed on must be held somewhere: keep them
        // bounded.
        const std::uint64_t tail_read = m_pos > m_head.size() ? m_pos - m_head.size() : 0;
        max_held = std::max(max_held, tail_read - std::min(tail_read, m_sink.TailReceived()));
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(capacity, m_size - m_pos));
        for (std::size_t k = 0; k < n; ++k, ++m_pos) {
            buffer[k] = m_pos < m_head.size() ? m_head[m_pos]
                                              : LongTailFile::TailByte(m_pos - m_head.size());
        }
        return n;
    }
    std::uint64_t max_held = 0;

private:
    std::string_view m_head;
    std::uint64_t m_size;
    std::uint64_t m_pos = 0;
    const VerifyingSink& m_sink;
};

TEST(LayoutRewrite, FiftyMegabyteTailIsStreamedNotHeld)
{
    constexpr std::uint64_t kTail = 50ull * 1024 * 1024;
    constexpr std::uint64_t kHeldLimit = 1024 * 1024;
    struct Run {
        int count;
        std::string_view written_head;
    };
    for (const Run run : {Run{4, LongTailFile::kRewritten}, Run{0, LongTailFile::kEntries}}) {
        SCOPED_TRACE("count " + std::to_string(run.count));
        VerifyingSink out(run.written_head);
        LazyTailSource in(LongTailFile::kEntries, kTail, out);
        RewriteLayout(in, out, run.count, kMonitors);
        EXPECT_EQ(out.received, run.written_head.size() + kTail);
        EXPECT_EQ(out.mismatches, 0u) << "first wrong byte at " << out.first_mismatch;
        EXPECT_LE(in.max_held, kHeldLimit);
    }
}

// The file layer must see a failed read or write, or it would clear the request and replace the
// file.
TEST(LayoutRewrite, SourceAndSinkErrorsReachTheCaller)
{
    class FailingSource final : public ByteSource {
    public:
        explicit FailingSource(std::size_t fail_at) : m_failAt(fail_at) {}
        std::size_t Read(char* buffer, std::size_t capacity) override
        {
            if (m_pos >= m_failAt)
                throw std::runtime_error("read failed");
            const std::size_t n = std::min(capacity, m_failAt - m_pos);
            std::fill_n(buffer, n, m_pos % 7 == 0 ? '\n' : 'x');
            m_pos += n;
            return n;
        }

    private:
        std::size_t m_failAt;
        std::size_t m_pos = 0;
    };
    class FailingSink final : public ByteSink {
    public:
        void Write(const char*, std::size_t) override { throw std::runtime_error("write failed"); }
    };
    for (std::size_t fail_at : {std::size_t{0}, std::size_t{3}, std::size_t{1} << 20}) {
        SCOPED_TRACE("read fails at " + std::to_string(fail_at));
        FailingSource in(fail_at);
        StringSink out;
        EXPECT_THROW(RewriteLayout(in, out, 4, kMonitors), std::runtime_error);
    }
    ChunkedSource in("1,a\r\n", 64, FailReadAfterEnd);
    FailingSink out;
    EXPECT_THROW(RewriteLayout(in, out, 4, kMonitors), std::runtime_error);
}

}  // namespace
}  // namespace zentile
