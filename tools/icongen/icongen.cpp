// icongen OUTPUT.ico [--png-dir DIR]
//
// Writes Zentile's program icon: 13 images in the order of the icon group
// (4-bit, 8-bit, a 256 x 256 PNG and 32-bit), each drawn from code, so that the
// same bytes come out of every run. With --png-dir it also writes every image
// as a PNG preview, as the icon shows it.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "artwork.h"
#include "ico.h"
#include "png.h"

namespace {

using icongen::Encoding;
using icongen::IconImage;

struct Entry {
    int size;
    int bitsPerPixel;
    Encoding encoding;
};

// The order of the icon group's directory; resource compilers number the
// RT_ICON images 1 to 13 in this order.
constexpr Entry kEntries[] = {
    {48, 4, Encoding::Bitmap},  {32, 4, Encoding::Bitmap},  {24, 4, Encoding::Bitmap},
    {16, 4, Encoding::Bitmap},  {48, 8, Encoding::Bitmap},  {32, 8, Encoding::Bitmap},
    {24, 8, Encoding::Bitmap},  {16, 8, Encoding::Bitmap},  {256, 32, Encoding::Png},
    {48, 32, Encoding::Bitmap}, {32, 32, Encoding::Bitmap}, {24, 32, Encoding::Bitmap},
    {16, 32, Encoding::Bitmap},
};

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file)
        throw std::runtime_error("cannot write " + path.string());
}

int Usage()
{
    std::fputs("usage: icongen OUTPUT.ico [--png-dir DIR]\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::filesystem::path output;
    std::filesystem::path pngDir;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--png-dir") {
            if (++i >= argc)
                return Usage();
            pngDir = argv[i];
        } else if (!arg.empty() && arg[0] == '-') {
            return Usage();
        } else if (output.empty()) {
            output = arg;
        } else {
            return Usage();
        }
    }
    if (output.empty())
        return Usage();

    try {
        std::vector<IconImage> icons;
        for (const Entry& entry : kEntries) {
            icons.push_back(
                {icongen::RenderArtwork(entry.size), entry.bitsPerPixel, entry.encoding});
        }
        WriteFile(output, icongen::EncodeIco(icons));
        if (!pngDir.empty()) {
            std::filesystem::create_directories(pngDir);
            for (std::size_t i = 0; i < icons.size(); ++i) {
                char name[64];
                std::snprintf(name, sizeof name, "icon_%02zu_%dx%d_%dbpp.png", i + 1,
                              icons[i].image.width, icons[i].image.height, icons[i].bitsPerPixel);
                WriteFile(pngDir / name, icongen::EncodePng(icongen::AsDisplayed(icons[i])));
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "icongen: %s\n", e.what());
        return 1;
    }
    return 0;
}
