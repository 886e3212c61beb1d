// Writes icons in the layout that resource compilers and LoadIcon expect: the
// bitmap header's height counts the XOR bitmap and the AND mask together, and
// a set bit in the mask marks a transparent pixel.
#include "ico.h"

#include <stdexcept>

#include "palette.h"
#include "png.h"

namespace icongen {
namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    Put16(out, v & 0xFFFFu);
    Put16(out, v >> 16);
}

std::size_t PaddedRow(std::size_t bits)
{
    return (bits + 31) / 32 * 4;
}

std::vector<Rgba> PaletteFor(const IconImage& icon)
{
    switch (icon.bitsPerPixel) {
    case 4:
        return Palette16();
    case 8:
        return Palette256(icon.image);
    case 32:
        return {};
    default:
        throw std::invalid_argument("unsupported icon colour depth");
    }
}

bool Transparent(Rgba c)
{
    return c.a < kOpaqueFrom;
}

}  // namespace

Image AsDisplayed(const IconImage& icon)
{
    // Current Windows draws 32-bit images by their alpha channel alone.
    if (icon.bitsPerPixel == 32)
        return icon.image;
    const std::vector<Rgba> palette = PaletteFor(icon);
    Image shown = icon.image;
    for (Rgba& pixel : shown.pixels) {
        pixel = Transparent(pixel) ? Rgba{} : palette[NearestIndex(palette, pixel)];
    }
    return shown;
}

std::vector<std::uint8_t> EncodeBitmap(const IconImage& icon)
{
    const Image& image = icon.image;
    const auto width = static_cast<std::size_t>(image.width);
    const auto height = static_cast<std::size_t>(image.height);
    const std::vector<Rgba> palette = PaletteFor(icon);
    const std::size_t xorRow = PaddedRow(width * static_cast<std::size_t>(icon.bitsPerPixel));
    const std::size_t andRow = PaddedRow(width);
    const std::size_t imageSize = (xorRow + andRow) * height;

    std::vector<std::uint8_t> out;
    Put32(out, 40);                                      // biSize
    Put32(out, static_cast<std::uint32_t>(width));       // biWidth
    Put32(out, static_cast<std::uint32_t>(height * 2));  // biHeight: XOR bitmap + AND mask
    Put16(out, 1);                                       // biPlanes
    Put16(out, static_cast<std::uint32_t>(icon.bitsPerPixel));
    Put32(out, 0);                                      // biCompression: BI_RGB
    Put32(out, static_cast<std::uint32_t>(imageSize));  // biSizeImage
    Put32(out, 0);                                      // biXPelsPerMeter
    Put32(out, 0);                                      // biYPelsPerMeter
    Put32(out, 0);                                      // biClrUsed: the full palette
    Put32(out, 0);                                      // biClrImportant
    for (const Rgba& c : palette) {                     // RGBQUAD: blue, green, red, reserved
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        out.push_back(0);
    }

    for (std::size_t row = 0; row < height; ++row) {
        const int y = static_cast<int>(height - 1 - row);
        std::vector<std::uint8_t> bytes(xorRow, 0);
        for (std::size_t x = 0; x < width; ++x) {
            const Rgba c = image.at(static_cast<int>(x), y);
            if (icon.bitsPerPixel == 32) {
                bytes[x * 4 + 0] = c.b;  // BGRA, straight alpha
                bytes[x * 4 + 1] = c.g;
                bytes[x * 4 + 2] = c.r;
                bytes[x * 4 + 3] = c.a;
                continue;
            }
            const std::uint8_t index = Transparent(c) ? 0 : NearestIndex(palette, c);
            if (icon.bitsPerPixel == 8)
                bytes[x] = index;
            else
                bytes[x / 2] =
                    static_cast<std::uint8_t>(bytes[x / 2] | (x % 2 == 0 ? index << 4 : index));
        }
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    for (std::size_t row = 0; row < height; ++row) {
        const int y = static_cast<int>(height - 1 - row);
        std::vector<std::uint8_t> bytes(andRow, 0);
        for (std::size_t x = 0; x < width; ++x) {
            if (Transparent(image.at(static_cast<int>(x), y))) {
                bytes[x / 8] = static_cast<std::uint8_t>(bytes[x / 8] | (0x80u >> (x % 8)));
            }
        }
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

std::vector<std::uint8_t> EncodeIco(const std::vector<IconImage>& icons)
{
    std::vector<std::vector<std::uint8_t>> blobs;
    for (const IconImage& icon : icons) {
        if (icon.image.width != icon.image.height || icon.image.width < 1 ||
            icon.image.width > 256) {
            throw std::invalid_argument("icon images are square, 1 to 256 pixels");
        }
        blobs.push_back(icon.encoding == Encoding::Png ? EncodePng(icon.image)
                                                       : EncodeBitmap(icon));
    }

    std::vector<std::uint8_t> out;
    Put16(out, 0);  // idReserved
    Put16(out, 1);  // idType: icon
    Put16(out, static_cast<std::uint32_t>(icons.size()));
    std::size_t offset = 6 + 16 * icons.size();
    for (std::size_t i = 0; i < icons.size(); ++i) {
        const IconImage& icon = icons[i];
        // A size of 256 is stored as 0 in the byte-wide fields.
        out.push_back(static_cast<std::uint8_t>(icon.image.width & 0xFF));
        out.push_back(static_cast<std::uint8_t>(icon.image.height & 0xFF));
        out.push_back(static_cast<std::uint8_t>(icon.bitsPerPixel == 4 ? 16 : 0));  // bColorCount
        out.push_back(0);                                                           // bReserved
        Put16(out, 1);                                                              // wPlanes
        Put16(out, static_cast<std::uint32_t>(icon.bitsPerPixel));                  // wBitCount
        Put32(out, static_cast<std::uint32_t>(blobs[i].size()));                    // dwBytesInRes
        Put32(out, static_cast<std::uint32_t>(offset));                             // dwImageOffset
        offset += blobs[i].size();
    }
    for (const std::vector<std::uint8_t>& blob : blobs)
        out.insert(out.end(), blob.begin(), blob.end());
    return out;
}

}  // namespace icongen
