// The ground pixel: the ground drawn down into an offscreen depth image and read as heights.
#include "render/ground.h"

#include "ground_support.h"

#include <GL/gl.h>

#include <array>
#include <cmath>

using namespace render_test;

namespace {

using GroundPixel = GroundTest;

TEST_F(GroundPixel, FlatGroundOnTheBoxFloorReadsBackItsHeight) {
    // The whole scene is one flat plane: the depth range is that plane's height and a hair above, so
    // without padding the plane lies on the far plane and vanishes.
    groundPlane(50, [](double, double) { return 5.0; });
    G3GroundPixel r;
    ASSERT_EQ(g3AplGroundDepthNearFar(r, 5, 5), 1);
    for (double x : {-49.0, -20.0, 0.0, 33.3, 49.0})
        for (double y : {-49.0, 0.5, 49.0}) {
            const auto z = g3GetGroundHeight(r, x, y);
            ASSERT_TRUE(z.has_value()) << x << "," << y;
            EXPECT_NEAR(*z, 5.0, 1e-3) << x << "," << y;
        }
}

TEST_F(GroundPixel, ImageSizeIsItsOwnNotTheWindowsAndTheViewportComesBack) {
    groundPlane(50, [](double x, double) { return 0.1 * x; });
    G3GroundPixel r;
    ASSERT_EQ(g3AplGroundDepthNearFar(r, 0, 0), 1);
    EXPECT_EQ(r.width, 1024);
    EXPECT_EQ(r.height, 1024);
    EXPECT_EQ(r.depth.size(), std::size_t{1025} * 1025);
    std::array<GLint, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    EXPECT_EQ(viewport[2], 64);
    EXPECT_EQ(viewport[3], 64);
    // The pass switched the display flags it needed and put them back.
    EXPECT_EQ(g3GetFlag(G3_FLAG_GROUND_ONLY), 0);
    EXPECT_EQ(g3GetFlag(G3_FLAG_TEXTURE), 1);

    // A wide extent keeps square pixels.
    g3SetGroundPixelResolution(100);
    G3GroundPixel wide;
    ASSERT_EQ(g3CreateGroundPixel(0, 400, 0, 100, 10, -10, wide, G3_GROUND_DRAW), 1);
    EXPECT_EQ(wide.width, 200);
    EXPECT_EQ(wide.height, 50);
}

TEST_F(GroundPixel, HeightsFollowAnInclinedPlaneUpToItsBorder) {
    // The height of a pixel belongs to its centre: a lookup that stretched the pixel centres over the
    // whole extent would be half a pixel off near the borders (0.39 m here).
    g3SetGroundPixelResolution(64);
    groundPlane(50, [](double x, double) { return 0.5 * x; });
    G3GroundPixel r;
    ASSERT_EQ(g3AplGroundDepthNearFar(r, 0, 0), 1);
    for (double x : {-49.0, -45.2, -10.0, 0.0, 17.5, 45.2, 49.0}) {
        const auto z = g3GetGroundHeight(r, x, 3);
        ASSERT_TRUE(z.has_value()) << x;
        EXPECT_NEAR(*z, 0.5 * x, 0.02) << x;
    }
    EXPECT_FALSE(g3GetGroundHeight(r, 50.5, 0).has_value()); // outside the extent
    EXPECT_FALSE(g3GetGroundHeight(r, 0, -51).has_value());
}

TEST_F(GroundPixel, NoGroundIsToldApartFromHeightZeroAndIsNeverBlendedIn) {
    // The ground covers x < 0 at height 0; a building (not ground) widens the box to x = 50.
    D3Group* house = group("house");
    addSquare(house, -50, -50, 50, 50, -10);
    D3Group* ground = group("ground", {"&GROUND"});
    addSquare(ground, -50, -50, 0, 50, 0);
    std::vector<D3Group*> roots{ground, house};
    g3SetGroups(roots);
    G3GroundPixel r;
    ASSERT_EQ(g3AplGroundDepthNearFar(r, 0, 0), 1);
    const auto onGround = g3GetGroundHeight(r, -20, 0);
    ASSERT_TRUE(onGround.has_value());
    EXPECT_NEAR(*onGround, 0.0, 1e-3);
    EXPECT_FALSE(g3GetGroundHeight(r, 20, 0).has_value());
    // Across the ground's edge every height given is the ground's: a sample without ground among the
    // four is no ground, not a blend with the bottom of the range.
    int given = 0;
    for (double x = -1; x <= 1; x += 0.005) {
        if (const auto z = g3GetGroundHeight(r, x, 0)) {
            ++given;
            EXPECT_NEAR(*z, 0.0, 1e-3) << x;
        }
    }
    EXPECT_GT(given, 0);
}

TEST_F(GroundPixel, WithoutGroundTheCallsReportNothing) {
    D3Group* house = group("house");
    addSquare(house, -5, -5, 5, 5, 1);
    std::vector<D3Group*> roots{house};
    g3SetGroups(roots);
    G3GroundPixel r;
    EXPECT_EQ(g3AplGroundDepthNearFar(r, 0, 0), 0);
    EXPECT_FALSE(g3GetGroundHeight(r, 0, 0).has_value());
    g3SetGroups({});
    EXPECT_EQ(g3AplGroundDepthNearFar(r, 0, 0), 0); // no scene box
}

TEST_F(GroundPixel, BeginOnARecordStillHoldingAnImageSaysSoAndStartsAfresh) {
    groundPlane(10, [](double, double) { return 1.0; });
    G3GroundPixel r;
    ASSERT_EQ(g3CreateGroundPixel(-10, 10, -10, 10, 2, 0, r, G3_GROUND_DRAW), 1);
    ASSERT_EQ(g3CreateGroundPixel(-10, 10, -10, 10, 2, 0, r, G3_GROUND_BEGIN), 1);
    EXPECT_NE(boxTexts().find("また地面を掘るの？"), std::string::npos);
    ASSERT_EQ(g3CreateGroundPixel(0, 0, 0, 0, 0, 0, r, G3_GROUND_END), 1);
    // Nothing was drawn between begin and end.
    EXPECT_EQ(r.at(r.width / 2, r.height / 2), 1.0f);
    EXPECT_EQ(g3CreateGroundPixel(0, 0, 0, 0, 0, 0, r, G3_GROUND_END), 0); // no begin
}

} // namespace
