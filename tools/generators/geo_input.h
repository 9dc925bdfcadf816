#pragma once
// Reading the outline a sweep generator is given: the first FACE or LINE of a geometry file, as the
// points of its vertices. Only COORD, VERTEX, FACE and LINE statements matter here; the rest of the
// statement language is skipped, so any geometry file that draws the outline will do.

#include "mesh.h"

#include <string>
#include <vector>

namespace gen {

struct Outline {
    std::vector<Vec3> points;
    bool face = false; // a FACE (a closed outline); else a LINE
};

enum class Prefer { Face, Line };

// The first face or line of the file, `prefer` naming the kind taken when the file has both. Empty
// points with `why` set when the file cannot be read or draws neither.
Outline readOutline(const std::string& path, Prefer prefer, std::string& why);

} // namespace gen
