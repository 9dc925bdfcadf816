#pragma once
// Whole-face checks: closed solids, tidying a face, and where two faces meet.

#include "geometry/model.h"

#include <span>
#include <vector>

// Whether the faces close a solid: counting equal coordinates as one point and an edge and its
// reverse as one edge, every edge is run exactly once in each direction and
// points - edges + faces = 2. Polylines are not surfaces and are left out.
bool u2IsClosedSolid(std::span<const D3FaceRecord* const> faces);
// The same over a group's own faces.
bool u2IsClosedSolid(const D3Group* group);
// For the editing commands that need a solid: true, or false after the notice "no Solid" (caption
// "Info").
bool u2RequireSolid(const D3Group* group);

// Tidies a face: drops consecutive repeated points (the last against the first too), recomputes the
// normal, and when the face then crosses itself and holds seams, lays its seams anew. 1 when the face
// no longer crosses itself, else 0.
int u2Sehat(D3FaceRecord& face);

// Where face 2 passes through face 1: the stretches of the line where face 2 crosses face 1's plane
// that lie within face 1.
struct U2Stretch {
    D3Vector from, to;
};
inline constexpr int U2_F2F_MEET = 0;     // stretches found
inline constexpr int U2_F2F_APART = 1;    // face 2 does not reach face 1
inline constexpr int U2_F2F_ALONG = 2;    // both in one plane (notice "ALONG")
inline constexpr int U2_F2F_NO_FACE1 = 101;
inline constexpr int U2_F2F_NO_FACE2 = 102;
inline constexpr int U2_F2F_EMPTY_FACE1 = 103; // notice "頂点ゼロのＦ１発生"
inline constexpr int U2_F2F_EMPTY_FACE2 = 104; // notice "頂点ゼロのＦ２発生"
int u2Face2Face(const D3FaceRecord* face1, const D3FaceRecord* face2, std::vector<U2Stretch>& stretches);
