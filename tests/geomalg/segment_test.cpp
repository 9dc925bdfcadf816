/*
 * Tests the segment-level geometry. u2ClassifySegments takes the ends of segment P (p1, p2) and
 * segment Q (q1, q2) and returns a U2_SEG_ code telling whether they are apart, cross, overlap on
 * a line, or touch at an end or inside the other. u2SegmentsMeet folds those codes into meeting or
 * not. The file also checks the plane u2PlaneOf fits to points and the rings that u2SelfIntersect
 * flags.
 */
#include "geomalg/segment.h"

#include "geomalg_support.h"

using namespace geomalg_test;

namespace {

// One row of the table: the two segments and the code expected for them.
struct SegmentCase {
    const char* name;
    D3Vector p1, p2, q1, q2;
    int code;
};

void PrintTo(const SegmentCase& c, std::ostream* os) {
    *os << c.name;
}

class SegmentClassification : public ::testing::TestWithParam<SegmentCase> {};

} // namespace

TEST_P(SegmentClassification, GivesTheCodeOfThePair) {
    const SegmentCase& c = GetParam();
    EXPECT_EQ(u2ClassifySegments(c.p1, c.p2, c.q1, c.q2), c.code);
}

// Segments that meet only end to end on one line count as apart. A shared end of two segments that
// are not on one line still gives COLLINEAR_OVERLAP. An end at 9.99999 is taken as lying at P's
// end. The last row lies in the tilted plane z = x and crosses at (5,0,5).
INSTANTIATE_TEST_SUITE_P(
    Table, SegmentClassification,
    ::testing::Values(
        SegmentCase{"QOnOneSideOfP", {0, 0, 0}, {10, 0, 0}, {0, 1, 0}, {5, 2, 0}, U2_SEG_SAME_SIDE_Q},
        SegmentCase{"POnOneSideOfQ", {0, 0, 0}, {2, 0, 0}, {5, -1, 0}, {5, 1, 0}, U2_SEG_SAME_SIDE_P},
        SegmentCase{"ProperCrossing", {0, 0, 0}, {10, 0, 0}, {5, -5, 0}, {5, 5, 0}, U2_SEG_CROSSING},
        SegmentCase{"CollinearApart", {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, U2_SEG_COLLINEAR_APART},
        SegmentCase{"CollinearEndToEndIsApart", {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {3, 0, 0}, U2_SEG_COLLINEAR_APART},
        SegmentCase{"CollinearOverlapping", {0, 0, 0}, {10, 0, 0}, {2, 0, 0}, {5, 0, 0}, U2_SEG_COLLINEAR_OVERLAP},
        // Q1 inside P and Q2 beyond P2: they share the stretch 5..10.
        SegmentCase{"CollinearOverlappingPastAnEnd", {0, 0, 0}, {10, 0, 0}, {5, 0, 0}, {20, 0, 0},
                    U2_SEG_COLLINEAR_OVERLAP},
        SegmentCase{"SharedEndPoint", {0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 10, 0}, U2_SEG_COLLINEAR_OVERLAP},
        SegmentCase{"Q1TouchesInsideP", {0, 0, 0}, {10, 0, 0}, {5, 0, 0}, {5, 5, 0}, U2_SEG_Q1_INSIDE_P},
        SegmentCase{"Q2TouchesInsideP", {0, 0, 0}, {10, 0, 0}, {5, 5, 0}, {5, 0, 0}, U2_SEG_Q2_INSIDE_P},
        SegmentCase{"Q1AtAnEndOfP", {0, 0, 0}, {10, 0, 0}, {9.99999, 0, 0}, {5, 5, 0}, U2_SEG_Q1_AT_P_END},
        SegmentCase{"P1TouchesInsideQ", {5, 0, 0}, {5, 5, 0}, {0, 0, 0}, {10, 0, 0}, U2_SEG_P1_INSIDE_Q},
        SegmentCase{"P2TouchesInsideQ", {5, 5, 0}, {5, 0, 0}, {0, 0, 0}, {10, 0, 0}, U2_SEG_P2_INSIDE_Q},
        SegmentCase{"P1AtAnEndOfQ", {9.99999, 0, 0}, {5, 5, 0}, {0, 0, 0}, {10, 0, 0}, U2_SEG_P1_AT_Q_END},
        SegmentCase{"CrossingInATiltedPlane", {0, 0, 0}, {10, 0, 10}, {5, -5, 5}, {5, 5, 5}, U2_SEG_CROSSING}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SegmentsMeet, OnlyApartCodesSayNo) {
    // SKEW is listed among the apart codes; it does not appear in the table above.
    for (int code : {U2_SEG_SAME_SIDE_Q, U2_SEG_SAME_SIDE_P, U2_SEG_COLLINEAR_APART, U2_SEG_SKEW})
        EXPECT_FALSE(u2SegmentsMeet(code)) << code;
    for (int code : {U2_SEG_CROSSING, U2_SEG_COLLINEAR_OVERLAP, U2_SEG_Q1_INSIDE_P, U2_SEG_Q1_AT_P_END,
                     U2_SEG_Q2_INSIDE_P, U2_SEG_Q2_AT_P_END, U2_SEG_P1_INSIDE_Q, U2_SEG_P1_AT_Q_END,
                     U2_SEG_P2_INSIDE_Q, U2_SEG_P2_AT_Q_END})
        EXPECT_TRUE(u2SegmentsMeet(code)) << code;
}

// For the normal (0,0,-1), every point at z = 5 gives a dot product of -5, which is the offset
// checked.
TEST(PlaneOfPoints, UnitNormalAndMeanOffset) {
    // A square at height 5 wound clockwise seen from above: its normal points down.
    std::vector<D3Point> pts{pointAt(0, 0, 5), pointAt(0, 2, 5), pointAt(2, 2, 5), pointAt(2, 0, 5)};
    const U2Plane plane = u2PlaneOf(pts);
    EXPECT_DOUBLE_EQ(plane.normal.x, 0);
    EXPECT_DOUBLE_EQ(plane.normal.y, 0);
    EXPECT_DOUBLE_EQ(plane.normal.z, -1);
    EXPECT_DOUBLE_EQ(plane.offset, -5);
    // With only two points left, the normal and the offset both come back zero.
    pts.resize(2);
    const U2Plane none = u2PlaneOf(pts);
    EXPECT_EQ(none.normal.z, 0);
    EXPECT_EQ(none.offset, 0);
}

namespace {

// One ring to test and the value u2SelfIntersect should return: 0, or D3_SHAPE_SELF_INTERSECTING.
struct ShapeCase {
    const char* name;
    std::vector<XY> ring;
    int expected;
};

void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << c.name;
}

class SelfIntersection : public ::testing::TestWithParam<ShapeCase> {};

} // namespace

TEST_P(SelfIntersection, ReportsCrossingEdgesOnly) {
    EXPECT_EQ(u2SelfIntersect(faceOf(GetParam().ring)), GetParam().expected);
}

// The seamed square is the list that u2Lobang builds for the centre hole. The bow tie and the
// pentagram have edges that really cross.
INSTANTIATE_TEST_SUITE_P(
    Shapes, SelfIntersection,
    ::testing::Values(ShapeCase{"Triangle", {{0, 0}, {1, 0}, {0, 1}}, 0},
                      ShapeCase{"Square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 0},
                      ShapeCase{"BowTie", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, D3_SHAPE_SELF_INTERSECTING},
                      ShapeCase{"LHexagon", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 0},
                      // A square hole joined by a seam: the seam runs there and back, which is no crossing.
                      ShapeCase{"SeamedSquareWithHole",
                                {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {4, 4}, {4, 6}, {6, 6}, {6, 4}, {4, 4}},
                                0},
                      ShapeCase{"CrossingPentagram",
                                {{0, 10}, {6, -8}, {-9.5, 3}, {9.5, 3}, {-6, -8}},
                                D3_SHAPE_SELF_INTERSECTING}),
    [](const auto& info) { return std::string(info.param.name); });
