// The Zentile artwork: a 2 x 2 wall of monitors showing one landscape picture
// across all four screens, drawn from code for each icon size.
#pragma once

#include "image.h"

namespace icongen {

// The flat colours of the artwork. The paletted images put them into their
// palettes as they are, so that the main areas keep their exact colours.
inline constexpr Rgba kBezel{0x1C, 0x20, 0x27, 0xFF};
inline constexpr Rgba kBezelRim{0x45, 0x4D, 0x59, 0xFF};
inline constexpr Rgba kStand{0x4A, 0x52, 0x5E, 0xFF};
inline constexpr Rgba kSkyTop{0x1E, 0x5F, 0xD0, 0xFF};
inline constexpr Rgba kSkyHorizon{0x9C, 0xD6, 0xFA, 0xFF};
inline constexpr Rgba kSun{0xFF, 0xD6, 0x4A, 0xFF};
inline constexpr Rgba kHillFar{0x6C, 0xC0, 0x5A, 0xFF};
inline constexpr Rgba kHillNear{0x2E, 0x8E, 0x3E, 0xFF};

// The sky's colour at step of steps - 1 from the top of the wall (0) to its
// bottom (steps - 1); the palettes sample the gradient with it.
Rgba SkyColour(int step, int steps);

// Renders the artwork at size x size pixels. Every size from 16 to 256 has its
// own pixel-aligned layout so that the bezels stay crisp; the result depends on
// integer arithmetic only, so it is the same on every compiler and run.
Image RenderArtwork(int size);

}  // namespace icongen
