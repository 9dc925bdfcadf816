/*
 * Tests the sample draw areas on offscreen surfaces: entering and assigning surfaces, the size and
 * material setters and the boxes they show, the twenty-area limit, and a preview that clears, runs
 * a drawing callback and then lets go of the context. Each test starts from RenderTest's fresh
 * state, so the box list is empty at first and the box counts can be exact. A surface must be
 * entered before it can be assigned, and assigning one makes it the current area.
 */
#include "render/sample_area.h"

#include "image/image.h"
#include "render/context_osmesa.h"
#include "render_support.h"

#include <GL/gl.h>

using render_test::RenderTest;

namespace {

using SampleAreaTest = RenderTest;

TEST_F(SampleAreaTest, SizeBelowOneShowsABoxAndIsStored) {
    OsmesaSurface pane(16, 16);
    ASSERT_EQ(wg3sEntryDrawarea(&pane, pane.createContext()), 1);
    ASSERT_EQ(wg3sAssignDrawarea(&pane), 101);
    g3SetSize(0, 12);
    ASSERT_EQ(state.ui.boxes.size(), 1u);
    EXPECT_EQ(state.ui.boxes[0].text, "width<=0");
    EXPECT_EQ(state.ui.boxes[0].caption, "g3SetSize");
    EXPECT_EQ(g3sCurrentDrawareaRecord()->width, 0);
    EXPECT_EQ(g3sCurrentDrawareaRecord()->height, 12);
    // The viewport is filled with 1s first, so reading back a width of 0 shows that the stored
    // size reached the viewport even though a box was shown.
    GLint viewport[4] = {1, 1, 1, 1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 0);
    g3SetSize(5, 0);
    EXPECT_EQ(state.ui.boxes.back().text, "height<= 0");
}

TEST_F(SampleAreaTest, AssignmentResults) {
    OsmesaSurface one(8, 8), two(8, 8);
    ASSERT_EQ(wg3sEntryDrawarea(&one, nullptr), 1);
    ASSERT_EQ(wg3sEntryDrawarea(&two, nullptr), 1);
    // Entering the same surface a second time returns 0 and shows no box, since this test ends
    // with exactly one box.
    EXPECT_EQ(wg3sEntryDrawarea(&two, nullptr), 0);
    EXPECT_EQ(wg3sAssignDrawarea(&one), 101);
    // Assigning the area that is already current returns 2, not 101.
    EXPECT_EQ(wg3sAssignDrawarea(&one), 2);
    EXPECT_EQ(wg3sAssignDrawarea(&two), 101);
    EXPECT_EQ(g3sGetCurrentDrawarea(), 1);
    // Assigning null returns 1 and leaves no area current, which reads back as -1.
    EXPECT_EQ(wg3sAssignDrawarea(nullptr), 1);
    EXPECT_EQ(g3sGetCurrentDrawarea(), -1);
    OsmesaSurface stranger(8, 8);
    EXPECT_EQ(wg3sAssignDrawarea(&stranger), 0);
    ASSERT_EQ(state.ui.boxes.size(), 1u);
    EXPECT_EQ(state.ui.boxes[0].text, "丁莫呼出");
    EXPECT_EQ(state.ui.boxes[0].caption, "wg3sAssignDrawarea");
}

TEST_F(SampleAreaTest, StartValuesAndMaterial) {
    OsmesaSurface pane(8, 8);
    // A material set before any area is entered shows a box and is not stored.
    g3sSetMaterial(D3Material{});
    ASSERT_EQ(state.ui.boxes.size(), 1u);
    EXPECT_EQ(state.ui.boxes[0].text, "痛っ");
    EXPECT_EQ(state.ui.boxes[0].caption, "g3sSetMaterial");
    ASSERT_EQ(wg3sEntryDrawarea(&pane, nullptr), 1);
    G3SampleArea* a = g3sCurrentDrawareaRecord();
    ASSERT_NE(a, nullptr);
    EXPECT_DOUBLE_EQ(a->ortho.left, -3);
    EXPECT_DOUBLE_EQ(a->ortho.top, 1.2);
    EXPECT_FLOAT_EQ(a->material.shininess, 64);
    EXPECT_EQ(a->color1, (G3Rgba{1, 1, 1, 1}));
    D3Material m;
    m.diffuse = {0.1f, 0.2f, 0.3f, 1};
    m.shininess = 5;
    g3sSetMaterial(m);
    EXPECT_EQ(a->material.diffuse, (G3Rgba{0.1f, 0.2f, 0.3f, 1}));
    EXPECT_FLOAT_EQ(a->material.shininess, 5);
    RgbaImage picture;
    picture.width = picture.height = 1;
    picture.pixels = {packRgba(1, 2, 3)};
    g3sSetTexture(&picture);
    // Changing the caller's picture after g3sSetTexture must not change the area's texture.
    picture.pixels[0] = 0;
    ASSERT_TRUE(a->texture);
    EXPECT_EQ(a->texture->pixels[0], packRgba(1, 2, 3)); // the area keeps its own copy
}

TEST_F(SampleAreaTest, TwentyAreasAtMost) {
    std::vector<std::unique_ptr<OsmesaSurface>> panes;
    // 21 surfaces: twenty fill the table and the last one must be refused.
    for (int i = 0; i < 21; ++i)
        panes.push_back(std::make_unique<OsmesaSurface>(4, 4));
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(wg3sEntryDrawarea(panes[static_cast<std::size_t>(i)].get(), nullptr), 1);
    EXPECT_EQ(wg3sEntryDrawarea(panes[20].get(), nullptr), 0);
    ASSERT_EQ(state.ui.boxes.size(), 1u);
    EXPECT_EQ(state.ui.boxes[0].text, "sdrawareaCount >= AREA_MAX");
    EXPECT_EQ(state.ui.boxes[0].caption, "wg3swal.c::wg3sEntryDrawarea()");
}

TEST_F(SampleAreaTest, PreviewClearsDrawsAndReleases) {
    OsmesaSurface pane(16, 16);
    ASSERT_EQ(wg3sEntryDrawarea(&pane, nullptr), 1);
    g3sSetClearColor(0, 0, 1, 1);
    bool drawn = false;
    ASSERT_EQ(wg3sDrawPreview(&pane,
                              [&] {
                                  drawn = true;
                                  // The callback runs while the pane's context is current, so the
                                  // lighting it sets up can be read back with glIsEnabled.
                                  EXPECT_EQ(g3sInitializeWindowLight(), 1);
                                  EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
                              }),
              1);
    EXPECT_TRUE(drawn);
    // A blue channel of 255 on an inner pixel shows that the clear colour set before the preview
    // was used.
    EXPECT_EQ(pane.pixel(3, 3)[2], 255);
    // After the preview no context is current and no area is current.
    EXPECT_FALSE(wg3HasCurrentContext());
    EXPECT_EQ(g3sGetCurrentDrawarea(), -1);
}

} // namespace
