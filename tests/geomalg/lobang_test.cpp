/*
 * Tests u2Lobang and the functions around it, which join a hole ring into an outline so that the
 * face becomes one point list. In the joined list, the outline comes first. Its start point is
 * then repeated, the hole follows in reverse starting from its chosen point, and that point is
 * repeated at the end; the two repeated points carry D3_POINT_SEAM. Each test builds faces with
 * faceOf, joins or repairs them, and checks the count, the seam places, twice the signed area,
 * u2SelfIntersect and a triangulation. CleanState gathers message boxes in state.ui.boxes, so a
 * test can check that a success raises none and a refusal raises one with a given text.
 */
#include "geomalg/lobang.h"

#include "geomalg/segment.h"
#include "geomalg/solid.h"
#include "geomalg_support.h"
#include "support/test_support.h"

using namespace geomalg_test;
using testing_support::CleanState;

namespace {

// A 10 by 10 square wound counter-clockwise, so area2 gives 200 for it.
const std::vector<XY> kOuter{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
// Its area2 is +8, yet the joined face gives 200 - 8 = 192, so the hole ends up wound against the
// outline.
const std::vector<XY> kHole{{4, 4}, {6, 4}, {6, 6}, {4, 6}}; // same winding as the outer ring

// Lists, in order, the indices of the points flagged as seams, so a test can compare where the
// join put them.
std::vector<std::uint32_t> seamPositions(const D3FaceRecord& f) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < f.points.size(); ++i)
        if (f.points[i].flags & D3_POINT_SEAM) out.push_back(static_cast<std::uint32_t>(i));
    return out;
}

} // namespace

TEST(Lobang, JoinsTheHoleByASeamRunBackwards) {
    CleanState state;
    const D3FaceRecord outer = faceOf(kOuter, D3_SHAPE_CONVEX);
    const D3FaceRecord hole = faceOf(kHole);
    U2JoinStatus status;
    const D3FaceRecord f = u2Lobang(outer, hole, status);
    EXPECT_EQ(status, U2JoinStatus::Joined);
    // The 2 extra points are the repeated outline start and the repeated hole start that close the
    // seam.
    ASSERT_EQ(f.count(), 4 + 4 + 2);
    EXPECT_EQ(f.shape, D3_SHAPE_CONCAVE);
    // The face-level pointFlags must also carry the seam bit, not only the points.
    EXPECT_TRUE(f.pointFlags & D3_POINT_SEAM);
    // Index 4 repeats outline point 0 and index 9 repeats hole point 5, so each end of the seam is
    // marked once.
    EXPECT_EQ(seamPositions(f), (std::vector<std::uint32_t>{4, 9}));
    // The nearest admissible pair is (0,0)-(4,4): first of the outline in order, first of the hole.
    EXPECT_EQ(f.points[0].x, 0);
    // Points 4 and 5 are the seam going in from (0,0) to (4,4); the edge from point 9 back to
    // point 0 is the same seam coming out.
    EXPECT_EQ(f.points[4].x, 0);
    EXPECT_EQ(f.points[5].x, 4);
    EXPECT_EQ(f.points[5].y, 4);
    EXPECT_EQ(f.points[9].x, 4);
    EXPECT_EQ(f.points[9].y, 4);
    // The seamed list encloses the ring minus the hole, and its seam crosses nothing.
    EXPECT_DOUBLE_EQ(area2(f.points), 2 * (100 - 4));
    // The seam is walked there and back, and u2SelfIntersect does not count that as a crossing.
    EXPECT_EQ(u2SelfIntersect(f), 0);
    // Triangle centroids are checked against both the outline and the hole, so a triangle laid
    // over the hole would be counted as outside.
    expectSoundTriangulation(f.points, 2 * 96, {outer.points, hole.points});
    // A clean join raises no message box.
    EXPECT_TRUE(state.ui.boxes.empty());
}

// Joining the hole as given and joining it reversed give the same count and area, so u2Lobang sets
// the hole's winding itself.
TEST(Lobang, HoleWoundEitherWayGivesTheSameFace) {
    CleanState state;
    std::vector<XY> reversed(kHole.rbegin(), kHole.rend());
    const D3FaceRecord a = u2Lobang(faceOf(kOuter), faceOf(kHole));
    const D3FaceRecord b = u2Lobang(faceOf(kOuter), faceOf(reversed));
    ASSERT_EQ(a.count(), 10);
    ASSERT_EQ(b.count(), 10);
    EXPECT_DOUBLE_EQ(area2(a.points), 192);
    EXPECT_DOUBLE_EQ(area2(b.points), 192);
}

