#pragma once
// Groups built from plain point lists, for the section and road editors, and the shape
// classification they use.

#include "geometry/model.h"

#include <span>

// Whether two edges of the closed polygon cross or touch (adjacent edges excepted). Fewer than 4
// points never self-intersect.
bool d3PolygonSelfIntersects(std::span<const D3Point> points);
// Whether some corner turns against the polygon's orientation. Fewer than 4 points are convex.
bool d3PolygonIsConcave(std::span<const D3Point> points);
// D3_SHAPE_SELF_INTERSECTING, D3_SHAPE_CONCAVE or D3_SHAPE_CONVEX.
int d3ClassifyPolygon(std::span<const D3Point> points);
// Sets the face's unit normal from its points and face flag 1; 0 (nothing set) when the points span
// no area.
int d3ComputeFaceNormal(D3FaceRecord& face);

// A new group (named by d3NewGroupName, source "unknown") holding one face with the n points given as
// n triples of doubles, classified, with its normal. Null for n < 3 or no points.
D3Group* d3MakePolygonGroup(int n, const double* xyz);
// A new group holding a prism over the n points: the bottom face (points reversed), the top face
// (raised by `height` in z), and one quadrilateral per edge, the closing edge last. Null for n < 3
// or no points.
D3Group* d3MakePrismGroup(int n, const double* xyz, double height);
