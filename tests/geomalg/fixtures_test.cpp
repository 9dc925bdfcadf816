// Real-world polygons: the outlines and holes of the earcut@1.4.2 test fixtures, joined into one seamed
// outline each and triangulated.

#include "geomalg/lobang.h"
#include "geomalg/triangulate.h"
#include "geomalg/segment.h"
#include "geomalg_support.h"
#include "plain_ear_clipping.h"
#include "support/test_support.h"

#include <fstream>
#include <sstream>

using namespace geomalg_test;
using testing_support::CleanState;

namespace geomalg_test {

// Reads [[[x, y], ...], ...]: the outline first, then the holes.
std::vector<std::vector<D3Point>> readRings(const std::string& name) {
    std::ifstream in(std::string(VISTRA_SOURCE_DIR) + "/tests/fixtures/earcut/" + name + ".json");
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    std::vector<std::vector<D3Point>> rings;
    std::vector<double> numbers;
    int depth = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '[') {
            ++depth;
            if (depth == 2) rings.emplace_back();
            if (depth == 3) numbers.clear();
        } else if (c == ']') {
            if (depth == 3 && numbers.size() >= 2) rings.back().push_back(pointAt(numbers[0], numbers[1]));
            --depth;
        } else if (depth == 3 && (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.')) {
            std::size_t used = 0;
            numbers.push_back(std::stod(s.substr(i, 40), &used));
            i += used - 1;
        }
    }
    return rings;
}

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
    const auto rings = readRings(GetParam().name);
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
// along the tile border), so no triangulation can keep its area. Its nine holes still join, and the
// ear clipping gives up on it exactly where the plain method does, leaving the face to be drawn as
// a plain polygon.
TEST(EarcutWater, CrossedOutlineJoinsItsHolesAndFailsLikeThePlainMethod) {
    CleanState state;
    const auto rings = readRings("water");
    ASSERT_EQ(rings.size(), 10u);
    EXPECT_EQ(u2SelfIntersect(std::span<const D3Point>(rings[0])), D3_SHAPE_SELF_INTERSECTING);
    int refused = 0;
    D3FaceRecord face = joinRings(rings, refused);
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(face.count(), 2523 + 2 * 9);
    double expected = area2(rings[0]);
    for (std::size_t k = 1; k < rings.size(); ++k)
        expected -= std::fabs(area2(rings[k]));
    EXPECT_NEAR(area2(face.points), expected, std::fabs(expected) * 1e-12);

    std::vector<std::array<int, 3>> ours, plain;
    EXPECT_EQ(u2Triangulate(face.points, ours), U2TriangulateStatus::NoEar);
    EXPECT_FALSE(plainEarClipping(face.points, plain));
    EXPECT_EQ(ours, plain);
    EXPECT_EQ(u2TriangulateFace(face, [](const D3FaceRecord&) {}), -1);
    EXPECT_EQ(face.shape, D3_SHAPE_SELF_INTERSECTING);
}
