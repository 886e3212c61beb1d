// Draws the monitor wall by supersampling a scene description with integer
// arithmetic: each pixel is split into kSub x kSub samples, and a sample sits
// at odd coordinates on a grid of 2 * kSub units per pixel, so it never lies
// exactly on an edge drawn at whole (or half) pixels.
#include "artwork.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace icongen {
namespace {

constexpr int kSub = 8;          // samples per pixel along each axis
constexpr int kUnit = 2 * kSub;  // scene units per pixel

// All values in pixels of the target size.
struct Layout {
    int size;
    int wallLeft, wallTop;  // top-left corner of the top-left monitor
    int monitorWidth, monitorHeight;
    int gap;           // transparent gap between the monitors
    int bezel;         // bezel thickness around each screen
    int cornerRadius;  // of each monitor's outer outline
    bool rim;          // a lighter line on the inner edge of the bezel
    bool sun;
    bool curvedHills;  // otherwise straight, pixel-aligned horizons
    // The stand: a column behind the lower monitors and a foot below it.
    bool stand;
    int columnWidth, columnTop, columnBottom;
    int footWidth, footTop, footBottom, footRadius;
};

// One hand-tuned layout per size. At 16 px the monitors touch and the hills are
// flat, so that the wall is four clear screens inside dark bezels and nothing
// else.
constexpr Layout kLayouts[] = {
    // size  left top  w    h   gap bez  rad  rim    sun    curve  stand  colW colT colB  footW
    // footT footB footR
    {16, 0, 0, 8, 8, 0, 1, 0, false, false, false, false, 0, 0, 0, 0, 0, 0, 0},
    {24, 1, 2, 10, 8, 2, 1, 0, false, false, true, true, 2, 14, 22, 10, 21, 23, 0},
    {32, 1, 2, 14, 11, 2, 1, 0, false, true, true, true, 4, 20, 29, 14, 28, 30, 0},
    {48, 1, 4, 22, 16, 2, 2, 1, false, true, true, true, 6, 28, 44, 22, 42, 46, 1},
    {256, 8, 16, 116, 88, 8, 7, 8, true, true, true, true, 24, 150, 232, 120, 226, 244, 9},
};

const Layout& LayoutFor(int size)
{
    for (const Layout& layout : kLayouts) {
        if (layout.size == size)
            return layout;
    }
    throw std::invalid_argument("no layout for this icon size");
}

struct Rect {
    std::int64_t left, top, right, bottom;  // scene units, right and bottom exclusive
    bool Contains(std::int64_t x, std::int64_t y) const
    {
        return x >= left && x < right && y >= top && y < bottom;
    }
    Rect Inset(std::int64_t by) const { return {left + by, top + by, right - by, bottom - by}; }
};

bool InRoundedRect(const Rect& r, std::int64_t radius, std::int64_t x, std::int64_t y)
{
    if (!r.Contains(x, y))
        return false;
    if (radius <= 0)
        return true;
    const std::int64_t cx = std::clamp(x, r.left + radius, r.right - radius);
    const std::int64_t cy = std::clamp(y, r.top + radius, r.bottom - radius);
    const std::int64_t dx = x - cx;
    const std::int64_t dy = y - cy;
    return dx * dx + dy * dy < radius * radius;
}

bool InCircle(std::int64_t cx, std::int64_t cy, std::int64_t radius, std::int64_t x, std::int64_t y)
{
    const std::int64_t dx = x - cx;
    const std::int64_t dy = y - cy;
    return dx * dx + dy * dy < radius * radius;
}

std::uint8_t Lerp(std::uint8_t from, std::uint8_t to, std::int64_t num, std::int64_t den)
{
    const std::int64_t value = from * den + (to - from) * num;
    // Round half away from zero, with den > 0.
    const std::int64_t rounded = value >= 0 ? (value + den / 2) / den : -((-value + den / 2) / den);
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(rounded, 0, 255));
}

Rgba SkyAt(std::int64_t num, std::int64_t den)
{
    num = std::clamp<std::int64_t>(num, 0, den);
    return {Lerp(kSkyTop.r, kSkyHorizon.r, num, den), Lerp(kSkyTop.g, kSkyHorizon.g, num, den),
            Lerp(kSkyTop.b, kSkyHorizon.b, num, den), 0xFF};
}