namespace {

// One rejected hole: a name for the test's label and the hole ring.
struct RefusedCase {
    const char* name;
    std::vector<XY> hole;
};

// With this, gtest prints the case name in failure messages instead of the raw bytes of the
// struct.
void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class LobangRefuses : public ::testing::TestWithParam<RefusedCase> {};

} // namespace

// Every refused hole gives an empty face, the Crossing status, and exactly one box with the text
// "melewati" and the caption "u2Lobang()".
TEST_P(LobangRefuses, WithMelewatiAndAnEmptyFace) {
    CleanState state;
    U2JoinStatus status;
    const D3FaceRecord f = u2Lobang(faceOf(kOuter), faceOf(GetParam().hole), status);
    EXPECT_EQ(f.count(), 0);
    EXPECT_EQ(status, U2JoinStatus::Crossing);
    ASSERT_EQ(state.ui.boxes.size(), 1u);
    EXPECT_EQ(state.ui.boxes[0].text, "melewati");
    EXPECT_EQ(state.ui.boxes[0].caption, "u2Lobang()");
}

// PokesOut crosses the edge x = 10. TouchesTwice has corners on both the left and the right edge.
// LiesAlongAnEdge shares part of the bottom edge. LiesOutside is a hole away from the face, which
// also reports Crossing. The lambda turns each case name into the test name.
INSTANTIATE_TEST_SUITE_P(Holes, LobangRefuses,
                         ::testing::Values(RefusedCase{"PokesOut", {{4, 4}, {14, 4}, {14, 6}, {4, 6}}},
                                           RefusedCase{"TouchesTwice", {{0, 5}, {5, 2}, {10, 5}, {5, 8}}},
                                           RefusedCase{"LiesAlongAnEdge", {{2, 0}, {6, 0}, {6, 3}, {2, 3}}},
                                           RefusedCase{"LiesOutside", {{20, 20}, {22, 20}, {22, 22}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A hole touching the outline at a single point is still joined, but it raises one box with the
// text "ketemu". The first hole shares the corner (0,0); the second has (5,0) inside the bottom
// edge.
TEST(Lobang, HoleTouchingAtOnePointIsJoinedAfterKetemu) {
    CleanState state;
    for (const std::vector<XY>& hole : {std::vector<XY>{{0, 0}, {5, 3}, {3, 5}},      // at a corner
                                        std::vector<XY>{{5, 0}, {7, 3}, {3, 3}}}) { // inside an edge
        // The boxes are cleared on each pass so that the count of 1 applies to this hole only.
        state.ui.clear();
        U2JoinStatus status;
        const D3FaceRecord f = u2Lobang(faceOf(kOuter), faceOf(hole), status);
        ASSERT_EQ(status, U2JoinStatus::Joined);
        ASSERT_EQ(state.ui.boxes.size(), 1u);
        EXPECT_EQ(state.ui.boxes[0].text, "ketemu");
        // fabs makes the expected value independent of the hole's winding. For the corner hole,
        // area2 = 0 + (25 - 9) + 0 = 16, so the face should give 184.
        const double holeArea2 = std::fabs(area2(faceOf(hole).points));
        EXPECT_DOUBLE_EQ(area2(f.points), 200 - holeArea2);
        expectSoundTriangulation(f.points, 200 - holeArea2, {faceOf(kOuter).points, faceOf(hole).points});
    }
}

// Joins a second hole onto a face that already has a seam. The bar spans y 0.4 to 0.6 and x 0.2 to
// 0.8, so the first seam, which passes through (0.5,0.5), runs through it.
TEST(Lobang, SecondHoleAcrossTheFirstSeamGetsNewSeams) {
    CleanState state;
    // The first hole's seam runs from (0,0) to (1,1); the second hole is a bar lying across it.
    const std::vector<XY> first{{1, 1}, {2, 1}, {2, 2}, {1, 2}};
    const std::vector<XY> bar{{0.2, 0.6}, {0.8, 0.6}, {0.8, 0.4}, {0.2, 0.4}};
    const D3FaceRecord once = u2Lobang(faceOf(kOuter), faceOf(first));
    ASSERT_EQ(once.count(), 10);
    // Confirms the first seam starts at x = 0 and reaches the hole at x = 1, which places it under
    // the bar.
    ASSERT_EQ(once.points[0].x, 0);
    ASSERT_EQ(once.points[5].x, 1);
    U2JoinStatus status;
    const D3FaceRecord twice = u2Lobang(once, faceOf(bar), status);
    ASSERT_EQ(status, U2JoinStatus::Joined);
    // 16 is the 10 points of the first join plus the bar's 4 points plus 2 new seam points.
    ASSERT_EQ(twice.count(), 4 + 4 + 4 + 4);
    EXPECT_EQ(u2SelfIntersect(twice), 0);
    // No seam meets a ring edge or another seam except at its ends.
    const double expected2 = 200 - 2 - 2 * 0.6 * 0.2;
    EXPECT_NEAR(area2(twice.points), expected2, 1e-12);
    expectSoundTriangulation(twice.points, expected2,
                             {faceOf(kOuter).points, faceOf(first).points, faceOf(bar).points});
    // Although the new hole lies across an old seam, no box is raised.
    EXPECT_TRUE(state.ui.boxes.empty());
}

TEST(Putarbaik, RotatesBothListsToTheNearestAdmissiblePair) {
    CleanState state;
    D3FaceRecord outer = faceOf(kOuter);
    // (10,0)-(8,2) and (10,10)-(8,8) lie equally near; ties go to the first outline point in order.
    D3FaceRecord hole = faceOf({{7, 5}, {8, 2}, {9, 5}, {8, 8}});
    // On success, element 0 of each list is the chosen pair and 1 is returned; both lists keep
    // their 4 points. Both candidate pairs are sqrt(8) apart, and (10,0) wins because it comes
    // before (10,10) in the outline.
    ASSERT_EQ(u2Putarbaik(&outer, &hole), 1);
    EXPECT_EQ(outer.points[0].x, 10);
    EXPECT_EQ(outer.points[0].y, 0);
    EXPECT_EQ(hole.points[0].x, 8);
    EXPECT_EQ(hole.points[0].y, 2);
    EXPECT_EQ(outer.count(), 4);
    EXPECT_EQ(hole.count(), 4);
}

TEST(Putarbaik, RefusesWhenNoSeamCanBeLaidAndReportsMissingFaces) {
    CleanState state;
    // A hole lying on two corners of the outline: every seam apart from those corners ends on one of
    // them, where it meets an outline edge.
    D3FaceRecord outer = faceOf(kOuter);
    // A two-point hole lying on the bottom corners (0,0) and (10,0).
    D3FaceRecord hole = faceOf({{0, 0}, {10, 0}});
    // Kept so the test can show that a refusal leaves the outline unrotated.
    const auto before = outer.points;
    EXPECT_EQ(u2Putarbaik(&outer, &hole), 0);
    EXPECT_EQ(outer.points[0].x, before[0].x);
    EXPECT_EQ(u2Putarbaik(nullptr, &hole), 0);
    EXPECT_EQ(u2Putarbaik(&outer, nullptr), 0);
    // The three refusals leave two boxes, checked by text in the order they were raised.
    ASSERT_EQ(state.ui.boxes.size(), 2u);
    EXPECT_EQ(state.ui.boxes[0].text, "asli ta");
    EXPECT_EQ(state.ui.boxes[1].text, "lobang ta");
    EXPECT_EQ(state.ui.boxes[1].caption, "u2Putarbaik");
}

// Uses a five-point outline on which u, v and red are each linear in x and y. u2MukiMuki must give
// every hole point the values of those same planes and set its texture flag.
TEST(MukiMuki, FitsThePlaneOfEachAttribute) {
    D3FaceRecord outer = faceOf({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 12}});
    outer.pointFlags = D3_POINT_TEXTURE | D3_POINT_COLOR;
    for (D3Point& p : outer.points) {
        p.setTexture(static_cast<float>(0.1 * p.x),        // u = x / 10
                     static_cast<float>(0.5 + 0.05 * p.y)); // v = 0.5 + y / 20
        p.setColor(static_cast<float>(1 - 0.02 * p.x + 0.03 * p.y), 0, 0, 0); // a plane in both
    }
    D3FaceRecord hole = faceOf({{2, 3}, {4, 3}, {4, 6}});
    u2MukiMuki(outer, hole);
    for (const D3Point& p : hole.points) {
        EXPECT_NEAR(p.u(), 0.1 * p.x, 1e-5);
        EXPECT_NEAR(p.v(), 0.5 + 0.05 * p.y, 1e-5);
        EXPECT_NEAR(p.r(), 1 - 0.02 * p.x + 0.03 * p.y, 1e-5);
        EXPECT_TRUE(p.flags & D3_POINT_TEXTURE);
    }
}

// All outline points share y = 2, so in x and y the outline is a line with no plane to fit. The
// hole's attributes must stay as they were.
TEST(MukiMuki, VerticalOutlineChangesNothing) {
    D3FaceRecord outer;
    for (const XY& p : std::vector<XY>{{0, 0}, {10, 0}, {10, 5}, {0, 5}})
        outer.points.push_back(pointAt(p.x, 2, p.y)); // the x-z plane: collinear in x and y
    for (D3Point& p : outer.points)
        p.setTexture(static_cast<float>(p.x), 0);
    D3FaceRecord hole = faceOf({{2, 2}, {4, 2}, {4, 4}});
    hole.points[0].setTexture(42, 0);
    u2MukiMuki(outer, hole);
    // The preset 42 survives, and point 1, which was never given a texture, still reads 0.
    EXPECT_EQ(hole.points[0].u(), 42);
    EXPECT_EQ(hole.points[1].u(), 0);
}

// u2SplitRings undoes a join: the outline comes back with area2 200 and the hole with -8, and no
// point keeps a seam flag.
TEST(SplitRings, GivesBackTheOutlineAndTheHoles) {
    CleanState state;
    const D3FaceRecord once = u2Lobang(faceOf(kOuter), faceOf(kHole));
    const auto rings = u2SplitRings(once.points);
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_DOUBLE_EQ(area2(rings[0]), 200);
    EXPECT_DOUBLE_EQ(area2(rings[1]), -8); // the hole runs against the outline
    for (const auto& ring : rings)
        for (const D3Point& p : ring)
            EXPECT_FALSE(p.flags & D3_POINT_SEAM);
    // A seam without its way back does not split.
    D3FaceRecord broken = once;
    // Point 9 is the repeated hole start. Without its flag the seam has no way back, and the split
    // returns nothing.
    broken.points[9].flags &= ~D3_POINT_SEAM;
    EXPECT_TRUE(u2SplitRings(broken.points).empty());
}

// The face repeats (10,0) and closes on (0,0) again, so dropping the repeats leaves 4 points. The
// wrong normal (1,0,0) is replaced by +z, because the ring winds counter-clockwise, and the
// face-normal flag is set.
TEST(Sehat, DropsRepeatsRecomputesTheNormalAndRelaysCrossingSeams) {
    CleanState state;
    D3FaceRecord f = faceOf({{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    f.normal = {1, 0, 0};
    EXPECT_EQ(u2Sehat(f), 1);
    EXPECT_EQ(f.count(), 4);
    EXPECT_FLOAT_EQ(f.normal[2], 1);
    EXPECT_TRUE(f.flags & D3_FACE_NORMAL);

    // Two holes whose seams cross: (0,0)->(6,6) and (10,0)->(3,6) run over each other.
    const std::vector<XY> ring{{0, 0}, {10, 0}, {3, 6}, {3, 7}, {4, 7}, {4, 6}, {3, 6}, {10, 0},
                               {10, 10}, {0, 10}, {0, 0}, {6, 6}, {6, 7}, {7, 7}, {7, 6}, {6, 6}};
    D3FaceRecord twoHoles = faceOf(ring);
    // Marks the seam points of the two joins, so that their there-and-back edges count as seams.
    for (int seam : {1, 6, 10, 15})
        twoHoles.points[seam].flags |= D3_POINT_SEAM;
    // Before the repair, the two seams cross each other, so the list reports as self-intersecting.
    ASSERT_EQ(u2SelfIntersect(twoHoles), D3_SHAPE_SELF_INTERSECTING);
    const double before = area2(twoHoles.points);
    // The repair removes the crossing without changing the enclosed area.
    EXPECT_EQ(u2Sehat(twoHoles), 1);
    EXPECT_EQ(u2SelfIntersect(twoHoles), 0);
    EXPECT_NEAR(area2(twoHoles.points), before, 1e-12);
    // 200 less 2 for each of the two 1 by 1 holes.
    EXPECT_NEAR(before, 200 - 2 - 2, 1e-12);
}

namespace {

// One face with several holes: statuses gives the expected result for each hole in order, and area
// is the plain signed area, not doubled.
struct ManyCase {
    const char* name;
    std::vector<XY> outer;
    std::vector<std::vector<XY>> holes;
    std::vector<U2JoinStatus> statuses;
    double area; // of the joined face, signed as the outline
};

void PrintTo(const ManyCase& c, std::ostream* os) {
    *os << c.name;
}

class LobangMany : public ::testing::TestWithParam<ManyCase> {};

} // namespace

// Every hole is joined by a seam that crosses nothing, the rings come back whole, and the face is cut
// into triangles that cover it less its holes.
TEST_P(LobangMany, JoinsEveryHoleWithinTheFace) {
    CleanState state;
    const ManyCase& c = GetParam();
    const D3FaceRecord outer = faceOf(c.outer);
    std::vector<D3FaceRecord> holes;
    std::vector<std::vector<D3Point>> rings{outer.points};
    // Starts at the outline count; each joined hole adds its own points plus 2 seam points, and
    // refused holes add nothing. For TwoHolesSideBySide this gives 4 + 6 + 6 = 16.
    std::size_t joinedPoints = outer.points.size();
    for (std::size_t k = 0; k < c.holes.size(); ++k) {
        holes.push_back(faceOf(c.holes[k]));
        if (c.statuses[k] == U2JoinStatus::Joined) {
            // Only joined holes become rings, both for the centroid check and for the expected
            // number of split rings.
            rings.push_back(holes.back().points);
            joinedPoints += holes.back().points.size() + 2;
        }
    }
    std::vector<U2JoinStatus> statuses;
    const D3FaceRecord f = u2LobangMany(outer, holes, &statuses);
    EXPECT_EQ(statuses, c.statuses);
    // Unlike u2Lobang, refusing holes here raises no box.
    EXPECT_TRUE(state.ui.boxes.empty());
    ASSERT_EQ(f.count(), static_cast<int>(joinedPoints));
    EXPECT_EQ(f.shape, D3_SHAPE_CONCAVE);
    EXPECT_DOUBLE_EQ(area2(f.points), 2 * c.area);
    // Splitting must give back the outline plus one ring for each joined hole.
    EXPECT_EQ(u2SplitRings(f.points).size(), rings.size());
    EXPECT_EQ(u2SelfIntersect(f), 0);
    std::vector<D3Point> ccw = f.points;
    // expectSoundTriangulation expects a counter-clockwise list, so the list for a clockwise
    // outline is reversed and its area taken as positive.
    if (c.area < 0) std::reverse(ccw.begin(), ccw.end());
    expectSoundTriangulation(ccw, 2 * std::fabs(c.area), rings);
}

// 92 = 100 - 4 - 4. 88 = 100 - 4 - 8 for the 2 by 4 hole. The clockwise outline gives -92. The
// last case refuses the outside hole with Crossing and the empty one with MissingFace, joins the
// third, and leaves 96.
INSTANTIATE_TEST_SUITE_P(
    Holes, LobangMany,
    ::testing::Values(
        ManyCase{"TwoHolesSideBySide", kOuter, {{{2, 2}, {4, 2}, {4, 4}, {2, 4}}, {{6, 6}, {8, 6}, {8, 8}, {6, 8}}},
                 {U2JoinStatus::Joined, U2JoinStatus::Joined}, 92},
        // The right hole's leftmost point looks left straight at the left hole.
        ManyCase{"HoleBehindHole", kOuter, {{{6, 4}, {8, 4}, {8, 6}, {6, 6}}, {{2, 3}, {4, 3}, {4, 7}, {2, 7}}},
                 {U2JoinStatus::Joined, U2JoinStatus::Joined}, 88},
        ManyCase{"ClockwiseOutlineHolesEitherWay",
                 {{0, 0}, {0, 10}, {10, 10}, {10, 0}},
                 {{{2, 2}, {4, 2}, {4, 4}, {2, 4}}, {{6, 8}, {8, 8}, {8, 6}, {6, 6}}},
                 {U2JoinStatus::Joined, U2JoinStatus::Joined},
                 -92},
        ManyCase{"OutsideAndEmptyHolesAreLeftOut",
                 kOuter,
                 {{{12, 2}, {14, 2}, {14, 4}, {12, 4}}, {}, {{4, 4}, {6, 4}, {6, 6}, {4, 6}}},
                 {U2JoinStatus::Crossing, U2JoinStatus::MissingFace, U2JoinStatus::Joined},
                 96}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LobangMany, PointsThatAreNoNumbersGiveAnEmptyFace) {
    CleanState state;
    std::vector<D3FaceRecord> holes{faceOf(kHole)};
    // A NaN coordinate in one hole point is enough to make the whole result empty.
    holes[0].points[2].y = std::nan("");
    EXPECT_EQ(u2LobangMany(faceOf(kOuter), holes).count(), 0);
    // An outline of only two points gives an empty face even with no holes.
    EXPECT_EQ(u2LobangMany(faceOf({{0, 0}, {10, 0}}), {}).count(), 0);
}
