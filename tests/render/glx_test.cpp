/*
 * Tests for the GLX window backend against a live X display; without one the tests are skipped. A
 * `GlxWindow` is created as a child of a window the fixture maps, gets a draw area, and is
 * cleared; its pixels are read from the back buffer. The tests cover resizes made through `resize`
 * and resizes made by another client through configure events, and check that a zero-sized window
 * draws without showing a message box.
 */
#include "render/context_glx.h"

#include "render/drawarea.h"
#include "render_support.h"

#include <GL/gl.h>
#include <X11/Xlib.h>

#include <cstdlib>

using render_test::RenderTest;

namespace {

struct GlxTest : RenderTest {
    Display* display = nullptr;
    Window parent = 0;

    void SetUp() override {
        // The skip comes before the base SetUp, so no display is opened when the environment names
        // none.
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
        RenderTest::SetUp();
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 150, 0, 0, 0);
        XMapWindow(display, parent);
        XSync(display, False);
    }
    void TearDown() override {
        RenderTest::TearDown();
        if (display) {
            XDestroyWindow(display, parent);
            XCloseDisplay(display);
        }
    }

    // `g3Clear` draws into the back buffer and nothing swaps it, so pixels are read from
    // `GL_BACK`.
    static std::array<int, 3> backPixel(int x, int y) {
        unsigned char p[4] = {};
        glReadBuffer(GL_BACK);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2]};
    }
};

TEST_F(GlxTest, ChildWindowDrawsItsClearColour) {
    GlxWindow window(parent, 10, 10, 64, 48);
    ASSERT_TRUE(window.isOpen());
    ASSERT_EQ(wg3CreateWindowDrawing(window), 0);
    ASSERT_NE(window.windowId(), 0u);
    window.show();

    // The window is a child of the given parent, as the embedding program needs.
    Window root = 0, parentOf = 0, *children = nullptr;
    unsigned count = 0;
    ASSERT_TRUE(XQueryTree(display, window.windowId(), &root, &parentOf, &children, &count));
    if (children) XFree(children);
    EXPECT_EQ(parentOf, parent);

    // The visual has what the renderer needs, and the probe saw the accumulation buffer.
    EXPECT_GT(wg3GetChosenPixelFormat("glx"), 0);
    GLint bits = 0;
    glGetIntegerv(GL_DOUBLEBUFFER, &bits);
    EXPECT_EQ(bits, GL_TRUE);
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    EXPECT_GE(bits, 8);
    // At least 48 accumulation bits are expected, that is 16 bits in each of three colour
    // channels.
    EXPECT_GE(g3CurrentDrawareaRecord()->accumBits, 48);

    g3SetColor(G3_COLOR_BACKGROUND, 0, 1, 0, 1);
    ASSERT_EQ(wg3AssignDrawarea(&window), 1);
    g3Clear();
    glFinish();
    EXPECT_EQ(backPixel(5, 5), (std::array<int, 3>{0, 255, 0}));
    // (63, 47) is the last pixel of the 64x48 window.
    EXPECT_EQ(backPixel(63, 47), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(wg3Redraw(&window), 1);

    // After a resize the next frame has the new size.
    window.resize(100, 80);
    // After a resize the draw area is assigned again and given the new size before clearing; the
    // pixel at (95, 75) exists only in the larger window.
    ASSERT_EQ(wg3AssignDrawarea(&window), 1);
    g3SetWindowSize(window.width(), window.height());
    g3SetColor(G3_COLOR_BACKGROUND, 1, 0, 0, 1);
    g3Clear();
    glFinish();
    EXPECT_EQ(backPixel(95, 75), (std::array<int, 3>{255, 0, 0}));

    // A window of size 0 draws nothing and breaks nothing.
    window.resize(0, 0);
    ASSERT_EQ(wg3AssignDrawarea(&window), 1);
    g3SetWindowSize(window.width(), window.height());
    EXPECT_EQ(wg3Redraw(&window), 1);
    EXPECT_EQ(window.width(), 0);
    window.processEvents();
    EXPECT_TRUE(state.ui.boxes.empty()) << boxTexts();
    // The chosen pixel format is written to temp/pixeluse.txt, which must name double buffering
    // and drawing to a window.
    std::string use = testing_support::readWhole(dir.file("temp/pixeluse.txt"));
    EXPECT_NE(use.find("DOUBLEBUFFER\n"), std::string::npos) << use;
    EXPECT_NE(use.find("DRAW_TO_WINDOW\n"), std::string::npos) << use;
}

TEST_F(GlxTest, ConfigureEventsReportTheNewSize) {
    GlxWindow window(parent, 0, 0, 40, 30);
    ASSERT_EQ(wg3CreateWindowDrawing(window), 0);
    window.show();
    window.processEvents();
    // Another client (the embedding toolkit) resizes the window.
    XResizeWindow(display, window.windowId(), 70, 50);
    XSync(display, False);
    GlxWindow::Events events;
    // The configure event from the other client arrives asynchronously, so events are polled up to
    // 100 times, with a round trip to the server between tries.
    for (int i = 0; i < 100 && !events.resized; ++i) {
        GlxWindow::Events e = window.processEvents();
        events.resized |= e.resized;
        if (!events.resized) XSync(display, False);
    }
    ASSERT_TRUE(events.resized);
    EXPECT_EQ(window.width(), 70);
    EXPECT_EQ(window.height(), 50);
    ASSERT_EQ(wg3AssignDrawarea(&window), 1);
    g3SetWindowSize(window.width(), window.height());
    g3SetColor(G3_COLOR_BACKGROUND, 0, 0, 1, 1);
    g3Clear();
    glFinish();
    EXPECT_EQ(backPixel(68, 48), (std::array<int, 3>{0, 0, 255}));
}

} // namespace