class Scene {
public:
    explicit Scene(const Layout& layout) : m_layout(layout)
    {
        const std::int64_t u = kUnit;
        for (int row = 0; row < 2; ++row) {
            for (int col = 0; col < 2; ++col) {
                const std::int64_t left =
                    (layout.wallLeft + col * (layout.monitorWidth + layout.gap)) * u;
                const std::int64_t top =
                    (layout.wallTop + row * (layout.monitorHeight + layout.gap)) * u;
                m_monitors[row * 2 + col] = {left, top, left + layout.monitorWidth * u,
                                             top + layout.monitorHeight * u};
            }
        }
        m_wall = {m_monitors[0].left, m_monitors[0].top, m_monitors[3].right, m_monitors[3].bottom};
        const std::int64_t centre = (m_wall.left + m_wall.right) / 2;
        m_column = {centre - layout.columnWidth * u / 2, layout.columnTop * u,
                    centre + layout.columnWidth * u / 2, layout.columnBottom * u};
        m_foot = {centre - layout.footWidth * u / 2, layout.footTop * u,
                  centre + layout.footWidth * u / 2, layout.footBottom * u};
    }

    // The colour of the scene at one sample; alpha is 0 or 255.
    Rgba At(std::int64_t x, std::int64_t y) const
    {
        const std::int64_t u = kUnit;
        for (const Rect& monitor : m_monitors) {
            if (!InRoundedRect(monitor, m_layout.cornerRadius * u, x, y))
                continue;
            const Rect screen = monitor.Inset(m_layout.bezel * u);
            if (screen.Contains(x, y))
                return Picture(x, y);
            if (m_layout.rim && screen.Inset(-u).Contains(x, y))
                return kBezelRim;
            return kBezel;
        }
        if (m_layout.stand) {
            if (m_column.Contains(x, y) || InRoundedRect(m_foot, m_layout.footRadius * u, x, y))
                return kStand;
        }
        return {};
    }

private:
    // The one picture that spans the wall, in proportions of the wall so that
    // every size shows the same landscape; the bezels cover parts of it.
    Rgba Picture(std::int64_t x, std::int64_t y) const
    {
        const std::int64_t w = m_wall.right - m_wall.left;
        const std::int64_t h = m_wall.bottom - m_wall.top;
        const std::int64_t left = m_wall.left;
        const std::int64_t top = m_wall.top;
        if (m_layout.curvedHills) {
            if (InCircle(left + w * 86 / 100, top + h * 200 / 100, h * 128 / 100, x, y))
                return kHillNear;
            if (InCircle(left + w * 20 / 100, top + h * 190 / 100, h * 128 / 100, x, y))
                return kHillFar;
        } else {
            if (x >= left + w / 2 && y >= top + h * 12 / 16)
                return kHillNear;
            if (y >= top + h * 10 / 16)
                return kHillFar;
        }
        if (m_layout.sun && InCircle(left + w * 73 / 100, top + h * 24 / 100, h * 11 / 100, x, y))
            return kSun;
        return SkyAt(y - top, h);
    }

    const Layout& m_layout;
    Rect m_monitors[4]{};
    Rect m_wall{};
    Rect m_column{};
    Rect m_foot{};
};

}  // namespace

Rgba SkyColour(int step, int steps)
{
    return SkyAt(step, steps - 1);
}

Image RenderArtwork(int size)
{
    const Scene scene(LayoutFor(size));
    Image image(size, size);
    constexpr int kSamples = kSub * kSub;
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            int covered = 0;
            int sumR = 0;
            int sumG = 0;
            int sumB = 0;
            for (int sy = 0; sy < kSub; ++sy) {
                for (int sx = 0; sx < kSub; ++sx) {
                    const Rgba c = scene.At(std::int64_t{px} * kUnit + 2 * sx + 1,
                                            std::int64_t{py} * kUnit + 2 * sy + 1);
                    if (c.a == 0)
                        continue;
                    ++covered;
                    sumR += c.r;
                    sumG += c.g;
                    sumB += c.b;
                }
            }
            if (covered == 0)
                continue;  // stays transparent black
            image.at(px,
                     py) = {static_cast<std::uint8_t>((sumR + covered / 2) / covered),
                            static_cast<std::uint8_t>((sumG + covered / 2) / covered),
                            static_cast<std::uint8_t>((sumB + covered / 2) / covered),
                            static_cast<std::uint8_t>((covered * 255 + kSamples / 2) / kSamples)};
        }
    }
    return image;
}

}  // namespace icongen
