#pragma once
// Small pictures and files made by the image tests themselves, and a way to run the independent
// converters (netpbm, djpeg) on them.

#include "image/image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace image_fixtures {

// A picture whose every pixel differs from its neighbours: R from x, G from y, B from both.
RgbaImage pattern(int width, int height, bool withAlpha = false);

// A binary PNM picture (P5 grey or P6 colour), top row first, samples in reading order.
struct Pnm {
    int width = 0;
    int height = 0;
    int channels = 0; // 1 or 3
    unsigned maxval = 0;
    std::vector<unsigned> samples;

    unsigned sample(int x, int yFromTop, int c) const {
        return samples[(std::size_t(yFromTop) * width + x) * channels + c];
    }
};
// Parses a P5 or P6 file; a failure gives width 0.
Pnm parsePnm(const std::string& bytes);
std::string writePnm(const Pnm& pnm);
// The PPM of a picture (R, G, B; alpha dropped), top row first.
Pnm toPnm(const RgbaImage& image);

// An SGI header (512 bytes) in either byte order.
struct SgiHeader {
    unsigned magic = 474;
    unsigned type = 1;
    unsigned dim = 3;
    unsigned xsize = 1, ysize = 1, zsize = 1;
    std::uint32_t min = 0, max = 255;
    bool little = false;
};
std::string sgiHeader(const SgiHeader& h);
// Appends a 16-bit or 32-bit number in the header's byte order.
void put16(std::string& out, unsigned v, bool little);
void put32(std::string& out, std::uint32_t v, bool little);

// Runs a program with its standard output going to `stdoutFile`: the exit code, -1 when it could
// not start or was killed.
int run(const std::vector<std::string>& argv, const std::string& stdoutFile);

} // namespace image_fixtures
