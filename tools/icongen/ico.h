// The ICO container and the device-independent bitmaps inside it.
#pragma once

#include <cstdint>
#include <vector>

#include "image.h"

namespace icongen {

enum class Encoding { Bitmap, Png };

struct IconImage {
    Image image;       // the artwork, RGBA
    int bitsPerPixel;  // 4, 8 or 32
    Encoding encoding;
};

// The image as the icon shows it: paletted depths are quantised and every
// depth with a 1-bit mask has alpha 0 or 255. The previews are made from it.
Image AsDisplayed(const IconImage& icon);

// A BITMAPINFOHEADER, the palette (4 and 8 bits), the XOR bitmap and the AND
// mask, bottom row first, rows padded to 4 bytes.
std::vector<std::uint8_t> EncodeBitmap(const IconImage& icon);

// The whole .ico file: ICONDIR, one ICONDIRENTRY per image, then the images in
// the same order.
std::vector<std::uint8_t> EncodeIco(const std::vector<IconImage>& icons);

}  // namespace icongen
