// PNG writing without a library. The compressor is a greedy LZ77 matcher with
// bounded hash chains and the fixed Huffman code: small enough to read, good
// enough for flat artwork, and its output depends on nothing but the input.
#include "png.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace icongen {
namespace {

constexpr std::array<std::uint32_t, 256> MakeCrcTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

// Deflate writes bits from the least significant end of each byte.
class BitWriter {
public:
    void Bits(std::uint32_t value, int count)
    {
        for (int i = 0; i < count; ++i)
            Bit((value >> i) & 1u);
    }
    // Huffman codes go out most significant bit first.
    void Code(std::uint32_t code, int length)
    {
        for (int i = length - 1; i >= 0; --i)
            Bit((code >> i) & 1u);
    }
    std::vector<std::uint8_t> Finish()
    {
        if (m_count != 0)
            m_out.push_back(m_byte);
        m_byte = 0;
        m_count = 0;
        return std::move(m_out);
    }
    void Append(std::uint8_t byte) { m_out.push_back(byte); }

private:
    void Bit(std::uint32_t bit)
    {
        m_byte = static_cast<std::uint8_t>(m_byte | (bit << m_count));
        if (++m_count == 8) {
            m_out.push_back(m_byte);
            m_byte = 0;
            m_count = 0;
        }
    }
    std::vector<std::uint8_t> m_out;
    std::uint8_t m_byte = 0;
    int m_count = 0;
};

// The fixed literal/length code of RFC 1951, section 3.2.6.
void WriteLiteralOrLength(BitWriter& out, int symbol)
{
    if (symbol < 144)
        out.Code(static_cast<std::uint32_t>(0x30 + symbol), 8);
    else if (symbol < 256)
        out.Code(static_cast<std::uint32_t>(0x190 + symbol - 144), 9);
    else if (symbol < 280)
        out.Code(static_cast<std::uint32_t>(symbol - 256), 7);
    else
        out.Code(static_cast<std::uint32_t>(0xC0 + symbol - 280), 8);
}

constexpr int kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int kDistBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                               33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                               1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

void WriteMatch(BitWriter& out, int length, int distance)
{
    int l = 28;
    while (kLengthBase[l] > length)
        --l;
    WriteLiteralOrLength(out, 257 + l);
    out.Bits(static_cast<std::uint32_t>(length - kLengthBase[l]), kLengthExtra[l]);
    int d = 29;
    while (kDistBase[d] > distance)
        --d;
    out.Code(static_cast<std::uint32_t>(d), 5);
    out.Bits(static_cast<std::uint32_t>(distance - kDistBase[d]), kDistExtra[d]);
}

constexpr int kWindow = 32768;
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 258;
constexpr int kHashBits = 15;
constexpr int kMaxChain = 128;

std::uint32_t Hash3(const std::uint8_t* p)
{
    const std::uint32_t v = static_cast<std::uint32_t>(p[0]) |
                            (static_cast<std::uint32_t>(p[1]) << 8) |
                            (static_cast<std::uint32_t>(p[2]) << 16);
    return (v * 2654435761u) >> (32 - kHashBits);
}

void AppendBig32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void AppendChunk(std::vector<std::uint8_t>& png, std::string_view type,
                 std::span<const std::uint8_t> data)
{
    AppendBig32(png, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = png.size();
    for (char c : type)
        png.push_back(static_cast<std::uint8_t>(c));
    png.insert(png.end(), data.begin(), data.end());
    AppendBig32(png, Crc32(std::span<const std::uint8_t>(png).subspan(typeAt)));
}

int Paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return a;
    if (pb <= pc)
        return b;
    return c;
}

// Filters every row with the filter whose output has the smallest sum of
// absolute signed bytes (the heuristic of the PNG specification), ties to the
// lower filter number.
std::vector<std::uint8_t> FilterRows(const Image& image)
{
    const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
    std::vector<std::uint8_t> raw(stride * static_cast<std::size_t>(image.height));
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        raw[i * 4 + 0] = image.pixels[i].r;
        raw[i * 4 + 1] = image.pixels[i].g;
        raw[i * 4 + 2] = image.pixels[i].b;
        raw[i * 4 + 3] = image.pixels[i].a;
    }
    std::vector<std::uint8_t> out;
    out.reserve((stride + 1) * static_cast<std::size_t>(image.height));
    std::vector<std::uint8_t> candidate(stride);
    std::vector<std::uint8_t> best(stride);
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* row = raw.data() + stride * static_cast<std::size_t>(y);
        const std::uint8_t* up = y > 0 ? row - stride : nullptr;
        long bestScore = -1;
        int bestFilter = 0;
        for (int filter = 0; filter < 5; ++filter) {
            long score = 0;
            for (std::size_t i = 0; i < stride; ++i) {
                const int a = i >= 4 ? row[i - 4] : 0;
                const int b = up ? up[i] : 0;
                const int c = (up && i >= 4) ? up[i - 4] : 0;
                int predictor = 0;
                switch (filter) {
                case 1:
                    predictor = a;
                    break;
                case 2:
                    predictor = b;
                    break;
                case 3:
                    predictor = (a + b) / 2;
                    break;
                case 4:
                    predictor = Paeth(a, b, c);
                    break;
                default:
                    break;
                }
                const auto value = static_cast<std::uint8_t>(row[i] - predictor);
                candidate[i] = value;
                score += value < 128 ? value : 256 - value;
            }
            if (bestScore < 0 || score < bestScore) {
                bestScore = score;
                bestFilter = filter;
                best.swap(candidate);
            }
        }
        out.push_back(static_cast<std::uint8_t>(bestFilter));
        out.insert(out.end(), best.begin(), best.end());
    }
    return out;
}

}  // namespace

