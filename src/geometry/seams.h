#pragma once
// Seams of faces written as one outline: a polygon with holes is stored as an outline that runs in
// to each hole and back out along the same cut, so the cut's two edges retrace each other.

#include "geometry/model.h"

#include <span>
#include <vector>

// Marks the seam points of a face whose point i is the vertex `vertices[i]` (vertices are compared
// by identity, not by position): an edge m -> m+1 (the last edge closes to point 0) that retraces an
// earlier edge j -> j+1 backwards, with j at least 4 points before m, gives D3_POINT_SEAM to points
// m and j. Faces of 7 points or fewer have no seams. `points` has one record per vertex. Returns
// D3_POINT_SEAM when any point was marked, else 0. Runs in time linear in the points (expected):
// faces with 100,000 points occur in terrain files.
std::uint32_t d3MarkSeams(std::span<const int> vertices, std::span<D3Point> points);
