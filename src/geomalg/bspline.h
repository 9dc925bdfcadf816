#pragma once
// Uniform cubic B-spline sampling of a control polygon: road and river centre lines, camera paths.

#include "geometry/matrix.h"

#include <span>
#include <vector>

inline constexpr int U3_SPLINE_OPEN = 0;   // starts at the first control point, ends at the last
inline constexpr int U3_SPLINE_CLOSED = 1; // wraps around

// Samples the curve with `divisions` points per segment and puts them into `out` (replacing its
// content): (count - 1) * divisions + 1 points for the open curve, the last control point last;
// count * divisions for the closed curve, without repeating its first point. Returns 1, or 0 (out
// untouched) for fewer than 5 control points, divisions below 1 or an unknown mode.
int u3B3Spline(int mode, std::span<const D3Vector> controls, int divisions, std::vector<D3Vector>& out);
