// A file's bytes in memory, handed out in pieces as a file read hands them, and what is written
// kept in memory: the two ends of a streamed rewrite for tests that need no file.
#pragma once
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/byte_stream.h"

// Hands out `data` in pieces of at most `chunk` bytes, the way a slow or a fast file read would.
// A read after the one that reported the end calls `onReadAfterEnd`, which says how the test fails.
class ChunkedSource final : public zentile::ByteSource {
public:
    ChunkedSource(std::string_view data, std::size_t chunk, void (*onReadAfterEnd)())
        : m_data(data), m_chunk(chunk), m_onReadAfterEnd(onReadAfterEnd)
    {
    }
    std::size_t Read(char* buffer, std::size_t capacity) override
    {
        if (m_ended)
            m_onReadAfterEnd();
        const std::size_t n = std::min({m_chunk, capacity, m_data.size() - m_pos});
        std::copy_n(m_data.data() + m_pos, n, buffer);
        m_pos += n;
        m_ended = n == 0;
        return n;
    }

private:
    std::string_view m_data;
    std::size_t m_chunk;
    void (*m_onReadAfterEnd)();
    std::size_t m_pos = 0;
    bool m_ended = false;
};

class StringSink final : public zentile::ByteSink {
public:
    void Write(const char* data, std::size_t size) override { bytes.append(data, size); }
    std::string bytes;
};
