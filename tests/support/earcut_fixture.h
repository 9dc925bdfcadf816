#pragma once
// The earcut@1.4.2 polygon fixtures (tests/fixtures/earcut): real-world outlines with their holes, read
// by the triangulation tests, the drawing test of faces with holes and the triangulation benchmark.
// Header-only, so that the benchmarks can use it without the test library.

#include "geometry/geometry.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

// Reads [[[x, y], ...], ...] from tests/fixtures/earcut/<name>.json: the outline first, then the
// holes, as points in the x-y plane. Empty when the file cannot be read.
inline std::vector<std::vector<D3Point>> readEarcutRings(const std::string& name) {
    std::ifstream in(std::string(VISTRA_SOURCE_DIR) + "/tests/fixtures/earcut/" + name + ".json");
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    std::vector<std::vector<D3Point>> rings;
    std::vector<double> numbers;
    int depth = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '[') {
            if (++depth == 2) rings.emplace_back();
            if (depth == 3) numbers.clear();
        } else if (c == ']') {
            if (depth-- == 3 && numbers.size() >= 2) {
                D3Point p;
                p.x = numbers[0];
                p.y = numbers[1];
                rings.back().push_back(p);
            }
        } else if (depth == 3 && (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.')) {
            std::size_t used = 0;
            numbers.push_back(std::stod(s.substr(i, 40), &used));
            i += used - 1;
        }
    }
    return rings;
}

// Even-odd test of (x, y) against several rings at once.
inline bool insideRings(const std::vector<std::vector<D3Point>>& rings, double x, double y) {
    bool inside = false;
    for (const auto& ring : rings)
        for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
            const D3Point& a = ring[i];
            const D3Point& b = ring[j];
            if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
        }
    return inside;
}

} // namespace testing_support
