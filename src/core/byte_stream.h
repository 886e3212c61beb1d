// Bytes on their way out of one file and into another, so that a rewrite never
// needs a whole file in memory.
#pragma once
#include <cstddef>

namespace zentile {

// Pulls bytes from a file; Read returns 0 only at the end. Errors are thrown by the implementation.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::size_t Read(char* buffer, std::size_t capacity) = 0;
};

// Takes the bytes of a file in order. Errors are thrown by the implementation.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void Write(const char* data, std::size_t size) = 0;
};

}  // namespace zentile
