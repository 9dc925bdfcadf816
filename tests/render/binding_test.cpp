/*
 * Exercises the binding between OSMesa surfaces and draw areas through the RenderTest fixture,
 * which supplies open, surface, state, dir and boxTexts. A surface registered by wg3EntryDrawarea
 * or wg3CreateWindowDrawing becomes a pair with a draw area, and wg3AssignDrawarea makes a pair's
 * context current so later g3 calls draw there. Errors raise message boxes recorded in state.ui,
 * and boxTexts gives their texts in order, each followed by a bar. Removing an earlier pair shifts
 * later indices down, and destroying a surface removes its pair.
 */
#include "render/binding.h"

#include "render/context_osmesa.h"
#include "render/drawarea.h"
#include "render_support.h"

#include <GL/gl.h>

using render_test::near;
using render_test::RenderTest;

namespace {

using BindingTest = RenderTest;

TEST_F(BindingTest, RegisteringTwiceOrNullIsRefused) {
    ASSERT_EQ(open(), 0);
    // open already registered surface, so a second entry fails with 0, as does a null one; each
    // refusal adds a box and neither changes the counts.
    EXPECT_EQ(wg3EntryDrawarea(surface.get(), surface->createContext()), 0);
    EXPECT_EQ(wg3EntryDrawarea(nullptr, nullptr), 0);
    EXPECT_EQ(boxTexts(), "M1411|M1411|");
    EXPECT_EQ(wg3GetPairCount(), 1);
    EXPECT_EQ(g3GetDrawareaCount(), 1);
}

TEST_F(BindingTest, UnregisteredSurfaceIsNotAssigned) {
    OsmesaSurface stranger(8, 8);
    EXPECT_EQ(wg3AssignDrawarea(&stranger), 0);
    // Assigning a surface that was never registered returns 0 with one box.
    EXPECT_EQ(boxTexts(), "M1410|");
    state.ui.clear();
    EXPECT_EQ(wg3Redraw(&stranger), 0);
    // Redrawing it raises two boxes; the second carries the function name as its text.
    ASSERT_EQ(state.ui.boxes.size(), 2u);
    EXPECT_EQ(state.ui.boxes[1].text, "wg3Redraw");
    EXPECT_EQ(state.ui.boxes[1].caption, "アサイン");
}

TEST_F(BindingTest, NullAssignmentReleasesTheContext) {
    ASSERT_EQ(open(), 0);
    EXPECT_TRUE(wg3HasCurrentContext());
    // A null assignment returns 999 and leaves no context current; assigning the registered
    // surface again returns 1.
    EXPECT_EQ(wg3AssignDrawarea(nullptr), 999);
    EXPECT_FALSE(wg3HasCurrentContext());
    EXPECT_EQ(wg3AssignDrawarea(surface.get()), 1);
    EXPECT_TRUE(wg3HasCurrentContext());
}

TEST_F(BindingTest, RemovingAnEarlierWindowKeepsTheCurrentOne) {
    OsmesaSurface a(8, 8), b(8, 8), c(8, 8);
    ASSERT_EQ(wg3CreateWindowDrawing(a), 0);
    ASSERT_EQ(wg3CreateWindowDrawing(b), 1);
    ASSERT_EQ(wg3CreateWindowDrawing(c), 2);
    ASSERT_EQ(wg3AssignDrawarea(&b), 1);
    g3SetColor(G3_COLOR_BACKGROUND, 0, 1, 0, 1); // marks b's draw area
    // a had index 0, so removing it moves b from index 1 to 0 while b stays current.
    ASSERT_EQ(wg3RemoveDrawarea(&a), 1);
    EXPECT_EQ(wg3GetCurrentPair(), 0);
    EXPECT_EQ(wg3GetPairCount(), 2);
    EXPECT_EQ(g3GetDrawareaCount(), 2);
    // b is still the window whose context is current, and its draw area moved with it.
    ASSERT_EQ(wg3Redraw(&b), 1);
    auto p = b.pixel(4, 4);
    // The green background set on b survived the move: green at 255, blue at 0.
    EXPECT_EQ(p[1], 255);
    EXPECT_EQ(p[2], 0);
    ASSERT_EQ(wg3RemoveDrawarea(&b), 1);
    EXPECT_EQ(wg3GetCurrentPair(), -1);
    // A surface already removed returns 0 without any box, as the empty boxTexts confirms.
    EXPECT_EQ(wg3RemoveDrawarea(&b), 0);
    EXPECT_EQ(boxTexts(), "");
}

TEST_F(BindingTest, EachWindowDrawsIntoItsOwnSurface) {
    OsmesaSurface a(8, 8), b(8, 8);
    ASSERT_EQ(wg3CreateWindowDrawing(a), 0);
    // Creating a window makes its draw area current, so each background colour goes to the window
    // created just before it.
    g3SetColor(G3_COLOR_BACKGROUND, 1, 0, 0, 1);
    ASSERT_EQ(wg3CreateWindowDrawing(b), 1);
    g3SetColor(G3_COLOR_BACKGROUND, 0, 0, 1, 1);
    ASSERT_EQ(wg3Redraw(&a), 1);
    ASSERT_EQ(wg3Redraw(&b), 1);
    EXPECT_EQ(a.pixel(2, 2)[0], 255);
    EXPECT_EQ(b.pixel(2, 2)[2], 255);
    EXPECT_EQ(b.pixel(2, 2)[0], 0);
}

TEST_F(BindingTest, DestroyingASurfaceRemovesItsPair) {
    ASSERT_EQ(open(), 0);
    {
        OsmesaSurface temporary(8, 8);
        ASSERT_EQ(wg3CreateWindowDrawing(temporary), 1);
        EXPECT_EQ(wg3GetPairCount(), 2);
    }
    EXPECT_EQ(wg3GetPairCount(), 1);
    EXPECT_EQ(g3GetDrawareaCount(), 1);
    // The temporary window was current when it was destroyed, so no context is current now, yet
    // the fixture's surface still redraws.
    EXPECT_FALSE(wg3HasCurrentContext());
    EXPECT_EQ(wg3Redraw(surface.get()), 1);
}

TEST_F(BindingTest, PixelFormatReportsGoToTheTemporaryDirectory) {
    ASSERT_EQ(open(), 0);
    // The reports land under temp in dir: the use report starts with a heading, a line of 35
    // dashes and the format's fields, and ends with a line of 39 dashes.
    EXPECT_EQ(wg3GetChosenPixelFormat("osmesa"), 1);
    std::string use = testing_support::readWhole(dir.file("temp/pixeluse.txt"));
    std::string dashes35(35, '-'), dashes39(39, '-');
    EXPECT_EQ(use.rfind("Optimal PixelFormat[1]\n" + dashes35 + "\nnSize = 40\nnVersion = 1\n", 0), 0u)
        << use;
    for (const char* line : {"\nDRAW_TO_BITMAP\n", "\nSUPPORT_OPENGL\n", "\ncAccumBits = 64\n",
                             "\ncDepthBits = 24\n", "\ncStencilBits = 8\n", "\ndwDamageMask = 0\n"})
        EXPECT_NE(use.find(line), std::string::npos) << line;
    EXPECT_EQ(use.substr(use.size() - 40), dashes39 + "\n");
    std::string all = testing_support::readWhole(dir.file("temp/pixelall.txt"));
    EXPECT_EQ(all.rfind("PixelFormat[1]\n" + dashes35, 0), 0u) << all;
}

TEST_F(BindingTest, FormatDescriptionListsFlagsInOrder) {
    Wg3PixelFormat f = wg3WantedPixelFormat();
    f.iPixelType = 1;
    std::string text = wg3DescribePixelFormatText(f);
    EXPECT_NE(
        text.find(
            "dwlags = 37\nDRAW_TO_WINDOW\nSUPPORT_OPENGL\nDOUBLEBUFFER\niPixelType = 1\nTYPE_COLORINDEX\n"
            "cColorBits = 24\ncRedBits = 0\n"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("cAccumBits = 64\ncAccumRedBits = 16\n"), std::string::npos);
    EXPECT_NE(text.find("cDepthBits = 32\ncStencilBits = 8\ncAuxBuffers = 0\niLayerType = 0\nbReserved = 0\n"
                        "dwLayerMask = 0\ndwVisibleMask = 0\ndwDamageMask = 0\n"),
              std::string::npos);
}

// TEMP_PATH names a directory that does not exist; opening and redrawing still succeed and no box
// is shown.
TEST_F(BindingTest, NoTemporaryDirectoryMeansNoReports) {
    state.setOrvenEnv(dir.write("odbms.set", "HOME_PATH=" + dir.path() + "\nTEMP_PATH=missing\n"));
    ASSERT_EQ(open(), 0);
    EXPECT_TRUE(state.ui.boxes.empty()) << boxTexts();
    EXPECT_EQ(wg3Redraw(surface.get()), 1);
}

} // namespace
