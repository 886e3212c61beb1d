// The 4-bit palette holds the artwork's flat colours, a stepped version of the
// sky and the in-between colours of its most visible anti-aliased edges, so
// that edges do not turn grey. The 8-bit palette fits each image; the icon
// sizes up to 48 px have fewer than 256 colours, so they keep every colour.
#include "palette.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "artwork.h"

namespace icongen {
namespace {

Rgba Mix(Rgba a, Rgba b)
{
    return {static_cast<std::uint8_t>((a.r + b.r + 1) / 2),
            static_cast<std::uint8_t>((a.g + b.g + 1) / 2),
            static_cast<std::uint8_t>((a.b + b.b + 1) / 2), 0xFF};
}

}  // namespace

std::vector<Rgba> Palette16()
{
    std::vector<Rgba> palette = {{0, 0, 0, 0xFF}, kBezel, kBezelRim, kStand};
    constexpr int kSkySteps = 6;
    for (int i = 0; i < kSkySteps; ++i)
        palette.push_back(SkyColour(i, kSkySteps));
    palette.push_back(kHillFar);
    palette.push_back(kHillNear);
    palette.push_back(kSun);
    palette.push_back(Mix(kSun, SkyColour(1, 4)));      // the sun's rim
    palette.push_back(Mix(kHillFar, SkyColour(5, 8)));  // the far horizon
    palette.push_back(Mix(kHillNear, kHillFar));        // where the hills meet
    return palette;                                     // 16 entries
}

std::vector<Rgba> Palette256(const Image& image)
{
    std::map<std::tuple<int, int, int>, int> counts;
    for (const Rgba& c : image.pixels) {
        if (c.a >= kOpaqueFrom)
            ++counts[{c.r, c.g, c.b}];
    }
    std::vector<std::pair<int, std::tuple<int, int, int>>> byFrequency;
    for (const auto& [colour, count] : counts)
        byFrequency.push_back({count, colour});
    std::stable_sort(byFrequency.begin(), byFrequency.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });

    std::vector<Rgba> palette(256, Rgba{0, 0, 0, 0xFF});
    for (std::size_t i = 0; i < byFrequency.size() && i + 1 < palette.size(); ++i) {
        const auto [r, g, b] = byFrequency[i].second;
        palette[i + 1] = {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                          static_cast<std::uint8_t>(b), 0xFF};
    }
    return palette;
}

std::uint8_t NearestIndex(const std::vector<Rgba>& palette, Rgba colour)
{
    std::size_t best = 0;
    long bestDistance = -1;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const long dr = long{colour.r} - palette[i].r;
        const long dg = long{colour.g} - palette[i].g;
        const long db = long{colour.b} - palette[i].b;
        const long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return static_cast<std::uint8_t>(best);
}

}  // namespace icongen
