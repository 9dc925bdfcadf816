// The colour index table and the nearest-entry search.
#include "export/dxf.h"

#include <cmath>
#include <cstdlib>

namespace {

int roundHalfUp(double v) {
    return static_cast<int>(std::floor(v + 0.5));
}

// A colour component on the 0 to 255 scale, rounded half up. Far-off values (brighter than white
// by summed material colours, or not numbers at all) are held where they stay far from every entry.
long long scaled(float component) {
    const double v = std::floor(static_cast<double>(component) * 255 + 0.5);
    if (!(v > -1e6)) return -1000000;
    return v > 1e6 ? 1000000 : static_cast<long long>(v);
}

// The fully saturated, full-value colour of a hue (degrees), each component rounded half up.
std::array<int, 3> hueColour(int hue) {
    const double h = hue / 60.0;
    const int sector = static_cast<int>(std::floor(h)) % 6;
    const double f = h - std::floor(h);
    const double rising = f, falling = 1 - f;
    double r = 0, g = 0, b = 0;
    switch (sector) {
    case 0:
        r = 1, g = rising;
        break;
    case 1:
        r = falling, g = 1;
        break;
    case 2:
        g = 1, b = rising;
        break;
    case 3:
        g = falling, b = 1;
        break;
    case 4:
        r = rising, b = 1;
        break;
    default:
        r = 1, b = falling;
        break;
    }
    return {roundHalfUp(255 * r), roundHalfUp(255 * g), roundHalfUp(255 * b)};
}

std::array<std::array<int, 3>, 256> makeTable() {
    std::array<std::array<int, 3>, 256> t{};
    t[1] = {255, 0, 0};
    t[2] = {255, 255, 0};
    t[3] = {0, 255, 0};
    t[4] = {0, 255, 255};
    t[5] = {0, 0, 255};
    t[6] = {255, 0, 255};
    t[7] = t[8] = t[9] = {255, 255, 255};
    for (int n = 10; n <= 249; ++n) {
        const std::array<int, 3> base = hueColour((n / 10 - 1) * 15);
        const int shade = n % 10;
        for (int c = 0; c < 3; ++c)
            t[n][c] = roundHalfUp(base[c] * (10 - shade) / 10.0);
    }
    // The one entry of the published table that does not follow the rule.
    t[130] = {0, 255, 225};
    t[250] = {0, 0, 0};
    t[251] = {51, 51, 51};
    t[252] = {102, 102, 102};
    t[253] = {153, 153, 153};
    t[254] = {204, 204, 204};
    t[255] = {255, 255, 255};
    return t;
}

const std::array<std::array<int, 3>, 256>& table() {
    static const std::array<std::array<int, 3>, 256> t = makeTable();
    return t;
}

} // namespace

std::array<int, 3> dxfColorEntry(int n) {
    if (n < 1 || n > 255) return {0, 0, 0};
    return table()[static_cast<std::size_t>(n)];
}

int dxfColorIndex(float r, float g, float b) {
    const long long R = scaled(r), G = scaled(g), B = scaled(b);
    long long best = 300;
    int index = 0;
    for (int n = 1; n <= 255; ++n) {
        const std::array<int, 3>& e = table()[static_cast<std::size_t>(n)];
        const long long d = std::llabs(R - e[0]) + std::llabs(G - e[1]) + std::llabs(B - e[2]);
        if (d <= best) {
            best = d;
            index = n;
        }
    }
    return index;
}
