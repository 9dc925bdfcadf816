#pragma once
// Planes of point lists, the classification of two segments against each other, and the
// self-intersection test of a face.

#include "geometry/model.h"

#include <span>

// Tolerance of the segment classification: squared cross products and dot products within it are 0.
inline constexpr double U2_SEGMENT_TOLERANCE = 0.0001;

// Codes of u2ClassifySegments (P1P2 against Q1Q2).
inline constexpr int U2_SEG_SAME_SIDE_Q = -2;    // Q1 and Q2 on the same side of P's line
inline constexpr int U2_SEG_SAME_SIDE_P = -1;    // P1 and P2 on the same side of Q's line
inline constexpr int U2_SEG_CROSSING = 3;        // proper crossing
inline constexpr int U2_SEG_COLLINEAR_APART = -10;
inline constexpr int U2_SEG_COLLINEAR_OVERLAP = 0; // also: the segments share an end point
inline constexpr int U2_SEG_Q1_INSIDE_P = -11;   // Q1 touches P strictly between its ends
inline constexpr int U2_SEG_Q1_AT_P_END = 11;
inline constexpr int U2_SEG_Q2_INSIDE_P = -12;
inline constexpr int U2_SEG_Q2_AT_P_END = 12;
inline constexpr int U2_SEG_SKEW = 13;           // lines that do not meet (segments not in one plane)
inline constexpr int U2_SEG_P1_INSIDE_Q = -21;
inline constexpr int U2_SEG_P1_AT_Q_END = 21;
inline constexpr int U2_SEG_P2_INSIDE_Q = -22;
inline constexpr int U2_SEG_P2_AT_Q_END = 22;

// The code of the pair (see the constants above), decided in 3-D.
int u2ClassifySegments(const D3Vector& p1, const D3Vector& p2, const D3Vector& q1, const D3Vector& q2);
// Whether a code says the segments share at least one point: every code of 0 or more, and the
// touches of an end point strictly inside the other segment.
bool u2SegmentsMeet(int code);

struct U2Plane {
    D3Vector normal; // unit; zero for fewer than 3 points or no area
    double offset = 0; // mean of the points' dot products with the normal
};
// Normal: the normalised sum of (Pi - P0) x (Pi+1 - P0) over i = 1..n-2.
U2Plane u2PlaneOf(std::span<const D3Point> points);

// D3_SHAPE_SELF_INTERSECTING (3) when two edges that share no point cross, else 0. Faces of fewer
// than 4 points never cross themselves.
int u2SelfIntersect(std::span<const D3Point> points);
inline int u2SelfIntersect(const D3FaceRecord& face) {
    return u2SelfIntersect(face.points);
}
