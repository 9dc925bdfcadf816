#pragma once
// Cutting concave faces (holes joined in by seams) into triangles by ear clipping in the face's plane.

#include "geometry/model.h"

#include <array>
#include <functional>
#include <span>
#include <vector>

enum class U2TriangulateStatus {
    Done,   // every triangle emitted in the ear order
    Mended, // every triangle emitted; the ear order got stuck (the outline touches or crosses itself)
            // and the rest was cut by curing local twists and splitting along diagonals
    NoArea, // the points span no area (|normal| below 1e-99): nothing emitted
    NoEar,  // some part has neither an ear nor a diagonal to split it: the face cannot be cut
            // (triangles so far are kept)
};

// Triangulates the closed polygon, appending index triples (previous, ear, next) in the order the
// ears are cut. Flat points are dropped first; the first ear in list order is always cut next. Where
// that order finds no ear, the triangles cut so far stay as they are and the rest is finished by the
// fallback (Mended).
U2TriangulateStatus u2Triangulate(std::span<const D3Point> points, std::vector<std::array<int, 3>>& triangles);

// Receives one triangle: a three-point face carrying the source face's record.
using U2TriangleSink = std::function<void(const D3FaceRecord& triangle)>;

// Triangulates a concave face and hands each triangle to `draw`: 0 when done (Done or Mended), -1 when
// refused.
// A face without area asks the user what it is (caption "面データ異常"): Yes makes it a line, No
// drops the concave kind (kind 3), Cancel keeps its kind; nothing is drawn. A face that cannot be cut
// becomes kind 3 silently, and nothing is drawn. Fewer than 3 points are refused; 3 points are drawn
// as they are.
int u2TriangulateFace(D3FaceRecord& face, const U2TriangleSink& draw);
