#pragma once
// Holes in faces: a hole is joined into its face's one point list by a seam, a cut that runs from a
// point of the outline to a point of the hole and back. The two points where the list turns back
// carry D3_POINT_SEAM.

#include "geometry/model.h"

#include <span>
#include <vector>

// How a hole's outline lies against the outline of the face it goes into.
enum class U2Relation {
    Clear,         // inside the face, touching nothing
    OneContact,    // inside, touching the outline at one point
    SeamCrossings, // inside, but across seams of holes already joined (their seams are laid anew)
    Contacts,      // touching at two or more points, or along a stretch
    Crossing,      // crossing the outline
    Outside,       // not within the face at all
};
struct U2RelationResult {
    U2Relation relation = U2Relation::Clear;
    bool seamCrossings = false; // also with OneContact
};
U2RelationResult u2RelateOutlines(const D3FaceRecord& outer, const D3FaceRecord& hole);

// Why u2LobangStatus gave an empty face.
enum class U2JoinStatus { Joined, MissingFace, Crossing, NoSeam };

// The outer face with the hole joined in (kind 2, seam points flagged), or an empty face (no points)
// when the join cannot be made: the hole crosses the outline, touches it more than once or lies
// outside ("melewati", caption "u2Lobang()"), or no seam can be laid without crossing an edge. A
// single touch is joined after the notice "ketemu". The hole is run against the outline's winding,
// whichever way it was given. The inputs are not changed.
D3FaceRecord u2Lobang(const D3FaceRecord& outer, const D3FaceRecord& hole);
D3FaceRecord u2Lobang(const D3FaceRecord& outer, const D3FaceRecord& hole, U2JoinStatus& status);

// The outer face with every hole joined in at once, for faces with many holes (map data): the holes
// are taken from left to right, and each is seamed from its leftmost point to the nearest point of the
// face seen to its left, found through a spatial index (about n log n in all the points). Holes that
// touch the outline or one another are joined all the same, and so are slivers without area that lie
// on the outline; no messages are shown. `statuses`, when given, receives one entry per hole: Joined,
// MissingFace (no points), or Crossing (a hole with area whose leftmost point lies outside the face;
// it is left out). Attributes as u2MukiMuki, kind 2; an empty face when the outer face has fewer than
// 3 points or any point is not a finite number.
D3FaceRecord u2LobangMany(const D3FaceRecord& outer, std::span<const D3FaceRecord> holes,
                          std::vector<U2JoinStatus>* statuses = nullptr);

// Chooses the seam: the nearest pair (Ai, Bj) whose segment meets no other edge of either face and
// does not start at a seam point, and rotates both lists so that Ai and Bj come first. 1, or 0 with the
// lists unchanged when no pair is admissible. Pairs at distance 0 (where the hole touches the outline)
// are not seams. A missing face is reported ("asli ta" / "lobang ta", caption "u2Putarbaik").
int u2Putarbaik(D3FaceRecord* outer, D3FaceRecord* hole);

// Gives the hole's points normals, texture coordinates and colours from least-squares planes
// a + b x + c y fitted over the outer face's points. Nothing changes when the outer points are
// collinear in x and y.
void u2MukiMuki(const D3FaceRecord& outer, D3FaceRecord& hole);

// Splits a seamed face into its rings: the outer ring first (largest area), then the holes, each
// without seam flags. Empty when the seams do not pair up.
std::vector<std::vector<D3Point>> u2SplitRings(std::span<const D3Point> points);

// Lays every seam of a seamed face anew, one hole at a time, so that no seam meets another seam or
// any ring. 1, or 0 (face unchanged) when some hole admits no seam.
int u2CleanSeams(D3FaceRecord& face);
