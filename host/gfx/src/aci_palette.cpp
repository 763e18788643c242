/*
 * Gives the RGB value of a colour index. A table of 256 entries is computed on the first call to
 * AciColor and then only read; index 7 and indices outside 1 to 255 bypass it and depend on how
 * light the background is.
 */
#include "cadhost/gfx/renderer.h"

#include <array>
#include <cmath>

namespace cad {

namespace {

// Channels must lie in 0 to 255, as nothing is masked and a larger value would spill into its
// neighbour.
std::uint32_t Rgb(int r, int g, int b) {
    return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | static_cast<std::uint32_t>(b);
}

// The colour index table: 1-9 named colours, 10-249 twenty-four hues in
// steps of 15 degrees with five brightness levels, each full and pale, and
// 250-255 greys.
std::array<std::uint32_t, 256> BuildPalette() {
    std::array<std::uint32_t, 256> palette{};
    palette[0] = Rgb(0, 0, 0);
    palette[1] = Rgb(255, 0, 0);
    palette[2] = Rgb(255, 255, 0);
    palette[3] = Rgb(0, 255, 0);
    palette[4] = Rgb(0, 255, 255);
    palette[5] = Rgb(0, 0, 255);
    palette[6] = Rgb(255, 0, 255);
    palette[7] = Rgb(255, 255, 255);
    palette[8] = Rgb(128, 128, 128);
    palette[9] = Rgb(192, 192, 192);
    constexpr double kLevels[5] = {255, 204, 153, 127, 76};
    // The tens give the hue and the last digit the level and paleness. Index 33 has hue 30, value
    // 204 and low 102; halfway through sector 0, rising is 153, so the colour is (204, 153, 102).
    for (int index = 10; index < 250; ++index) {
        const double hue = (index / 10 - 1) * 15.0;
        const double value = kLevels[(index % 10) / 2];
        const double low = (index % 2 == 0) ? 0.0 : value * 0.5;  // odd entries are pale
        const double sector = hue / 60.0;
        // The largest hue is 345, so the sector is 0 to 5 and the default case below is sector 5.
        const int i = static_cast<int>(std::floor(sector)) % 6;
        const double f = sector - std::floor(sector);
        const double rising = low + (value - low) * f;
        const double falling = value - (value - low) * f;
        double r = 0, g = 0, b = 0;
        switch (i) {
            case 0:
                r = value;
                g = rising;
                b = low;
                break;
            case 1:
                r = falling;
                g = value;
                b = low;
                break;
            case 2:
                r = low;
                g = value;
                b = rising;
                break;
            case 3:
                r = low;
                g = falling;
                b = value;
                break;
            case 4:
                r = rising;
                g = low;
                b = value;
                break;
            default:
                r = value;
                g = low;
                b = falling;
                break;
        }
        // The cast truncates; the small addend keeps a result that rounding left just under a
        // whole number from dropping by one, while 127.5 still becomes 127.
        palette[static_cast<std::size_t>(index)] =
            Rgb(static_cast<int>(r + 1e-9), static_cast<int>(g + 1e-9), static_cast<int>(b + 1e-9));
    }
    constexpr int kGreys[6] = {51, 80, 105, 130, 190, 255};
    for (int i = 0; i < 6; ++i) palette[static_cast<std::size_t>(250 + i)] = Rgb(kGreys[i], kGreys[i], kGreys[i]);
    return palette;
}

bool IsLight(std::uint32_t rgb) {
    const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    // The weights add up to 1000, which keeps the brightness test in integers: grey 128 counts as
    // light, grey 127 as dark.
    return r * 299 + g * 587 + b * 114 >= 128 * 1000;
}

}  // namespace

std::uint32_t AciColor(int index, std::uint32_t background) {
    static const std::array<std::uint32_t, 256> palette = BuildPalette();
    // Tested before the lookup, so no index outside the table reaches it.
    if (index == 7 || index <= 0 || index > 255) return IsLight(background) ? Rgb(0, 0, 0) : Rgb(255, 255, 255);
    return palette[static_cast<std::size_t>(index)];
}

}  // namespace cad
