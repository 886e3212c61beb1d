// A self-contained PNG encoder for 8-bit RGBA images (colour type 6).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "image.h"

namespace icongen {

std::uint32_t Crc32(std::span<const std::uint8_t> data, std::uint32_t crc = 0);
std::uint32_t Adler32(std::span<const std::uint8_t> data);

// A zlib stream (RFC 1950) of one fixed-Huffman deflate block (RFC 1951).
std::vector<std::uint8_t> ZlibCompress(std::span<const std::uint8_t> data);

// The complete PNG file: signature, IHDR, one IDAT and IEND.
std::vector<std::uint8_t> EncodePng(const Image& image);

}  // namespace icongen
