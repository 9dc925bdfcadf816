// Real-world polygons: the outlines and holes of the earcut@1.4.2 test fixtures, joined into one seamed
// outline each and triangulated.

#include "geomalg/lobang.h"
#include "geomalg/triangulate.h"
#include "geomalg/segment.h"
#include "geomalg_support.h"
#include "plain_ear_clipping.h"
#include "support/test_support.h"

#include <algorithm>
#include <set>

using namespace geomalg_test;
using testing_support::CleanState;

namespace geomalg_test {

using testing_support::readEarcutRings;

// The rings joined one hole at a time into one seamed outline; the count of holes that could not be
// joined goes to `refused`.
D3FaceRecord joinRings(const std::vector<std::vector<D3Point>>& rings, int& refused) {
    D3FaceRecord face;
    face.points = rings[0];
    face.shape = D3_SHAPE_CONCAVE;
    refused = 0;
    for (std::size_t k = 1; k < rings.size(); ++k) {
        D3FaceRecord hole;
        hole.points = rings[k];
        U2JoinStatus status;
        D3FaceRecord joined = u2Lobang(face, hole, status);
        if (status == U2JoinStatus::Joined)
            face = std::move(joined);
        else
            ++refused;
    }
    return face;
}

} // namespace geomalg_test

namespace {

struct FixtureCase {
    const char* name;
    std::size_t rings;
    std::size_t points;
};

void PrintTo(const FixtureCase& c, std::ostream* os) {
    *os << c.name;
}

class EarcutFixture : public ::testing::TestWithParam<FixtureCase> {};

} // namespace

TEST_P(EarcutFixture, JoinedAndTriangulatedKeepsTheArea) {
    CleanState state;
    const auto rings = readEarcutRings(GetParam().name);
    ASSERT_EQ(rings.size(), GetParam().rings);
    std::size_t points = 0;
    for (const auto& r : rings)
        points += r.size();
    ASSERT_EQ(points, GetParam().points);

    int refused = 0;
    const D3FaceRecord face = joinRings(rings, refused);
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(face.count(), static_cast<int>(points + 2 * (rings.size() - 1)));
    // Outline area minus the holes' areas, whatever way each ring is wound.
    double expected = std::fabs(area2(rings[0]));
    for (std::size_t k = 1; k < rings.size(); ++k)
        expected -= std::fabs(area2(rings[k]));
    const double orientation = area2(rings[0]) > 0 ? 1 : -1;
    EXPECT_NEAR(orientation * area2(face.points), expected, expected * 1e-12);

    std::vector<D3Point> ccw = face.points;
    if (orientation < 0) std::reverse(ccw.begin(), ccw.end());
    expectSoundTriangulation(ccw, expected, rings);
}

