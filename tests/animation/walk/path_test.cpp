/*
 * Tests walk path frame generation, division and point editing, camera placement for each gaze
 * mode, and the remote-control moves. WalkPath::frames turns controls into play frames.
 * walkPlaceCamera puts a WalkCamera's eye on frame i, sets its target by gaze and tilt, and
 * returns a WalkPlace code. walkRemote moves a camera by an arrow and keeps the path's last
 * control on the eye. Expected tilts follow target height = eye height + horizontal distance *
 * tan(elevation * kDegree).
 */
#include "animation/walk/path.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>

using testing_support::CleanState;

namespace {

// This is the degree factor for the expected tilts. Checks built with it are exact to a few units
// in the last place, so the expected values depend on this exact constant.
constexpr double kDegree = 0.01745328888888889;

WalkPath fivePoints() {
    WalkPath p;
    // Heights climb from 1.5 to 3 so the curve test can check z as well as x and y.
    p.controls = {{0, 0, 1.5}, {10, 0, 1.5}, {20, 5, 2}, {30, 5, 2.5}, {40, 0, 3}};
    p.divisions = 4;
    return p;
}

bool finite(const WalkCamera& c) {
    return std::isfinite(c.eye.x) && std::isfinite(c.eye.y) && std::isfinite(c.eye.z) &&
           std::isfinite(c.centre.x) && std::isfinite(c.centre.y) && std::isfinite(c.centre.z);
}

} // namespace

TEST(WalkPathFrames, CurveWithDivisionsOrTheControlPoints) {
    WalkPath p = fivePoints();
    p.showCurve = true;
    const std::vector<D3Vector> curve = p.frames();
    // Four divisions per span over four spans gives 4 * 4 + 1 = 17 frames, with the first and last
    // on the end controls.
    ASSERT_EQ(curve.size(), 17u);
    // The curve starts and ends on the path and passes the middle knot at its B-spline average.
    const auto& c = p.controls;
    EXPECT_DOUBLE_EQ(curve[0].x, c[0].x);
    EXPECT_DOUBLE_EQ(curve[16].x, c[4].x);
    // Frame 8 sits on the middle knot: x = (10 + 4 * 20 + 30) / 6 = 20 and y = (0 + 4 * 5 + 5) / 6
    // = 25 / 6.
    EXPECT_NEAR(curve[8].x, (c[1].x + 4 * c[2].x + c[3].x) / 6, 1e-12);
    EXPECT_NEAR(curve[8].y, (c[1].y + 4 * c[2].y + c[3].y) / 6, 1e-12);
    EXPECT_NEAR(curve[8].z, (c[1].z + 4 * c[2].z + c[3].z) / 6, 1e-12);
    p.showCurve = false;
    // With the curve off, the frames are the five controls themselves.
    EXPECT_EQ(p.frames().size(), 5u);
    // Fewer than five points play as they are, curve box or not.
    p.showCurve = true;
    p.controls.pop_back();
    EXPECT_EQ(p.frames().size(), 4u);
}

TEST(WalkPathFrames, DivisionsBelowOneAreRefused) {
    CleanState clean;
    WalkPath p = fivePoints();
    // Zero is refused with one box, and the old 4 divisions are kept.
    EXPECT_FALSE(p.setDivisions(0));
    EXPECT_EQ(p.divisions, 4);
    EXPECT_EQ(clean.ui.boxes.size(), 1u);
    EXPECT_TRUE(p.setDivisions(2));
    EXPECT_EQ(p.divisions, 2);
}

TEST(WalkPathFrames, DeletingTheLastPointsClearsAShortPath) {
    WalkPath p = fivePoints();
    p.removeLast();
    EXPECT_EQ(p.controls.size(), 4u);
    // removeLast on a path of two points empties it rather than leaving one.
    p.controls.resize(2);
    p.removeLast();
    EXPECT_TRUE(p.controls.empty());
}

