#pragma once
// Helpers of the geometry-algorithm tests: building faces, areas, and checking triangulations.

#include "geomalg/geomalg.h"
#include "support/earcut_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace geomalg_test {

struct XY {
    double x, y;
};

inline D3Point pointAt(double x, double y, double z = 0) {
    D3Point p;
    p.x = x;
    p.y = y;
    p.z = z;
    return p;
}

inline D3FaceRecord faceOf(const std::vector<XY>& ring, int shape = D3_SHAPE_CONCAVE) {
    D3FaceRecord f;
    for (const XY& p : ring)
        f.points.push_back(pointAt(p.x, p.y));
    f.shape = shape;
    return f;
}

// Twice the signed area in x, y.
inline double area2(const std::vector<D3Point>& pts) {
    double s = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const D3Point& a = pts[i];
        const D3Point& b = pts[(i + 1) % pts.size()];
        s += a.x * b.y - b.x * a.y;
    }
    return s;
}

inline double triangleArea2(const D3Point& a, const D3Point& b, const D3Point& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

using testing_support::insideRings;

// Triangulates `points` (a face in the x-y plane wound counter-clockwise) and checks the bars: the
// triangles' areas add up to `expectedArea2` (twice the area), none is inverted, every triangle's
// centroid lies inside the rings.
inline void expectSoundTriangulation(const std::vector<D3Point>& points, double expectedArea2,
                                     const std::vector<std::vector<D3Point>>& rings, double relative = 1e-9) {
    std::vector<std::array<int, 3>> tris;
    ASSERT_EQ(u2Triangulate(points, tris), U2TriangulateStatus::Done);
    double sum = 0;
    int inverted = 0, outside = 0;
    for (const auto& t : tris) {
        const double a = triangleArea2(points[t[0]], points[t[1]], points[t[2]]);
        sum += a;
        if (a < 0) ++inverted;
        if (a > 0) {
            const double cx = (points[t[0]].x + points[t[1]].x + points[t[2]].x) / 3;
            const double cy = (points[t[0]].y + points[t[1]].y + points[t[2]].y) / 3;
            if (!insideRings(rings, cx, cy)) ++outside;
        }
    }
    EXPECT_EQ(inverted, 0);
    EXPECT_EQ(outside, 0);
    EXPECT_NEAR(sum, expectedArea2, std::fabs(expectedArea2) * relative);
}

} // namespace geomalg_test