INSTANTIATE_TEST_SUITE_P(Earcut, EarcutFixture,
                         ::testing::Values(FixtureCase{"building", 1, 15}, FixtureCase{"dude", 3, 104}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

// The water outline is a clipped map tile: it crosses itself (small twists, and runs doubled back
// along the tile border). The ear order gets stuck on it exactly where the plain method does; the face
// is then cut afresh by the fallback, completely, and drawn as the concave face it is.
TEST(EarcutWater, StuckEarOrderIsFinishedByTheFallback) {
    CleanState state;
    const auto rings = readEarcutRings("water");
    ASSERT_EQ(rings.size(), 10u);
    EXPECT_EQ(u2SelfIntersect(std::span<const D3Point>(rings[0])), D3_SHAPE_SELF_INTERSECTING);
    int refused = 0;
    D3FaceRecord face = joinRings(rings, refused);
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(face.count(), 2523 + 2 * 9);

    std::vector<std::array<int, 3>> ours, plain;
    EXPECT_EQ(u2Triangulate(face.points, ours), U2TriangulateStatus::Mended);
    EXPECT_FALSE(plainEarClipping(face.points, plain));
    double area = 0;
    for (const auto& t : ours) {
        const double a2 = triangleArea2(face.points[t[0]], face.points[t[1]], face.points[t[2]]);
        EXPECT_GT(a2, 0);
        area += a2;
    }
    double expected = std::fabs(area2(rings[0]));
    for (std::size_t k = 1; k < rings.size(); ++k)
        expected -= std::fabs(area2(rings[k]));
    // Where the plain method stopped, more than 40 % of the face was left uncovered.
    EXPECT_NEAR(area, expected, expected * 0.0019);
    int drawn = 0;
    EXPECT_EQ(u2TriangulateFace(face, [&](const D3FaceRecord&) { ++drawn; }), 0);
    EXPECT_EQ(drawn, static_cast<int>(ours.size()));
    EXPECT_EQ(face.shape, D3_SHAPE_CONCAVE);
}

namespace {

// A fixture and the area deviation that earcut@1.4.2's own tests accept for it.
struct ManyHolesCase {
    const char* name;
    double deviation;
};

void PrintTo(const ManyHolesCase& c, std::ostream* os) {
    *os << c.name;
}

class EarcutManyHoles : public ::testing::TestWithParam<ManyHolesCase> {};

double ringArea(const std::vector<D3Point>& ring) {
    return std::fabs(area2(ring)) / 2;
}

} // namespace

// Every hole joined at once, and the face cut completely: the triangles cover the outline less its
// holes (within earcut's deviation, measured as earcut measures it: the sum of the triangles' unsigned
// areas), they lie inside the outline and outside every hole (by their centroids), and each corner is
// a point of the fixture.
TEST_P(EarcutManyHoles, JoinedAtOnceAndCutCompletely) {
    CleanState state;
    const auto rings = readEarcutRings(GetParam().name);
    ASSERT_FALSE(rings.empty());
    D3FaceRecord outer;
    outer.points = rings[0];
    std::vector<D3FaceRecord> holes(rings.size() - 1);
    std::size_t total = rings[0].size();
    for (std::size_t k = 1; k < rings.size(); ++k) {
        holes[k - 1].points = rings[k];
        total += rings[k].size();
    }
    std::vector<U2JoinStatus> statuses;
    const D3FaceRecord face = u2LobangMany(outer, holes, &statuses);
    EXPECT_TRUE(state.ui.boxes.empty());
    ASSERT_EQ(statuses.size(), holes.size());
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), U2JoinStatus::Joined),
              static_cast<long>(holes.size()));
    ASSERT_EQ(face.count(), static_cast<int>(total + 2 * holes.size()));

    double expected = ringArea(rings[0]);
    for (std::size_t k = 1; k < rings.size(); ++k)
        expected -= ringArea(rings[k]);

    std::vector<std::array<int, 3>> tris;
    const U2TriangulateStatus status = u2Triangulate(face.points, tris);
    if (expected == 0 && status == U2TriangulateStatus::NoArea) {
        EXPECT_TRUE(tris.empty());
        return;
    }
    EXPECT_TRUE(status == U2TriangulateStatus::Done || status == U2TriangulateStatus::Mended)
        << static_cast<int>(status);

    std::set<std::pair<double, double>> corners;
    for (const auto& ring : rings)
        for (const D3Point& p : ring)
            corners.insert({p.x, p.y});
    double area = 0;
    int strangers = 0;
    double outsideArea = 0;
    const std::vector<std::vector<D3Point>> outline{rings[0]};
    const std::vector<std::vector<D3Point>> holeRings(rings.begin() + 1, rings.end());
    for (const auto& t : tris) {
        for (int k : t) {
            ASSERT_GE(k, 0);
            ASSERT_LT(k, face.count());
            if (!corners.count({face.points[k].x, face.points[k].y})) ++strangers;
        }
        const D3Point &a = face.points[t[0]], &b = face.points[t[1]], &c = face.points[t[2]];
        const double a2 = std::fabs(triangleArea2(a, b, c));
        area += a2 / 2;
        if (a2 == 0) continue;
        const double cx = (a.x + b.x + c.x) / 3, cy = (a.y + b.y + c.y) / 3;
        if (!insideRings(outline, cx, cy) || insideRings(holeRings, cx, cy)) outsideArea += a2 / 2;
    }
    EXPECT_EQ(strangers, 0);
    // Where outlines cross themselves or their holes, even-odd "inside" is not what any cut can follow
    // exactly: what lies outside must then stay within the deviation too (elsewhere it is 0).
    EXPECT_LE(outsideArea, GetParam().deviation * expected) << "outside " << outsideArea;
    const double deviation = expected == 0 && area == 0 ? 0 : std::fabs(area - expected) / expected;
    EXPECT_LT(deviation, GetParam().deviation) << "area " << area << " of " << expected;
}

INSTANTIATE_TEST_SUITE_P(
    Earcut, EarcutManyHoles,
    ::testing::Values(ManyHolesCase{"building", 1e-6}, ManyHolesCase{"dude", 1e-6}, ManyHolesCase{"water", 0.0019},
                      ManyHolesCase{"water2", 1e-6}, ManyHolesCase{"water3", 1e-6}, ManyHolesCase{"water3b", 1e-6},
                      ManyHolesCase{"water4", 1e-6}, ManyHolesCase{"water-huge", 0.0015},
                      ManyHolesCase{"water-huge2", 0.0020}, ManyHolesCase{"degenerate", 1e-6},
                      ManyHolesCase{"bad-hole", 0.0420}, ManyHolesCase{"empty-square", 1e-6},
                      ManyHolesCase{"issue16", 1e-6}, ManyHolesCase{"issue17", 1e-6}),
    [](const auto& info) {
        std::string n = info.param.name;
        std::replace(n.begin(), n.end(), '-', '_');
        return n;
    });
