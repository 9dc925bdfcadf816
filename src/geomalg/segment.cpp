/*
 * Classifies two 3-D segments against each other from cross products of their directions, fits a
 * plane through a point list, and tests a face for crossing edges by classifying each pair of its
 * non-adjacent edges.
 */
#include "geomalg/segment.h"

#include "planar.h"

#include <algorithm>
#include <cmath>

namespace {

double clampZero(double v) {
    return std::fabs(v) <= U2_SEGMENT_TOLERANCE ? 0.0 : v;
}

} // namespace

int u2ClassifySegments(const D3Vector& p1, const D3Vector& p2, const D3Vector& q1, const D3Vector& q2) {
    const D3Vector d = sub(p2, p1);
    const D3Vector e = sub(q2, q1);
    // c1 and c2 place Q1 and Q2 against P's line; c3 and c4 place P1 and P2 against Q's line. A
    // positive dot product of a pair means the same side, and a zero cross product means a point
    // on the line.
    const D3Vector c1 = d3Cross(d, sub(q1, p1));
    const D3Vector c2 = d3Cross(d, sub(q2, p1));
    const D3Vector c3 = d3Cross(e, sub(q2, p1));
    const D3Vector c4 = d3Cross(e, sub(q2, p2));
    const double s1 = clampZero(d3Dot(c1, c1));
    const double s2 = clampZero(d3Dot(c2, c2));
    const double s3 = clampZero(d3Dot(c3, c3));
    const double s4 = clampZero(d3Dot(c4, c4));
    const double t = clampZero(d3Dot(c1, c2));
    const double w = clampZero(d3Dot(c3, c4));
    constexpr double tol = U2_SEGMENT_TOLERANCE;

    if (t > 0) return U2_SEG_SAME_SIDE_Q;
    if (w > 0) return U2_SEG_SAME_SIDE_P;
    if (t < 0 && w < 0) return U2_SEG_CROSSING;
    if (t == 0 && w == 0) {
        if (s1 + s2 + s3 + s4 <= tol) {
            // On one line: apart only when their stretches along it do not overlap. (Testing just
            // P1 against Q and Q2 against P would call a pair apart whose Q1 lies inside P.)
            const double len = d3Dot(d, d);
            // These are Q's ends along P, scaled so P runs from 0 to len. P (0,0,0)-(2,0,0) gives
            // len 4, and Q (1,0,0)-(5,0,0) gives a 2, b 10, overlap 4 - 2 = 2.
            const double a = d3Dot(sub(q1, p1), d);
            const double b = d3Dot(sub(q2, p1), d);
            const double overlap = std::min(len, std::max(a, b)) - std::max(0.0, std::min(a, b));
            if (len == 0) {
                // P is a single point: apart unless it lies on Q.
                return d3Dot(sub(p1, q1), sub(p1, q2)) <= tol ? U2_SEG_COLLINEAR_OVERLAP : U2_SEG_COLLINEAR_APART;
            }
            return overlap <= tol ? U2_SEG_COLLINEAR_APART : U2_SEG_COLLINEAR_OVERLAP;
        }
        // Shared end points land here: Q1 = P2 makes both c1 and c4 zero.
        return U2_SEG_COLLINEAR_OVERLAP;
    }
    if (t == 0) {
        if (s1 == 0) return d3Dot(sub(q1, p1), sub(q1, p2)) < -tol ? U2_SEG_Q1_INSIDE_P : U2_SEG_Q1_AT_P_END;
        if (s2 == 0) return d3Dot(sub(q2, p1), sub(q2, p2)) < -tol ? U2_SEG_Q2_INSIDE_P : U2_SEG_Q2_AT_P_END;
        return U2_SEG_SKEW;
    }
    if (s3 == 0) return d3Dot(sub(p1, q1), sub(p1, q2)) < -tol ? U2_SEG_P1_INSIDE_Q : U2_SEG_P1_AT_Q_END;
    if (s4 == 0) return d3Dot(sub(p2, q1), sub(p2, q2)) < -tol ? U2_SEG_P2_INSIDE_Q : U2_SEG_P2_AT_Q_END;
    return U2_SEG_SKEW;
}

bool u2SegmentsMeet(int code) {
    switch (code) {
    case U2_SEG_SAME_SIDE_Q:
    case U2_SEG_SAME_SIDE_P:
    case U2_SEG_COLLINEAR_APART:
    case U2_SEG_SKEW:
        return false;
    default:
        return true;
    }
}

U2Plane u2PlaneOf(std::span<const D3Point> points) {
    U2Plane plane;
    if (points.size() < 3) return plane;
    D3Vector n = fanNormalSum(points);
    if (!d3Normalize(n)) return plane;
    plane.normal = n;
    double sum = 0;
    for (const D3Point& p : points)
        sum += d3Dot(at(p), n);
    // If the normal were (0,0,1), points at heights 0, 0, 1, 1 would give an offset of 0.5.
    plane.offset = sum / static_cast<double>(points.size());
    return plane;
}

int u2SelfIntersect(std::span<const D3Point> points) {
    const std::size_t n = points.size();
    if (n < 4) return 0;
    for (std::size_t k = 2; k < n; ++k) {
        const D3Vector a = at(points[k]);
        const D3Vector b = at(points[(k + 1) % n]);
        for (std::size_t j = 0; j + 1 < k; ++j) {
            if (k == n - 1 && j == 0) continue; // the closing edge and the first edge share P0
            // Only codes above 0 count (crossing, end touches, skew); collinear overlap and
            // touches strictly inside do not. A quad tests P2P3 with P0P1 and P3P0 with P1P2.
            if (u2ClassifySegments(a, b, at(points[j]), at(points[j + 1])) > 0) return D3_SHAPE_SELF_INTERSECTING;
        }
    }
    return 0;
}
