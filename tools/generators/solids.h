#pragma once
// The solids of the primitive generators, each closed, its faces turned outward. Bottom and top are
// the centres of the two end faces; the end faces stand square to the axis between them.

#include "mesh.h"

namespace gen {

// Width, depth and height along x, y and z from the corner `origin`.
Mesh box(const Vec3& origin, double width, double depth, double height);
// `rings` divisions from pole to pole, `segments` around.
Mesh sphere(const Vec3& centre, double radius, int rings, int segments);
// Radii r1 at the bottom, r2 at the top (0: a point, the cone's apex), `segments` around; smooth
// side normals when `smooth`, flat sides otherwise (the regular prisms and pyramids).
Mesh frustum(const Vec3& bottom, const Vec3& top, double r1, double r2, int segments, bool smooth);
// A prism of the polygon `profile` (counter-clockwise in the (u, v) plane, u along x and v along z)
// extruded from y = 0 to y = length, then moved by `offset`.
Mesh extrusion(const std::vector<std::array<double, 2>>& profile, double length, const Vec3& offset);

} // namespace gen