TEST(WalkCameraPlacement, TravelDirectionLooksAtTheNextFrameAndTilts) {
    const std::vector<D3Vector> f = {{0, 0, 2}, {30, 40, 5}, {60, 40, 5}};
    WalkCamera cam;
    // From (0,0,2) the next frame is 50 away horizontally (30 and 40 on x and y). With elevation 0
    // the target is that point at the eye's height.
    ASSERT_EQ(walkPlaceCamera(f, 0, WalkGaze::Travel, 0, cam), WalkPlace::Placed);
    EXPECT_DOUBLE_EQ(cam.centre.x, 30);
    EXPECT_DOUBLE_EQ(cam.centre.y, 40);
    EXPECT_DOUBLE_EQ(cam.centre.z, 2); // level with the eye
    ASSERT_EQ(walkPlaceCamera(f, 0, WalkGaze::Travel, -10, cam), WalkPlace::Placed);
    // Elevation -10 lowers the target by 50 * tan(10 degrees) over that distance.
    EXPECT_DOUBLE_EQ(cam.centre.z, 2 - 50 * std::tan(10 * kDegree));
    // The last frame keeps looking along the last segment.
    ASSERT_EQ(walkPlaceCamera(f, 2, WalkGaze::Travel, 0, cam), WalkPlace::Placed);
    EXPECT_DOUBLE_EQ(cam.eye.x, 60);
    // The last frame has no next one, so the segment (30,40) to (60,40) is carried one step on,
    // from x = 60 to x = 90.
    EXPECT_DOUBLE_EQ(cam.centre.x, 90);
    EXPECT_DOUBLE_EQ(cam.centre.y, 40);
}

TEST(WalkCameraPlacement, OtherGazeModes) {
    const std::vector<D3Vector> f = {{0, 0, 2}, {10, 0, 2}};
    WalkCamera cam{{5, 5, 5}, {100, 0, 30}, {0, 0, 1}};
    // ObjectCentre moves only the eye, to frame 1 at (10,0,2). The target (100,0,30) stays as it
    // was, and the elevation of 30 is ignored.
    ASSERT_EQ(walkPlaceCamera(f, 1, WalkGaze::ObjectCentre, 30, cam), WalkPlace::Placed);
    EXPECT_DOUBLE_EQ(cam.eye.x, 10);
    EXPECT_DOUBLE_EQ(cam.centre.z, 30); // no tilt
    ASSERT_EQ(walkPlaceCamera(f, 1, WalkGaze::ObjectDirection, 45, cam), WalkPlace::Placed);
    EXPECT_DOUBLE_EQ(cam.centre.x, 100);
    // ObjectDirection keeps the target's x and y but sets its height from the eye: 2 + 90 * tan(45
    // degrees), where 90 is the horizontal distance from (10,0) to (100,0).
    EXPECT_NEAR(cam.centre.z, 2 + 90 * std::tan(45 * kDegree), 1e-9);
    const WalkCamera before = cam;
    // A bad gaze, an empty frame list and an index past the end each return their code and leave
    // the camera as it was.
    EXPECT_EQ(walkPlaceCamera(f, 0, WalkGaze::Unknown, 0, cam), WalkPlace::BadGaze);
    EXPECT_EQ(walkPlaceCamera({}, 0, WalkGaze::Travel, 0, cam), WalkPlace::NoPath);
    EXPECT_EQ(walkPlaceCamera(f, 2, WalkGaze::Travel, 0, cam), WalkPlace::NoPath);
    EXPECT_DOUBLE_EQ(cam.eye.x, before.eye.x);
    // Gaze modes map from their display text; any other text gives Unknown.
    EXPECT_EQ(walkGazeFromText("進行方向"), WalkGaze::Travel);
    EXPECT_EQ(walkGazeFromText("対象物の中心"), WalkGaze::ObjectCentre);
    EXPECT_EQ(walkGazeFromText("対象物方向"), WalkGaze::ObjectDirection);
    EXPECT_EQ(walkGazeFromText("上"), WalkGaze::Unknown);
}

