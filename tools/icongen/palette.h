// The palettes of the 4-bit and 8-bit icon images, and the nearest-colour
// quantiser that maps the artwork onto them.
#pragma once

#include <cstdint>
#include <vector>

#include "image.h"

namespace icongen {

// Alpha from this value up counts as opaque in images with a 1-bit mask.
inline constexpr std::uint8_t kOpaqueFrom = 128;

// One fixed palette for every 4-bit image, made of the artwork's colours.
// Index 0 is black; transparent pixels use it.
std::vector<Rgba> Palette16();

// The 256 colours for one 8-bit image: black at index 0, then the image's own
// opaque colours, most frequent first, ties in RGB order; unused entries stay
// black.
std::vector<Rgba> Palette256(const Image& image);

// The palette index nearest to colour (squared RGB distance, ties go to the
// lower index).
std::uint8_t NearestIndex(const std::vector<Rgba>& palette, Rgba colour);

}  // namespace icongen
