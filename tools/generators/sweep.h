#pragma once
// Sweeps: a section carried along a path (SWEEP1), and two sections joined (SWEEP2). Both give a
// closed solid whose faces are turned outward. Empty, with `why` set, when the input cannot make
// one.

#include "geo_input.h"
#include "mesh.h"

#include <array>
#include <string>
#include <vector>

namespace gen {

// The section is a closed outline in its own xy plane (z is ignored); the path a polyline, or, when
// `closedPath`, a loop. The section stays perpendicular to the path, its x axis level where the path
// allows (its y axis towards +z), and is mitred at the path's corners: the rings at a corner lie in
// the plane that halves the turn. An open path gets end caps; a loop closes on itself and must be
// planar (or turns its sections back into place).
Mesh sweepAlong(const std::vector<std::array<double, 2>>& section, const std::vector<Vec3>& path,
                bool closedPath, std::string& why);

// Joins two closed outlines lying one after the other: side faces between corresponding points and
// a cap at each end. Outlines of different point counts are matched by splitting the longest edges
// of the one with fewer points (its shape is kept).
Mesh joinSections(std::vector<Vec3> first, std::vector<Vec3> second, std::string& why);

// The outline's corners without repeats (consecutive equal points, a closing point equal to the
// first).
std::vector<Vec3> distinctCorners(const std::vector<Vec3>& points, bool closed);

} // namespace gen
