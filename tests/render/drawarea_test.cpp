/*
 * Tests for the table of draw areas and the state each one holds: flags, colour slots, grid
 * spacing, view values and size. Calls act on the current draw area; `open()` creates one on the
 * fixture's offscreen surface, while `g3CreateDrawarea` creates one without a surface. With no
 * current draw area, setters do nothing and getters return 0. The tests also cover the one-time
 * probe of buffer depths and its log file, redraws that clear and call an installed scene drawer,
 * `g3Reset`, the GL state of a new context, settings from the environment file, and a zero-sized
 * surface.
 */
#include "render/drawarea.h"
#include "render/scene_draw.h"

#include "render/binding.h"
#include "render/context_osmesa.h"
#include "render/sample_area.h"
#include "render/view.h"
#include "render_support.h"

#include <GL/gl.h>

#include <cmath>
#include <fstream>
#include <unistd.h>

using render_test::near;
using render_test::RenderTest;

namespace {

using DrawareaTest = RenderTest;

TEST_F(DrawareaTest, NewDrawareaHasTheStartValues) {
    ASSERT_EQ(open(), 0);
    const G3Drawarea* a = g3CurrentDrawareaRecord();
    ASSERT_NE(a, nullptr);
    // Only flags 0, 4, 5 and 6 are on when a draw area is new.
    for (int n = 0; n < G3_FLAG_COUNT; ++n)
        EXPECT_EQ(g3GetFlag(n), (n == 0 || n == 4 || n == 5 || n == 6) ? 1 : 0) << "flag " << n;
    // One entry per colour slot; slot 0 is the dark blue background, 0.3 of full blue, that later
    // tests read back as 77.
    const G3Rgba expected[G3_COLOR_COUNT] = {{0, 0, 0.3f, 1}, {1, 1, 1, 1},   {1, 1, 1, 1}, {1, 1, 0, 1},
                                             {1, 1, 0.5f, 1}, {1, 0, 0, 1},   {1, 0, 0, 1}, {0, 0, 1, 1},
                                             {0, 1, 0, 1},    {1, 1, 0.3f, 1}};
    for (int slot = 0; slot < G3_COLOR_COUNT; ++slot) {
        G3Rgba c{};
        ASSERT_EQ(g3GetColor(slot, c), 1);
        EXPECT_EQ(c, expected[slot]) << "slot " << slot;
    }
    EXPECT_EQ(a->viewMode, G3_VIEW_PERSPECTIVE);
    EXPECT_NEAR(a->pers.angle, 64.0108, 1e-4);
    EXPECT_DOUBLE_EQ(a->pers.eye.x, 1);
    EXPECT_DOUBLE_EQ(a->pers.eye.y, -1);
    EXPECT_DOUBLE_EQ(a->pers.farDist, 1000);
    EXPECT_DOUBLE_EQ(a->gridSpacing, 1.0);
    // -9999 is the start value of the scene time.
    EXPECT_FLOAT_EQ(a->sceneTime, -9999.0f);
    EXPECT_FALSE(a->rubberBand);
    EXPECT_FALSE(a->sceneBox.valid);
    EXPECT_DOUBLE_EQ(a->sceneBox.max.z, 1);
    EXPECT_EQ(a->width, 64);
    EXPECT_EQ(a->height, 64);
    // The first draw area probed the offscreen buffers: 16 accumulation bits in each of 4 channels.
    EXPECT_EQ(a->accumBits, 64);
    EXPECT_EQ(a->aaPasses, 4);
}

// Creating 233 draw areas gets indexes 0..232 and shows no message; the 234th returns -1, shows
// exactly one box, and the count stays at 233.
TEST_F(DrawareaTest, TableHoldsAtMost233Drawareas) {
    for (int i = 0; i < 233; ++i)
        ASSERT_EQ(g3CreateDrawarea(), i);
    EXPECT_TRUE(state.ui.boxes.empty());
    EXPECT_EQ(g3CreateDrawarea(), -1);
    ASSERT_EQ(state.ui.boxes.size(), 1u);
    EXPECT_EQ(state.ui.boxes[0].text, "maxDraw<=drawCount");
    EXPECT_EQ(state.ui.boxes[0].caption, "G3drl.c:g3CreateDrawarea()");
    EXPECT_EQ(g3GetDrawareaCount(), 233);
}

TEST_F(DrawareaTest, ColoursAreClampedAndBadSlotsIgnored) {
    ASSERT_EQ(g3CreateDrawarea(), 0);
    // Each component is clamped into [0, 1]: 1.5 becomes 1, -0.2 becomes 0, 2.0 becomes 1, and 0.5
    // is kept.
    g3SetColor(3, 1.5f, -0.2f, 0.5f, 2.0f);
    G3Rgba c{};
    ASSERT_EQ(g3GetColor(3, c), 1);
    EXPECT_EQ(c, (G3Rgba{1, 0, 0.5f, 1}));
    // Slots 10 and -1 lie outside 0..9: setting them does nothing and getting them returns 0.
    g3SetColor(10, 0, 0, 0, 0);
    g3SetColor(-1, 0, 0, 0, 0);
    EXPECT_EQ(g3GetColor(10, c), 0);
    EXPECT_EQ(g3GetColor(-1, c), 0);
}

TEST_F(DrawareaTest, FlagsOutsideTheRangeAreIgnored) {
    ASSERT_EQ(g3CreateDrawarea(), 0);
    // Flags 0..17 are valid; 18, -1 and 100 cannot be set, read back as 0, and clearing them does
    // nothing.
    for (int n : {18, -1, 100}) {
        g3SetFlag(n);
        EXPECT_EQ(g3GetFlag(n), 0) << n;
        g3ClearFlag(n);
    }
    g3SetFlag(17);
    EXPECT_EQ(g3GetFlag(17), 1);
    g3ClearFlag(0);
    EXPECT_EQ(g3GetFlag(0), 0);
}

TEST_F(DrawareaTest, GridSpacingBelowTheLimitIsIgnored) {
    ASSERT_EQ(g3CreateDrawarea(), 0);
    g3SetGridSpace(0.5);
    // 0.00005 is below the limit and leaves the spacing at 0.5; 0.0001 itself is accepted.
    g3SetGridSpace(0.00005);
    EXPECT_DOUBLE_EQ(g3GetGridSpace(), 0.5);
    g3SetGridSpace(0.0001);
    EXPECT_DOUBLE_EQ(g3GetGridSpace(), 0.0001);
}

TEST_F(DrawareaTest, WithoutACurrentDrawareaCallsDoNothing) {
    EXPECT_EQ(g3GetCurrentDrawarea(), -1);
    g3SetFlag(2);
    EXPECT_EQ(g3GetFlag(0), 0);
    EXPECT_EQ(g3GetGridSpace(), 0);
    int w = 7, h = 7;
    EXPECT_EQ(g3GetWindowSize(w, h), 0);
    EXPECT_EQ(g3SelectDrawarea(0), 0);
    g3Clear();
    g3Draw();
    EXPECT_EQ(g3ApplyEnvironment(), 0);
}

// Removing index 0 moves the others down, so the current index 1 now names the former third area
// and stays 1. Removing index 1 leaves a single area, so current is clamped to 0. Index 5 does not
// exist and returns 0. Removing the last area leaves current at -1.
TEST_F(DrawareaTest, RemovalClampsTheCurrentIndexOnlyBeyondTheTable) {
    for (int i = 0; i < 3; ++i)
        g3CreateDrawarea();
    ASSERT_EQ(g3SelectDrawarea(1), 1);
    ASSERT_EQ(g3RemoveDrawarea(0), 1);
    EXPECT_EQ(g3GetCurrentDrawarea(), 1); // now the former third one
    ASSERT_EQ(g3RemoveDrawarea(1), 1);
    EXPECT_EQ(g3GetCurrentDrawarea(), 0);
    EXPECT_EQ(g3RemoveDrawarea(5), 0);
    ASSERT_EQ(g3RemoveDrawarea(0), 1);
    EXPECT_EQ(g3GetCurrentDrawarea(), -1);
}

// The first draw area writes the buffer probe to temp/@GlogL.txt. After the log is deleted, a
// second window gets -1 for the accumulation bits and the pass count and writes no new log, so the
// probe runs only once.
TEST_F(DrawareaTest, BuffersAreProbedOnceAndLogged) {
    ASSERT_EQ(open(), 0);
    std::string log = testing_support::readWhole(dir.file("temp/@GlogL.txt"));
    EXPECT_EQ(log.rfind("GL initialize log\n", 0), 0u) << log;
    for (const char* line : {"GL_RED_BITS = 8\n", "GL_DEPTH_BITS = 24\n", "GL_STENCIL_BITS = 8\n",
                             "GL_ACCUM_RED_BITS = 16\n", "GL_ACCUM_ALPHA_BITS = 16\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    ASSERT_EQ(::unlink(dir.file("temp/@GlogL.txt").c_str()), 0);

    OsmesaSurface second(32, 32);
    ASSERT_EQ(wg3CreateWindowDrawing(second), 1);
    EXPECT_EQ(g3CurrentDrawareaRecord()->accumBits, -1);
    EXPECT_EQ(g3CurrentDrawareaRecord()->aaPasses, -1);
    EXPECT_FALSE(std::ifstream(dir.file("temp/@GlogL.txt")).good());
    wg3RemoveDrawarea(&second);
}

TEST_F(DrawareaTest, RedrawClearsWithColourSlotZero) {
    ASSERT_EQ(open(), 0);
    g3SetColor(G3_COLOR_BACKGROUND, 1, 0.5f, 0, 1);
    ASSERT_EQ(wg3Redraw(surface.get()), 1);
    // The background is (1, 0.5, 0), and 0.5 of 255 rounds to 128 in the pixel read back.
    EXPECT_TRUE(near(pixel(0, 0), 255, 128, 0));
    EXPECT_TRUE(near(pixel(63, 63), 255, 128, 0));
}

TEST_F(DrawareaTest, ClearSwitchesTheRubberBandOff) {
    ASSERT_EQ(open(), 0);
    g3CurrentDrawareaRecord()->rubberBand = true;
    g3Clear();
    EXPECT_FALSE(g3CurrentDrawareaRecord()->rubberBand);
}

TEST_F(DrawareaTest, SceneDrawerRunsBetweenClearAndSwap) {
    ASSERT_EQ(open(), 0);
    int calls = 0;
    // With identity matrices, `glRectf(0, 0, 1, 1)` fills the upper right quarter of clip space.
    // Pixel (48, 48) is green, and pixel (16, 16) keeps the start background of 0.3 x 255, which
    // is read as 77.
    g3SetSceneDrawer([&] {
        ++calls;
        glDisable(GL_LIGHTING);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor3f(0, 1, 0);
        glRectf(0, 0, 1, 1); // the upper right quarter
    });
    ASSERT_EQ(wg3Redraw(surface.get()), 1);
    g3SetSceneDrawer(nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(near(pixel(48, 48), 0, 255, 0));
    EXPECT_TRUE(near(pixel(16, 16), 0, 0, 77));
}

TEST_F(DrawareaTest, ResetForgetsTheSceneDrawerAndTheCachingSwitch) {
    int calls = 0;
    g3SetSceneDrawer([&] { ++calls; });
    g3SetDrawCaching(false);
    // The drawer and the caching switch are set before the reset, and the reset puts caching back
    // on and leaves no draw area current.
    g3Reset();
    EXPECT_TRUE(g3GetDrawCaching());
    EXPECT_EQ(g3GetCurrentDrawarea(), -1);
    ASSERT_EQ(open(), 0);
    ASSERT_EQ(wg3Redraw(surface.get()), 1);
    EXPECT_EQ(calls, 0); // a drawer left by an earlier user would have run here
}

TEST_F(DrawareaTest, StartStateOfTheContext) {
    ASSERT_EQ(open(), 0);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_NORMALIZE));
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    GLint v = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &v);
    EXPECT_EQ(v, GL_LEQUAL);
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &v);
    EXPECT_EQ(v, GL_NOTEQUAL);
    glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &v);
    EXPECT_EQ(v, GL_TRUE);
    glGetIntegerv(GL_SHADE_MODEL, &v);
    EXPECT_EQ(v, GL_SMOOTH);
    GLfloat ambient[4] = {};
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient);
    EXPECT_FLOAT_EQ(ambient[0], 0.5f);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 64);
    // `g3SetWindowSize` changes the viewport of the current context straight away.
    g3SetWindowSize(20, 10);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 20);
    EXPECT_EQ(viewport[3], 10);
}

