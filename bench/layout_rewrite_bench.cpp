// Throughput and peak memory of the layout rewrite on large files. Prints figures only.
#include "core/layout_rewrite.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#if __has_include(<sys/resource.h>)
#include <sys/resource.h>
#define ZENTILE_HAVE_RUSAGE 1
#endif

namespace {

// Serves `head` and then `tail_size` bytes cut from a fixed block, so a 200 MB file costs 1 MB.
class PatternSource final : public zentile::ByteSource {
public:
    PatternSource(const std::string& head, std::uint64_t tail_size)
        : m_head(head), m_size(head.size() + tail_size)
    {
        for (std::size_t i = 0; i < m_block.size(); ++i)
            m_block[i] = static_cast<char>(i % 61 == 60 ? '\n' : 'a' + i % 26);
    }
    std::size_t Read(char* buffer, std::size_t capacity) override
    {
        std::size_t n = 0;
        while (n < capacity && m_pos < m_size) {
            std::size_t piece;
            if (m_pos < m_head.size()) {
                piece = std::min<std::uint64_t>(capacity - n, m_head.size() - m_pos);
                std::memcpy(buffer + n, m_head.data() + m_pos, piece);
            } else {
                const std::size_t at =
                    static_cast<std::size_t>((m_pos - m_head.size()) % m_block.size());
                piece = static_cast<std::size_t>(
                    std::min<std::uint64_t>({capacity - n, m_block.size() - at, m_size - m_pos}));
                std::memcpy(buffer + n, m_block.data() + at, piece);
            }
            n += piece;
            m_pos += piece;
        }
        return n;
    }
    std::uint64_t Size() const { return m_size; }

private:
    const std::string& m_head;
    std::uint64_t m_size;
    std::uint64_t m_pos = 0;
    std::string m_block = std::string(1024 * 1024, '\0');
};

class CountingSink final : public zentile::ByteSink {
public:
    void Write(const char* data, std::size_t size) override
    {
        bytes += size;
        if (size > 0)
            checksum += static_cast<unsigned char>(data[size - 1]);
    }
    std::uint64_t bytes = 0;
    std::uint64_t checksum = 0;
};

std::string PeakRss()
{
#ifdef ZENTILE_HAVE_RUSAGE
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    char text[32];
    std::snprintf(text, sizeof text, "%.1f",
                  static_cast<double>(usage.ru_maxrss) / 1024.0);  // kilobytes on Linux
    return text;
#else
    return "n/a";
#endif
}

constexpr zentile::MonitorNumbers kMonitors = {5, 6, 7, 8};
constexpr double kMb = 1024.0 * 1024.0;

void Row(const char* name, const std::string& head, std::uint64_t tail)
{
    PatternSource in(head, tail);
    CountingSink out;
    const auto start = std::chrono::steady_clock::now();
    zentile::RewriteLayout(in, out, 4, kMonitors);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-28s %10.1f %10.1f %10.3f %10.0f %12s\n", name,
                static_cast<double>(in.Size()) / kMb, static_cast<double>(out.bytes) / kMb, seconds,
                static_cast<double>(in.Size()) / kMb / seconds, PeakRss().c_str());
}

}  // namespace

int main()
{
    const std::string entries =
        "1,0,0,1920,1080\r\n2,1920,0,1920,1080\r\n3,0,1080,1920,1080\r\n4,1920,1080,1920,1080\r\n";
    std::printf("%-28s %10s %10s %10s %10s %12s\n", "case", "in MB", "out MB", "seconds", "MB/s",
                "peak RSS MB");
    std::printf("%-28s %10s %10s %10s %10s %12s\n", "(before any run)", "", "", "", "",
                PeakRss().c_str());
    Row("stream, 1 MB tail", entries, 1024ull * 1024);
    Row("stream, 50 MB tail", entries, 50ull * 1024 * 1024);
    Row("stream, 200 MB tail", entries, 200ull * 1024 * 1024);
    // The first line has to be held whole, so this row's peak grows by about its size.
    const std::string long_line =
        "1," + std::string(10 * 1024 * 1024, 'x') + "\r\n2,b\r\n3,c\r\n4,d\r\n";
    Row("stream, 10 MB first line", long_line, 1024ull * 1024);

    const std::string file = entries + std::string(50 * 1024 * 1024, 'y');
    const auto start = std::chrono::steady_clock::now();
    const std::string result = zentile::RewriteLayoutBytes(file, 4, kMonitors);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-28s %10.1f %10.1f %10.3f %10.0f %12s\n", "whole buffer, 50 MB tail",
                static_cast<double>(file.size()) / kMb, static_cast<double>(result.size()) / kMb,
                seconds, static_cast<double>(file.size()) / kMb / seconds, PeakRss().c_str());
    return 0;
}
