/*
 * Tests closed-solid checks and face intersection. u2IsClosedSolid judges a list of face pointers,
 * and u2RequireSolid judges a group built through d3CreateGroup, raising an "Info" box when the
 * group is not closed. u2Face2Face compares two faces and returns a U2_F2F_ code. For faces that
 * cross, it fills a list of U2Stretch pieces with the stretches where they meet; null faces give
 * codes without a box, and empty faces give codes with a box.
 */
#include "geomalg/solid.h"

#include "geomalg_support.h"
#include "support/test_support.h"

using namespace geomalg_test;
using testing_support::CleanState;

namespace {

// Builds a face from 3-D corners, leaving the shape at its default, where faceOf would set it.
D3FaceRecord quad(std::initializer_list<D3Vector> corners) {
    D3FaceRecord f;
    for (const D3Vector& c : corners)
        f.points.push_back(pointAt(c.x, c.y, c.z));
    return f;
}

// A unit cube with outward-wound faces.
std::vector<D3FaceRecord> cube() {
    return {quad({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}), quad({{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}),
            quad({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}), quad({{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}),
            quad({{1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {1, 1, 1}}), quad({{0, 1, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 1}})};
}

// u2IsClosedSolid takes pointers, which point into faces and so are only valid while that vector
// lives.
bool closed(const std::vector<D3FaceRecord>& faces) {
    std::vector<const D3FaceRecord*> ptrs;
    for (const auto& f : faces)
        ptrs.push_back(&f);
    return u2IsClosedSolid(ptrs);
}

} // namespace

// The unit cube gives 8 - 12 + 6 = 2. Leaving out a face, reversing one face's winding or adding a
// second copy of a face must each fail the check.
TEST(ClosedSolid, CubeIsClosedAndDamagedCubesAreNot) {
    EXPECT_TRUE(closed(cube()));
    auto open = cube();
    open.pop_back();
    EXPECT_FALSE(closed(open));
    auto flipped = cube();
    std::reverse(flipped[2].points.begin(), flipped[2].points.end());
    EXPECT_FALSE(closed(flipped));
    auto doubled = cube();
    doubled.push_back(doubled[0]);
    EXPECT_FALSE(closed(doubled));
    // Two cubes are each closed, but together points - edges + faces is 4, not 2.
    auto two = cube();
    for (D3FaceRecord f : cube()) {
        for (D3Point& p : f.points)
            p.x += 5;
        two.push_back(f);
    }
    // Two cubes together give 16 - 24 + 12 = 4, so the pair fails.
    EXPECT_FALSE(closed(two));
}

TEST(ClosedSolid, GroupWithoutSolidGetsTheNotice) {
    CleanState state;
    // The group calls sit between d3Initialize and d3Terminate.
    d3Initialize();
    D3Group* g = d3CreateGroup("box", D3_GROUP_ORDINARY, "unknown");
    for (const D3FaceRecord& f : cube())
        d3AddFace(g, f);
    EXPECT_TRUE(u2RequireSolid(g));
    EXPECT_TRUE(state.ui.boxes.empty());
    // With one face removed the cube is open, which raises exactly one box.
    d3RemoveFace(g, d3FirstFace(g));
    EXPECT_FALSE(u2RequireSolid(g));
    ASSERT_EQ(state.ui.boxes.size(), 1u);
    EXPECT_EQ(state.ui.boxes[0].text, "no Solid");
    EXPECT_EQ(state.ui.boxes[0].caption, "Info");
    d3Terminate();
}

TEST(Face2Face, MissingAndEmptyFacesGiveTheirCodes) {
    CleanState state;
    const D3FaceRecord square = faceOf({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    const D3FaceRecord empty;
    std::vector<U2Stretch> out;
    // Null faces return their codes without raising any box.
    EXPECT_EQ(u2Face2Face(nullptr, &square, out), U2_F2F_NO_FACE1);
    EXPECT_EQ(u2Face2Face(&square, nullptr, out), U2_F2F_NO_FACE2);
    EXPECT_TRUE(state.ui.boxes.empty());
    // Faces with no points return their codes and each raises a box, in call order.
    EXPECT_EQ(u2Face2Face(&empty, &square, out), U2_F2F_EMPTY_FACE1);
    EXPECT_EQ(u2Face2Face(&square, &empty, out), U2_F2F_EMPTY_FACE2);
    ASSERT_EQ(state.ui.boxes.size(), 2u);
    EXPECT_EQ(state.ui.boxes[0].text, "頂点ゼロのＦ１発生");
    EXPECT_EQ(state.ui.boxes[1].text, "頂点ゼロのＦ２発生");
    EXPECT_EQ(state.ui.boxes[1].caption, "u2Face2Face");
}

TEST(Face2Face, WallThroughAFloorMeetsItAlongAStretch) {
    CleanState state;
    const D3FaceRecord floor = faceOf({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // A vertical wall at y = 4 from x = -5 to 5, z from -1 to 1: it passes through the floor
    // from x = 0 to x = 5.
    const D3FaceRecord wall = quad({{-5, 4, -1}, {5, 4, -1}, {5, 4, 1}, {-5, 4, 1}});
    std::vector<U2Stretch> out;
    ASSERT_EQ(u2Face2Face(&floor, &wall, out), U2_F2F_MEET);
    ASSERT_EQ(out.size(), 1u);
    // The order of from and to is not checked, so the test compares the smaller and the larger x.
    const double x0 = std::min(out[0].from.x, out[0].to.x), x1 = std::max(out[0].from.x, out[0].to.x);
    EXPECT_NEAR(x0, 0, 1e-12);
    EXPECT_NEAR(x1, 5, 1e-12);
    EXPECT_NEAR(out[0].from.y, 4, 1e-12);
    EXPECT_NEAR(out[0].from.z, 0, 1e-12);
    // Lifted above the floor it no longer meets it; laid on it, it lies along it.
    const D3FaceRecord high = quad({{-5, 4, 2}, {5, 4, 2}, {5, 4, 3}, {-5, 4, 3}});
    // Faces that are apart still clear out.
    EXPECT_EQ(u2Face2Face(&floor, &high, out), U2_F2F_APART);
    EXPECT_TRUE(out.empty());
    const D3FaceRecord lying = faceOf({{2, 2}, {3, 2}, {3, 3}});
    // A triangle lying in the floor's plane gives ALONG, and only this call raises a box.
    EXPECT_EQ(u2Face2Face(&floor, &lying, out), U2_F2F_ALONG);
    ASSERT_EQ(state.ui.boxes.size(), 1u);
    EXPECT_EQ(state.ui.boxes[0].text, "ALONG");
}
