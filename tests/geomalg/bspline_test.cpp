/*
 * Checks u3B3Spline, which samples a uniform cubic B-spline through a control polygon in open
 * (clamped-end) or closed (wrapping) mode. Each test builds control points, calls the function and
 * compares the written points with hand-computed values: point counts per mode, exact end points,
 * the knot formula, constant curves from constant controls, and refusals that leave the output as
 * it was.
 */
#include "geomalg/bspline.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// x rises by 2 per point and y, z oscillate, so the controls are distinct and the curve bends in
// all three axes.
std::vector<D3Vector> wavy(int n) {
    std::vector<D3Vector> c;
    for (int i = 0; i < n; ++i)
        c.push_back({i * 2.0, std::sin(i * 1.3) * 5, std::cos(i * 0.7) * 3});
    return c;
}

// Uniform cubic B-spline value at a segment start: weights 1, 4, 1 over six, e.g. a = 0, b = 6, c
// = 0 gives 4.
D3Vector knot(const D3Vector& a, const D3Vector& b, const D3Vector& c) {
    return {(a.x + 4 * b.x + c.x) / 6, (a.y + 4 * b.y + c.y) / 6, (a.z + 4 * b.z + c.z) / 6};
}

void expectNear(const D3Vector& a, const D3Vector& b) {
    EXPECT_NEAR(a.x, b.x, 1e-12);
    EXPECT_NEAR(a.y, b.y, 1e-12);
    EXPECT_NEAR(a.z, b.z, 1e-12);
}

} // namespace

TEST(B3Spline, CollinearControlsGiveAStraightCurveWithExactEnds) {
    std::vector<D3Vector> c;
    for (int i = 0; i < 5; ++i)
        c.push_back({1 + 2.0 * i, 3 - 1.0 * i, 0.5 * i});
    std::vector<D3Vector> out;
    ASSERT_EQ(u3B3Spline(U3_SPLINE_OPEN, c, 8, out), 1);
    // Open mode writes (n - 1) * divisions + 1 points: 4 segments of 8 steps plus the last end
    // point.
    ASSERT_EQ(out.size(), 4u * 8 + 1);
    EXPECT_EQ(out.front().x, c.front().x);
    EXPECT_EQ(out.front().y, c.front().y);
    EXPECT_EQ(out.front().z, c.front().z);
    EXPECT_EQ(out.back().x, c.back().x);
    EXPECT_EQ(out.back().y, c.back().y);
    EXPECT_EQ(out.back().z, c.back().z);
    for (const D3Vector& p : out) {
        // On the line: p = c0 + s (2, -1, 0.5).
        const double s = (p.x - 1) / 2;
        EXPECT_NEAR(p.y, 3 - s, 1e-12);
        EXPECT_NEAR(p.z, 0.5 * s, 1e-12);
        EXPECT_GE(s, -1e-12);
        EXPECT_LE(s, 4 + 1e-12);
    }
}

namespace {

struct CountCase {
    // mode and divisions go straight to u3B3Spline; count is the number of wavy controls; points
    // is the expected output size.
    int mode, count, divisions;
    std::size_t points;
};

class B3SplineCounts : public ::testing::TestWithParam<CountCase> {};

} // namespace

TEST_P(B3SplineCounts, WritesThePointCountOfItsMode) {
    const CountCase& c = GetParam();
    std::vector<D3Vector> out;
    ASSERT_EQ(u3B3Spline(c.mode, wavy(c.count), c.divisions, out), 1);
    EXPECT_EQ(out.size(), c.points);
}

// Open 7 controls, 10 divisions gives 6 * 10 + 1 = 61; closed 9 controls, 4 divisions gives 9 * 4
// = 36, with no repeated end point.
INSTANTIATE_TEST_SUITE_P(Modes, B3SplineCounts,
                         ::testing::Values(CountCase{U3_SPLINE_OPEN, 5, 1, 5}, CountCase{U3_SPLINE_OPEN, 7, 10, 61},
                                           CountCase{U3_SPLINE_CLOSED, 5, 1, 5},
                                           CountCase{U3_SPLINE_CLOSED, 9, 4, 36}));

TEST(B3Spline, RefusalLeavesTheOutputAlone) {
    std::vector<D3Vector> out{{7, 7, 7}};
    // Four controls are refused in open mode, as are zero divisions and mode 2; each refusal
    // returns 0.
    EXPECT_EQ(u3B3Spline(U3_SPLINE_OPEN, wavy(4), 4, out), 0);
    EXPECT_EQ(u3B3Spline(U3_SPLINE_CLOSED, wavy(6), 0, out), 0);
    EXPECT_EQ(u3B3Spline(2, wavy(6), 4, out), 0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].x, 7);
}

TEST(B3Spline, KnotsFollowTheClosedFormOfTheUniformSpline) {
    const auto c = wavy(9);
    const int n = 9, div = 4;
    std::vector<D3Vector> closed, open;
    // Both modes put segment i's first point at index i * div.
    ASSERT_EQ(u3B3Spline(U3_SPLINE_CLOSED, c, div, closed), 1);
    ASSERT_EQ(u3B3Spline(U3_SPLINE_OPEN, c, div, open), 1);
    // Closed: every segment starts at (P[i-1] + 4 P[i] + P[i+1]) / 6, the indices wrapping both ways.
    for (int i = 0; i < n; ++i)
        expectNear(closed[i * div], knot(c[(i + n - 1) % n], c[i], c[(i + 1) % n]));
    // Open: the uniform segments 2 .. n-4 start at the same knots; the clamped ones do not.
    for (int i = 2; i <= n - 4; ++i)
        expectNear(open[i * div], knot(c[i - 1], c[i], c[i + 1]));
    // The clamped start: segment 1 begins at P0/4 + 7/12 P1 + P2/6 (the doubled first point).
    const D3Vector s1{c[0].x / 4 + 7.0 / 12 * c[1].x + c[2].x / 6, c[0].y / 4 + 7.0 / 12 * c[1].y + c[2].y / 6,
                      c[0].z / 4 + 7.0 / 12 * c[1].z + c[2].z / 6};
    expectNear(open[div], s1);
    // Every basis sums to one: a constant control polygon gives a constant curve.
    std::vector<D3Vector> same(7, D3Vector{3, -2, 5}), flat;
    ASSERT_EQ(u3B3Spline(U3_SPLINE_OPEN, same, 6, flat), 1);
    for (const D3Vector& p : flat)
        expectNear(p, {3, -2, 5});
}