TEST(WalkCameraPlacement, NoDirectionKeepsThePreviousTarget) {
    struct Case {
        const char* what;
        std::vector<D3Vector> frames;
        int frame;
    } cases[] = {{"one frame", {{3, 4, 2}}, 0},
                 {"last two points coincide", {{0, 0, 2}, {10, 0, 2}, {10, 0, 2}}, 2},
                 {"next point above the eye", {{0, 0, 2}, {0, 0, 9}, {10, 0, 2}}, 0}};
    // In each case the horizontal direction to the next point is zero. The target (50,60,7) is
    // therefore kept whole, while the eye still moves onto the frame and no value becomes NaN.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WalkCamera cam{{1, 1, 1}, {50, 60, 7}, {0, 0, 1}};
        ASSERT_EQ(walkPlaceCamera(c.frames, c.frame, WalkGaze::Travel, 20, cam), WalkPlace::Placed);
        EXPECT_TRUE(finite(cam));
        EXPECT_DOUBLE_EQ(cam.eye.x, c.frames[c.frame].x);
        EXPECT_DOUBLE_EQ(cam.centre.x, 50);
        EXPECT_DOUBLE_EQ(cam.centre.y, 60);
        EXPECT_DOUBLE_EQ(cam.centre.z, 7);
    }
}

TEST(WalkCameraPlacement, ElevationBeyondEightyNineDegreesIsClamped) {
    const std::vector<D3Vector> f = {{0, 0, 0}, {10, 0, 0}};
    // Elevations of 90, -90 and 120 degrees are clamped to plus or minus 89, giving a target
    // height of plus or minus 10 * tan(89 degrees) at distance 10.
    for (int a : {90, -90, 120}) {
        WalkCamera cam;
        ASSERT_EQ(walkPlaceCamera(f, 0, WalkGaze::Travel, a, cam), WalkPlace::Placed);
        EXPECT_TRUE(finite(cam));
        EXPECT_NEAR(cam.centre.z, (a < 0 ? -10 : 10) * std::tan(89 * kDegree), 1e-9) << a;
    }
}

TEST(WalkRemote, ZoomAndTurnThenEyeOnTheGroundAndPathFollows) {
    WalkPath path = fivePoints();
    WalkRemoteSettings s;
    // The ground height is a tenth of x. With the default settings the expected eye height is that
    // ground plus 1.5.
    s.ground = [](double x, double) { return x * 0.1; };
    WalkCamera cam{{0, -90, 1.5}, {0, 0, 1.5}, {0, 0, 1}};
    // Up moves the eye a tenth of the 90 units toward the target, to y = -81. Down then moves it
    // back out by a ninth of the new 81, to -90.
    walkRemote(WalkArrow::Up, s, cam, path);
    EXPECT_NEAR(cam.eye.y, -81, 1e-9); // 10/9 closer
    walkRemote(WalkArrow::Down, s, cam, path);
    EXPECT_NEAR(cam.eye.y, -90, 1e-9);
    walkRemote(WalkArrow::Right, s, cam, path);
    // The target swings by 15 degrees about the eye, at the same distance.
    const D3Vector v = d3Sub(cam.centre, cam.eye);
    EXPECT_NEAR(std::hypot(v.x, v.y), 90, 1e-9);
    EXPECT_NEAR(std::fabs(std::atan2(v.x, v.y)) * 180 / M_PI, 15, 1e-9);
    EXPECT_DOUBLE_EQ(cam.eye.z, 0 * 0.1 + 1.5);
    // Each move also puts the path's last control on the new eye.
    EXPECT_DOUBLE_EQ(path.controls.back().x, cam.eye.x);
    EXPECT_DOUBLE_EQ(path.controls.back().y, cam.eye.y);
    EXPECT_DOUBLE_EQ(path.controls.back().z, cam.eye.z);

    // Without a ground the eye stands at the eye height above 0; the target is tilted.
    WalkRemoteSettings flat;
    flat.elevation = 10;
    flat.eyeHeight = 2;
    WalkPath empty;
    WalkCamera c2{{100, 0, 50}, {100, 90, 50}, {0, 0, 1}};
    // The target (100,90) is 90 units away. Up brings the eye to y = 9, so the tilt uses the
    // remaining 81, and the empty path gains no control.
    walkRemote(WalkArrow::Up, flat, c2, empty);
    EXPECT_DOUBLE_EQ(c2.eye.z, 2);
    EXPECT_NEAR(c2.centre.z, 2 + 81 * std::tan(10 * kDegree), 1e-9);
    EXPECT_TRUE(empty.controls.empty());
}
