#include "scenefile/numbers.h"

#include "geometry/matrix.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

std::string general(double value, int precision) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, precision);
    return std::string(buf, r.ptr);
}

double readBack(const std::string& text) {
    return std::strtod(text.c_str(), nullptr);
}

// What the reader's NORMAL statement makes of three texts.
std::array<float, 3> normalOf(const std::array<std::string, 3>& t) {
    D3Vector v{readBack(t[0]), readBack(t[1]), readBack(t[2])};
    d3Normalize(v);
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

} // namespace

std::string i3FormatDouble(double value) {
    // "%g" keeps 6 significant digits; 17 always read back.
    for (int p = 6; p < 17; ++p) {
        std::string s = general(value, p);
        if (readBack(s) == value) return s;
    }
    return general(value, 17);
}

std::string i3FormatFloat(float value) {
    for (int p = 6; p < 9; ++p) {
        std::string s = general(value, p);
        if (static_cast<float>(readBack(s)) == value) return s;
    }
    return general(value, 9);
}

std::array<std::string, 3> i3FormatNormal(float x, float y, float z) {
    const std::array<float, 3> want{x, y, z};
    std::array<std::string, 3> best;
    for (int p = 6; p <= 17; ++p) {
        std::array<std::string, 3> t{general(x, p), general(y, p), general(z, p)};
        if (p == 9) best = t;
        if (normalOf(t) == want) return t;
    }
    // No text normalises to exactly these floats (the vector is not of unit length, or rounding
    // lands beside it): the closest reading of the floats themselves.
    return best;
}