std::uint32_t Crc32(std::span<const std::uint8_t> data, std::uint32_t crc)
{
    crc = ~crc;
    for (std::uint8_t byte : data)
        crc = kCrcTable[(crc ^ byte) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

std::uint32_t Adler32(std::span<const std::uint8_t> data)
{
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (std::uint8_t byte : data) {
        a = (a + byte) % 65521u;
        b = (b + a) % 65521u;
    }
    return (b << 16) | a;
}

std::vector<std::uint8_t> ZlibCompress(std::span<const std::uint8_t> data)
{
    BitWriter out;
    out.Append(0x78);  // deflate, 32 KiB window
    out.Append(0x9C);  // default level; 0x789C is a multiple of 31
    out.Bits(1, 1);    // BFINAL: this is the only block
    out.Bits(1, 2);    // BTYPE 01: fixed Huffman codes

    const int n = static_cast<int>(data.size());
    std::vector<int> head(std::size_t{1} << kHashBits, -1);
    std::vector<int> prev(kWindow, -1);
    auto insert = [&](int pos) {
        if (pos + kMinMatch > n)
            return;
        const std::uint32_t h = Hash3(data.data() + pos);
        prev[static_cast<std::size_t>(pos % kWindow)] = head[h];
        head[h] = pos;
    };

    int pos = 0;
    while (pos < n) {
        int bestLength = 0;
        int bestDistance = 0;
        if (pos + kMinMatch <= n) {
            const int limit = std::min(kMaxMatch, n - pos);
            int candidate = head[Hash3(data.data() + pos)];
            for (int chain = 0; candidate >= 0 && pos - candidate <= kWindow && chain < kMaxChain;
                 ++chain) {
                int length = 0;
                while (length < limit && data[static_cast<std::size_t>(candidate + length)] ==
                                             data[static_cast<std::size_t>(pos + length)])
                    ++length;
                if (length > bestLength) {
                    bestLength = length;
                    bestDistance = pos - candidate;
                    if (length == limit)
                        break;
                }
                const int older = prev[static_cast<std::size_t>(candidate % kWindow)];
                if (older >= candidate)
                    break;  // the slot was reused by a newer position
                candidate = older;
            }
        }
        if (bestLength >= kMinMatch) {
            WriteMatch(out, bestLength, bestDistance);
            for (int i = 0; i < bestLength; ++i)
                insert(pos + i);
            pos += bestLength;
        } else {
            WriteLiteralOrLength(out, data[static_cast<std::size_t>(pos)]);
            insert(pos);
            ++pos;
        }
    }
    WriteLiteralOrLength(out, 256);  // end of block
    std::vector<std::uint8_t> stream = out.Finish();
    AppendBig32(stream, Adler32(data));
    return stream;
}

std::vector<std::uint8_t> EncodePng(const Image& image)
{
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    AppendBig32(header, static_cast<std::uint32_t>(image.width));
    AppendBig32(header, static_cast<std::uint32_t>(image.height));
    header.push_back(8);  // bits per channel
    header.push_back(6);  // colour type: RGBA
    header.push_back(0);  // compression: deflate
    header.push_back(0);  // filter method 0
    header.push_back(0);  // no interlace
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", ZlibCompress(FilterRows(image)));
    AppendChunk(png, "IEND", {});
    return png;
}

}  // namespace icongen