TEST_F(DrawareaTest, EnvironmentGivesClearGridAndHighlightColours) {
    // The settings file gives the clear, grid and highlight colours and the grid size; colours
    // given with three values get alpha 1.
    state.setOrvenEnv(dir.write("odbms.set", "HOME_PATH=" + dir.path() +
                                                 "\nTEMP_PATH=temp\nCLEAR_COLOR=0.2 0.4 0.6\nGRID_SIZE=2.5\n"
                                                 "GRID_COLOR=0 1 0 1\nEMPHASIS_INDICATION_COLOR=0 0 1 1\n"));
    ASSERT_EQ(g3CreateDrawarea(), 0);
    ASSERT_EQ(g3ApplyEnvironment(), 1);
    G3Rgba c{};
    g3GetColor(G3_COLOR_BACKGROUND, c);
    EXPECT_EQ(c, (G3Rgba{0.2f, 0.4f, 0.6f, 1}));
    g3GetColor(G3_COLOR_GRID, c);
    EXPECT_EQ(c, (G3Rgba{0, 1, 0, 1}));
    g3GetColor(G3_COLOR_HIGHLIGHT, c);
    EXPECT_EQ(c, (G3Rgba{0, 0, 1, 1}));
    EXPECT_DOUBLE_EQ(g3GetGridSpace(), 2.5);
}

TEST_F(DrawareaTest, ZeroSizedSurfaceDrawsAndGrows) {
    // A surface of 0x0 must draw, and must give finite projection values in both view modes. After
    // it grows to 16x8, the corner pixel (15, 7) shows the new background and no message box has
    // appeared.
    ASSERT_EQ(open(0, 0), 0);
    EXPECT_EQ(wg3Redraw(surface.get()), 1);
    g3SetViewMode(G3_VIEW_PLAN);
    g3SetViewMode(G3_VIEW_PERSPECTIVE);
    for (double v : g3CurrentDrawareaRecord()->projection)
        EXPECT_TRUE(std::isfinite(v));
    surface->resize(16, 8);
    wg3AssignDrawarea(surface.get());
    g3SetWindowSize(16, 8);
    g3SetColor(G3_COLOR_BACKGROUND, 0, 1, 0, 1);
    ASSERT_EQ(wg3Redraw(surface.get()), 1);
    EXPECT_TRUE(near(pixel(15, 7), 0, 255, 0));
    EXPECT_TRUE(state.ui.boxes.empty()) << boxTexts();
}

} // namespace
