/*
 * Checks the renderer's overlays in two ways. Pure functions get plain values or a hand-filled
 * G3Drawarea: the scale bar length, the grid density cutoff and the bitmap font table. The
 * OverlayTest cases open a 64×64 surface, set a view and the overlay flags, call wg3Redraw, and
 * then count or probe pixels by colour. In these tests, (0, 0, 77) is the colour of pixels where
 * nothing was drawn.
 */
#include "render/overlays.h"

#include "render/view.h"
#include "render_support.h"

#include "font8x13.h"

#include <GL/gl.h>

using render_test::near;
using render_test::RenderTest;

namespace {

// The table pins the cutoffs: 10 still gives 1 while 11 already gives 5, and 1.5 is too narrow for
// any bar. Zero, negative and huge (1e30) widths all give 0. ScaleBarAndItsLabel shows that a
// 1.5-wide box draws no bar at all.
TEST(ScaleBar, LengthRunsThroughOneFiveTen) {
    struct Case {
        double width;
        int length;
    } cases[] = {{12, 5},    {30, 5},      {60, 10}, {2, 1}, {1.5, 0}, {10, 1},  {11, 5},
                 {500, 100}, {5000, 1000}, {50, 10}, {0, 0}, {-4, 0},  {1e30, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(g3ScaleBarLength(c.width), c.length) << c.width;
}

// Pixels per cell are the spacing times pixels over extent. For example, 1000 px over 50 units is
// 20 px per unit, so spacing 0.2 gives 4 px (too dense) and 0.25 gives exactly 5, which still
// passes.
TEST(Grid, SkippedBelowFivePixelsPerCell) {
    G3Drawarea a;
    a.viewMode = G3_VIEW_PLAN;
    a.width = 1000;
    a.height = 1000;
    a.ortho = {0, 50, 0, 50, 1, -1};
    a.gridSpacing = 1;
    EXPECT_FALSE(g3GridTooDense(a)); // 20 pixels per cell
    a.gridSpacing = 0.2;
    EXPECT_TRUE(g3GridTooDense(a)); // 4 pixels per cell
    a.gridSpacing = 0.25;
    EXPECT_FALSE(g3GridTooDense(a));
    // With the height cut to 200 px, spacing 0.25 gives 200 / 50 × 0.25 = 1 px, so the height
    // alone can make the grid too dense.
    a.height = 200;
    EXPECT_TRUE(g3GridTooDense(a));
}

// A glyph is 13 one-byte rows. Every code from 33 to 126 must have at least one lit row, and rows
// 9 to 12 must stay empty. Row 0 is where descenders go, as the 'g' and 'G' checks below show.
TEST(Font, EveryPrintableCharacterHasPixelsInItsCell) {
    for (int c = 33; c <= 126; ++c) {
        const std::uint8_t* rows = g3FontGlyph(static_cast<unsigned char>(c));
        ASSERT_NE(rows, nullptr) << c;
        int lit = 0;
        for (int r = 0; r < 13; ++r)
            lit += rows[r] != 0;
        EXPECT_GT(lit, 0) << static_cast<char>(c);
        for (int r = 9; r < 13; ++r)
            EXPECT_EQ(rows[r], 0) << static_cast<char>(c);
        for (int r = 0; r < 13; ++r)
            EXPECT_EQ(rows[r] & 0x83, 0) << static_cast<char>(c); // a column free each side
    }
    // Space has a glyph, blank in its rows, whereas 31 and 127 have none and give nullptr.
    EXPECT_EQ(g3FontGlyph(' ')[2], 0);
    EXPECT_EQ(g3FontGlyph(127), nullptr);
    EXPECT_EQ(g3FontGlyph(31), nullptr);
    // Descenders reach below the baseline; capitals do not.
    EXPECT_NE(g3FontGlyph('g')[0], 0);
    EXPECT_EQ(g3FontGlyph('G')[0], 0);
    EXPECT_EQ(g3FontGlyph('G')[1], 0);
}

// countColour counts pixels within 4 of the colour in the half-open rectangle [x0, x1) × [y0, y1),
// with rows counted as pixel() counts them.
struct OverlayTest : RenderTest {
    G3Drawarea& area() { return *g3CurrentDrawareaRecord(); }
    int countColour(int r, int g, int b, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += near(pixel(x, y), r, g, b, 4);
        return n;
    }
};

// 8 units over 64 px is 8 px per unit. The line x = 0 lands at (0 + 4.0625) × 8 = 32.5, the middle
// of column 32, and y = -1 lands at 24.5, in row 24.
TEST_F(OverlayTest, GridLinesFallOnMultiplesOfTheSpacing) {
    ASSERT_EQ(open(64, 64), 0);
    // 8 pixels per unit, shifted half a pixel so that every line lies inside one column or row.
    g3SetOrthoView(G3_VIEW_PLAN, G3OrthoBox{-4.0625, 3.9375, -4.0625, 3.9375, 1, -1});
    g3SetFlag(G3_FLAG_GRID);
    g3SetColor(G3_COLOR_GRID, 1, 1, 0, 1);
    ASSERT_EQ(wg3Redraw(surface.get()), 1);
    EXPECT_TRUE(near(pixel(32, 5), 255, 255, 0));  // x = 0
    EXPECT_TRUE(near(pixel(40, 13), 255, 255, 0)); // x = 1
    EXPECT_TRUE(near(pixel(5, 24), 255, 255, 0));  // y = -1
    EXPECT_TRUE(near(pixel(36, 28), 0, 0, 77));    // inside a cell
    g3SetGridSpace(0.5);                           // 4 pixels per cell: too dense, not drawn
    ASSERT_EQ(wg3Redraw(surface.get()), 1);
    EXPECT_TRUE(near(pixel(32, 5), 0, 0, 77));
    // Perspective views have no grid.
    g3SetGridSpace(1);
    // The grid spacing is restored to 1 first, so the empty count can only come from the view
    // mode.
    g3SetViewMode(G3_VIEW_PERSPECTIVE);
    ASSERT_EQ(wg3Redraw(surface.get()), 1);
    EXPECT_EQ(countColour(255, 255, 0, 0, 0, 64, 64), 0);
}

// Each ortho view looks along one axis and leaves that axis out: plan hides z, south hides y, and
// east hides x. Red, blue and green are the x, y and z axes, and more than 100 pixels of a colour
// counts as shown.
TEST_F(OverlayTest, AxesLeaveOutTheOneAtTheViewer) {
    ASSERT_EQ(open(64, 64), 0);
    g3SetFlag(G3_FLAG_AXES);
    G3OrthoBox box{-4.0625, 3.9375, -4.0625, 3.9375, 10, -10};
    struct Case {
        int code;
        bool xShown, yShown, zShown;
    } cases[] = {{G3_VIEW_PLAN, true, true, false},
                 {G3_VIEW_SOUTH, true, false, true},
                 {G3_VIEW_EAST, false, true, true}};
    for (const Case& c : cases) {
        g3SetOrthoView(c.code, box);
        ASSERT_EQ(wg3Redraw(surface.get()), 1);
        int red = countColour(255, 0, 0, 0, 0, 64, 64), blue = countColour(0, 0, 255, 0, 0, 64, 64);
        int green = countColour(0, 255, 0, 0, 0, 64, 64);
        EXPECT_EQ(red > 100, c.xShown) << c.code;
        EXPECT_EQ(blue > 100, c.yShown) << c.code;
        EXPECT_EQ(green > 100, c.zShown) << c.code;
    }
    // In the plan, x runs across and y up the screen.
    g3SetOrthoView(G3_VIEW_PLAN, box);
    ASSERT_EQ(wg3Redraw(surface.get()), 1);
    // Row 32 holds y = 0 and column 32 holds x = 0 (both at 32.5 px), so pixel (5, 32) lies on the
    // x axis and pixel (32, 5) on the y axis.
    EXPECT_TRUE(near(pixel(5, 32), 255, 0, 0));
    EXPECT_TRUE(near(pixel(32, 5), 0, 0, 255));
}

// With a box 12 wide, the scale bar length is 5 units. It should span from 0.075 × 64 = 4.8 px to
// 4.8 + 5/12 × 64 ≈ 31.5 px, at a height of about 4.8 px.
TEST_F(OverlayTest, ScaleBarAndItsLabel) {
    ASSERT_EQ(open(64, 64), 0);
    g3SetOrthoView(G3_VIEW_PLAN, G3OrthoBox{0, 12, 0, 12, 1, -1});
    g3SetFlag(G3_FLAG_SCALE_BAR);
    g3SetColor(G3_COLOR_SCALE_BAR, 1, 1, 0, 1);
    ASSERT_EQ(wg3Redraw(surface.get()), 1);
    // A bar of 5 units from 0.075 to 0.075 + 5/12 of the width, at 0.075 of the height.
    int onBar = countColour(255, 255, 0, 10, 3, 28, 6);
    EXPECT_GE(onBar, 18);
    // The label "5" right of the bar's end.
    int label = countColour(255, 255, 0, 33, 3, 45, 14);
    EXPECT_GT(label, 4);
    // Too narrow a box: no bar.
    g3SetOrthoView(G3_VIEW_PLAN, G3OrthoBox{0, 1.5, 0, 1.5, 1, -1});
    ASSERT_EQ(wg3Redraw(surface.get()), 1);
    EXPECT_EQ(countColour(255, 255, 0, 0, 0, 64, 64), 0);
}

// This test needs only a draw area, not a rendering context. With the eye 10 behind the centre
// along y, length is 10, forward is +y and side is +x. halfAngle is half of 60. Each edge runs 10
// long at ±30°, giving x = ±10 × sin 30° = ±5 and y = -10 + 10 × cos 30°.
TEST_F(OverlayTest, CameraMarkerDerivesItsEdges) {
    ASSERT_EQ(g3CreateDrawarea(), 0);
    G3Camera c = g3DefaultCamera();
    c.eye = {0, -10, 0};
    c.centre = {0, 0, 0};
    c.angle = 60;
    c.aspect = 1;
    ASSERT_EQ(g3SetCameraMarker(c), 1);
    const G3CameraMarker& m = area().marker;
    EXPECT_TRUE(m.set);
    EXPECT_DOUBLE_EQ(m.length, 10);
    EXPECT_NEAR(m.forward.y, 1, 1e-12);
    EXPECT_NEAR(m.side.x, 1, 1e-12);
    EXPECT_NEAR(m.halfAngle, 30, 1e-9);
    EXPECT_NEAR(m.leftEdge.x, -5, 1e-9);
    EXPECT_NEAR(m.leftEdge.y, -10 + 8.660254037844386, 1e-9);
    EXPECT_NEAR(m.rightEdge.x, 5, 1e-9);
    G3Camera flat = c;
    flat.centre = flat.eye;
    // An eye on its centre has no direction, and a camera straight above its centre has no
    // direction in the plan. Both are refused.
    EXPECT_EQ(g3SetCameraMarker(flat), 0);
    G3Camera down = c;
    down.eye = {0, 0, 10};
    EXPECT_EQ(g3SetCameraMarker(down), 0);
    EXPECT_DOUBLE_EQ(area().marker.camera.eye.y, -10); // the last good marker stays
}

// At 8 px per unit with the origin at pixel 32.5, world (0, 0) is pixel (32, 32) and world (0, -2)
// is pixel (32, 16). Both lie on the line from the eye at y = -3 to the centre at y = 3. Pixel
// (20, 32) is 1.5 units off that line.
TEST_F(OverlayTest, CameraMarkerIsDrawnInThePlan) {
    ASSERT_EQ(open(64, 64), 0);
    G3Camera c = g3DefaultCamera();
    c.eye = {0, -3, 0};
    c.centre = {0, 3, 0};
    c.angle = 30;
    ASSERT_EQ(g3SetCameraMarker(c), 1);
    g3SetOrthoView(G3_VIEW_PLAN, G3OrthoBox{-4.0625, 3.9375, -4.0625, 3.9375, 10, -10});
    ASSERT_EQ(wg3Redraw(surface.get()), 1);
    EXPECT_EQ(countColour(255, 255, 77, 0, 0, 64, 64), 0); // flag 7 off
    g3SetFlag(G3_FLAG_CAMERA_MARKER);
    ASSERT_EQ(wg3Redraw(surface.get()), 1);
    EXPECT_TRUE(near(pixel(32, 32), 255, 255, 77)); // on the line from eye to centre
    EXPECT_TRUE(near(pixel(32, 16), 255, 255, 77));
    EXPECT_TRUE(near(pixel(20, 32), 0, 0, 77));
}

TEST_F(OverlayTest, TextDrawsTheGlyphsBits) {
    ASSERT_EQ(open(64, 64), 0);
    // The projection is set up by hand for a 1:1 pixel mapping, so raster position (10, 20) is
    // pixel (10, 20). Lighting is off so that glColor3f decides the bitmap colour.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 64, 0, 64, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glColor3f(1, 1, 1);
    g3Clear();
    glRasterPos2i(10, 20);
    g3DrawText("H\x01H");
    glFinish();
    // 'H': both legs from the baseline (row 20) up seven rows, columns 11 and 15; the bar at row 23.
    for (int y = 20; y < 27; ++y) {
        EXPECT_TRUE(near(pixel(11, y), 255, 255, 255)) << y;
        EXPECT_TRUE(near(pixel(15, y), 255, 255, 255)) << y;
        // The middle column 13 is lit only on the crossbar row 23 and shows the background
        // everywhere else.
        EXPECT_TRUE(near(pixel(13, y), y == 23 ? 255 : 0, y == 23 ? 255 : 0, y == 23 ? 255 : 77)) << y;
    }
    // Row 27 is already above the top of the 'H'.
    EXPECT_TRUE(near(pixel(11, 27), 0, 0, 77));
    // The control character is skipped: the second 'H' follows after one advance of 10.
    EXPECT_TRUE(near(pixel(21, 20), 255, 255, 255));
}

} // namespace
