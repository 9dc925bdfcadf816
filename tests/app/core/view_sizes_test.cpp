/*
 * Tests the helpers that keep one drawing size per view mode and correct the perspective camera
 * when the window changed shape while another view was shown, along with the checks on grid
 * spacing. The pure functions are checked against tables of numbers. The switch and grid tests run
 * on the MainCommandTest fixture, and its boxCount and shown calls tell which messages appeared.
 */
#include "app/core/view_sizes.h"

#include "main_commands_fixture.h"
#include "render/view.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace {

using ViewSwitchSizes = MainCommandTest;
using Grid = MainCommandTest;

// Takes tan of half the angle: degrees × π / 360 is half the angle in radians, so 60 gives tan 30°
// ≈ 0.577.
double tanHalf(double degrees) {
    return std::tan(degrees * std::numbers::pi / 360.0);
}

TEST(ViewZoom, FactorComparesTheHeightToWidthRatios) {
    struct Case {
        DrawSize stored, current;
        double factor;
    };
    // The factor is the current height/width divided by the stored height/width: 100x100 to
    // 100x200 gives 2 ÷ 1 = 2, and a zero in either size gives 1, which means no correction.
    const Case cases[] = {
        {{100, 100}, {100, 200}, 2.0}, // twice as tall
        {{100, 100}, {200, 100}, 0.5}, // twice as wide
        {{300, 200}, {600, 400}, 1.0}, // the same shape, larger
        {{0, 0}, {600, 400}, 1.0},     // nothing stored
        {{300, 200}, {0, 400}, 1.0},   // no window yet
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(perspectiveZoomFactor(c.stored, c.current), c.factor)
            << c.stored.width << "x" << c.stored.height << " -> " << c.current.width << "x"
            << c.current.height;
}

TEST(ViewZoom, AngleWidensAsTheZoomIsDivided) {
    // tan 30 deg x 3 = tan 60 deg: a 60 degree view becomes a 120 degree one.
    EXPECT_NEAR(correctedViewAngle(60, 3), 120, 1e-9);
    EXPECT_NEAR(correctedViewAngle(120, 1.0 / 3), 60, 1e-9);
    EXPECT_NEAR(correctedViewAngle(90, 1), 90, 1e-9);
    // Kept inside the projection's range however large the factor.
    EXPECT_DOUBLE_EQ(correctedViewAngle(170, 1e12), 179.99);
    EXPECT_DOUBLE_EQ(correctedViewAngle(10, 1e-12), 0.01);
    // Zero, negative, infinite and NaN factors leave the angle as given, and so do the end angles
    // 0 and 180 below.
    for (double bad : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan("")})
        EXPECT_EQ(correctedViewAngle(45, bad), 45) << bad;
    EXPECT_EQ(correctedViewAngle(180, 2), 180);
    EXPECT_EQ(correctedViewAngle(0, 2), 0);
}

TEST(ViewZoom, SizesAreKeptPerViewMode) {
    ViewSizes sizes;
    const int modes[] = {G3_VIEW_PERSPECTIVE, G3_VIEW_SOUTH, G3_VIEW_PLAN,
                         G3_VIEW_EAST,        G3_VIEW_NORTH, G3_VIEW_WEST};
    for (int i = 0; i < 6; ++i)
        sizes.set(modes[i], {100 + i, 50 + i});
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(sizes.get(modes[i]), (DrawSize{100 + i, 50 + i})) << modes[i];
    // Setting mode 3 stores nothing, so reading it back gives the default, empty size.
    sizes.set(3, {1, 1});
    EXPECT_EQ(sizes.get(3), DrawSize{});
}

