#include "msvideo1.h"

#include "image/image.h"

#include <array>
#include <utility>

namespace {

struct Rgb {
    int r, g, b;
};

std::uint16_t rgb555(int r, int g, int b) {
    auto five = [](int v) { return static_cast<std::uint16_t>(v >= 252 ? 31 : (v + 4) >> 3); };
    return static_cast<std::uint16_t>(five(r) << 10 | five(g) << 5 | five(b));
}

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xff));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Splits the pixels `which` (indices into the block) into a bright and a dark group by their
// brightness: sets their bits in `flags` for the bright group, returns both averages and the squared
// error of the split.
struct Split {
    std::uint16_t bright = 0, dark = 0;
    long error = 0;
};
Split split(const std::array<Rgb, 16>& px, const int* which, int n, unsigned& flags) {
    int luma[16];
    long sum = 0;
    for (int k = 0; k < n; ++k) {
        const Rgb& p = px[which[k]];
        luma[k] = p.r * 2 + p.g * 5 + p.b;
        sum += luma[k];
    }
    long acc[2][3] = {};
    int count[2] = {};
    for (int k = 0; k < n; ++k) {
        const int side = static_cast<long>(luma[k]) * n > sum ? 1 : 0;
        if (side) flags |= 1u << which[k];
        const Rgb& p = px[which[k]];
        acc[side][0] += p.r, acc[side][1] += p.g, acc[side][2] += p.b;
        ++count[side];
    }
    Rgb mean[2];
    for (int s = 0; s < 2; ++s) {
        const int c = count[s] ? count[s] : 1;
        mean[s] = {static_cast<int>(acc[s][0] / c), static_cast<int>(acc[s][1] / c), static_cast<int>(acc[s][2] / c)};
    }
    if (!count[1]) mean[1] = mean[0];
    if (!count[0]) mean[0] = mean[1];
    Split out;
    for (int k = 0; k < n; ++k) {
        const Rgb& p = px[which[k]];
        const Rgb& m = mean[(flags >> which[k]) & 1u];
        out.error += (p.r - m.r) * (p.r - m.r) + (p.g - m.g) * (p.g - m.g) + (p.b - m.b) * (p.b - m.b);
    }
    out.bright = rgb555(mean[1].r, mean[1].g, mean[1].b);
    out.dark = rgb555(mean[0].r, mean[0].g, mean[0].b);
    return out;
}

// A two-colour block whose split costs more than this (summed squared error over 16 pixels, about 14
// levels per channel on each pixel) is coded with two colours per quarter.
constexpr long kQuarterThreshold = 16 * 3 * 14 * 14;

} // namespace

void msvideo1EncodeKeyFrame(const RgbaImage& picture, int width, int height, std::vector<std::uint8_t>& out) {
    out.clear();
    out.reserve(static_cast<std::size_t>(width / 4) * (height / 4) * 6);
    static constexpr int kAll[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    // Quarters in the order of the colour pairs: lower left, lower right, upper left, upper right.
    static constexpr int kQuarter[4][4] = {{0, 1, 4, 5}, {2, 3, 6, 7}, {8, 9, 12, 13}, {10, 11, 14, 15}};
    std::array<Rgb, 16> px;
    // Blocks from the bottom row of blocks up, each from left to right; inside a block the pixels go
    // from the bottom row up, bit k of the flags for pixel k.
    for (int by = 0; by < height; by += 4) {
        for (int bx = 0; bx < width; bx += 4) {
            // Most blocks of a landscape (sky, flat walls) are one colour: told apart on the packed words
            // before any arithmetic.
            const std::uint32_t* rows[4];
            for (int y = 0; y < 4; ++y) rows[y] = &picture.pixels[static_cast<std::size_t>(by + y) * picture.width + bx];
            const std::uint32_t first = rows[0][0] & 0xffffffu;
            std::uint32_t differ = 0;
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x) differ |= (rows[y][x] & 0xffffffu) ^ first;
            if (differ == 0) {
                // One colour: its own code, unless its high byte would read as a skip code (0x84-0x87).
                const std::uint16_t fill = static_cast<std::uint16_t>(
                    rgb555(static_cast<int>(redOf(first)), static_cast<int>(greenOf(first)),
                           static_cast<int>(blueOf(first))) |
                    0x8000);
                if ((fill >> 8 & 0xfc) != 0x84) {
                    put16(out, fill);
                    continue;
                }
            }
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x) {
                    const std::uint32_t p = rows[y][x];
                    px[y * 4 + x] = {static_cast<int>(redOf(p)), static_cast<int>(greenOf(p)),
                                     static_cast<int>(blueOf(p))};
                }
            unsigned flags = 0;
            const Split whole = split(px, kAll, 16, flags);
            // The top bit of the flags must stay clear (a set one reads as a one-colour or skip code):
            // the pair is swapped and the flags inverted where it would be set.
            if (whole.error <= kQuarterThreshold) {
                const bool swap = flags & 0x8000u;
                put16(out, static_cast<std::uint16_t>(swap ? ~flags & 0xffffu : flags));
                put16(out, swap ? whole.dark : whole.bright);
                put16(out, swap ? whole.bright : whole.dark);
                continue;
            }
            flags = 0;
            Split quarters[4];
            for (int q = 0; q < 4; ++q) quarters[q] = split(px, kQuarter[q], 4, flags);
            if (flags & 0x8000u) {
                flags ^= 1u << 10 | 1u << 11 | 1u << 14 | 1u << 15;
                std::swap(quarters[3].bright, quarters[3].dark);
            }
            put16(out, static_cast<std::uint16_t>(flags));
            for (int q = 0; q < 4; ++q) {
                // The first colour's top bit marks the block as one of two colours per quarter.
                put16(out, static_cast<std::uint16_t>(q == 0 ? quarters[q].bright | 0x8000 : quarters[q].bright));
                put16(out, quarters[q].dark);
            }
        }
    }
}