TEST_F(ViewSwitchSizes, BackInPerspectiveInATallerWindowTheHorizontalExtentStays) {
    G3Camera camera = g3DefaultCamera();
    camera.angle = 60;
    camera.aspect = 1;
    g3SetCameraPers(&camera);
    ViewSizes sizes;
    // The first switch away from perspective only records its 100x100 size and corrects nothing.
    ASSERT_EQ(switchViewSize(sizes, G3_VIEW_PERSPECTIVE, G3_VIEW_PLAN, {100, 100}),
              ZoomCorrection::Unchanged);
    EXPECT_EQ(sizes.get(G3_VIEW_PERSPECTIVE), (DrawSize{100, 100}));

    // The plan view was made twice as tall; the window then comes back to perspective.
    EXPECT_EQ(switchViewSize(sizes, G3_VIEW_PLAN, G3_VIEW_PERSPECTIVE, {100, 200}),
              ZoomCorrection::Corrected);
    EXPECT_EQ(sizes.get(G3_VIEW_PLAN), (DrawSize{100, 200}));
    EXPECT_EQ(sizes.get(G3_VIEW_PERSPECTIVE), (DrawSize{100, 200}));
    G3Camera after;
    ASSERT_EQ(g3GetCameraPers(after), 1);
    // From 100x100 to 100x200 the factor is 2, so the aspect halves from 1 to 0.5 and tan(angle /
    // 2) doubles from tan 30° ≈ 0.577 to 1.155, about a 98° view, while tan × aspect stays 0.577.
    EXPECT_DOUBLE_EQ(after.aspect, 0.5);
    // Width seen at unit distance: 2 tan(angle / 2) x aspect.
    EXPECT_NEAR(tanHalf(after.angle) * after.aspect, tanHalf(60) * 1.0, 1e-12);
    EXPECT_NEAR(tanHalf(after.angle), 2 * tanHalf(60), 1e-12);
    EXPECT_EQ(after.eye.x, camera.eye.x);
    // A corrected switch shows no message box.
    EXPECT_EQ(boxCount(), 0);
}

TEST_F(ViewSwitchSizes, NoStoredPerspectiveSizeTakesTheCurrentOneAndSaysSo) {
    G3Camera camera = g3DefaultCamera();
    camera.angle = 50;
    g3SetCameraPers(&camera);
    ViewSizes sizes;
    EXPECT_EQ(switchViewSize(sizes, G3_VIEW_SOUTH, G3_VIEW_PERSPECTIVE, {320, 240}),
              ZoomCorrection::StoredSizeMissing);
    // The missing size is reported by a message, checked by its number; the current size is stored
    // and the camera is left as it was.
    EXPECT_TRUE(shown(3369));
    EXPECT_EQ(sizes.get(G3_VIEW_PERSPECTIVE), (DrawSize{320, 240}));
    G3Camera after;
    ASSERT_EQ(g3GetCameraPers(after), 1);
    EXPECT_EQ(after.angle, 50);
    EXPECT_EQ(after.aspect, camera.aspect);

    // Same size again: nothing to correct.
    clean.ui.clear();
    EXPECT_EQ(switchViewSize(sizes, G3_VIEW_SOUTH, G3_VIEW_PERSPECTIVE, {320, 240}),
              ZoomCorrection::Unchanged);
    EXPECT_EQ(boxCount(), 0);
}

TEST_F(Grid, OnKeepsTheSpacingInForceForAnUnusableOneAndOffClearsTheFlag) {
    for (double refused : {0.00009, 0.0, -1.0, std::nan("")})
        EXPECT_FALSE(gridSpacingAccepted(refused)) << refused;
    EXPECT_TRUE(gridSpacingAccepted(0.0001));

    g3SetGridSpace(3);
    // A refused spacing still turns the grid on, but the call returns false and the spacing of 3
    // stays in force.
    EXPECT_FALSE(applyGridOn(0.00005));
    EXPECT_EQ(g3GetFlag(G3_FLAG_GRID), 1); // on, at the spacing in force
    EXPECT_EQ(g3GetGridSpace(), 3);
    applyGridOff();

    EXPECT_TRUE(applyGridOn(2.5));
    EXPECT_EQ(g3GetFlag(G3_FLAG_GRID), 1);
    EXPECT_EQ(g3GetGridSpace(), 2.5);
    // Turning the grid off clears only the flag; the spacing of 2.5 is kept.
    applyGridOff();
    EXPECT_EQ(g3GetFlag(G3_FLAG_GRID), 0);
    EXPECT_EQ(g3GetGridSpace(), 2.5);
}

} // namespace
