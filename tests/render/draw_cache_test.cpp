// The display-list cache against edits: after each kind of edit the next cached frame must equal a
// frame drawn without caching (a stale list would show the old picture), and only the lists of what
// the edit touched are made again.
#include "render/scene_draw.h"

#include "geometry/geometry.h"
#include "scene_support.h"

#include <functional>

using namespace render_test;

namespace {

// Each test starts with an empty model and caching switched on; TearDown switches caching back on
// and empties the model again after the base teardown, so a test that switched it off leaves
// nothing behind for the next one.
struct DrawCacheTest : RenderTest {
    void SetUp() override {
        RenderTest::SetUp();
        d3Initialize();
        g3SetDrawCaching(true);
    }
    void TearDown() override {
        g3SetDrawCaching(true);
        RenderTest::TearDown();
        d3Initialize();
    }
    void draw() { ASSERT_EQ(wg3Redraw(surface.get()), 1); }
    // Every case uses the same black background, light from above and plan view, so two pictures
    // differ only where the edit changed the model.
    void show(std::vector<D3Group*> roots) {
        g3SetColor(G3_COLOR_BACKGROUND, 0, 0, 0, 1);
        g3SetGroups(roots);
        G3LightGroup lg = lightFromAbove();
        g3SetLightGroupRecord(&lg);
        g3SetViewMode(G3_VIEW_PLAN);
    }
    // The picture drawn without any cache.
    RgbaImage direct() {
        // Caching is switched off for exactly one frame and then back on, so the image returned is
        // the reference picture and later draws in the same case go through the cache again.
        g3SetDrawCaching(false);
        draw();
        g3SetDrawCaching(true);
        return surface->image();
    }
};

// A root with its own material and face, and four children: one inheriting everything, one with its
// own material, one with its own texture, one with coloured faces.
struct Scene {
    // Textures are registered with pointers to these images, so the Scene must outlive every frame
    // that uses them; editing `yellow.pixels` in place changes what the registered texture points
    // at.
    RgbaImage yellow = solidImage(4, 4, packRgba(255, 255, 0));
    RgbaImage cyan = solidImage(4, 4, packRgba(0, 255, 255));
    D3Group *root = nullptr, *plain = nullptr, *red = nullptr, *textured = nullptr, *coloured = nullptr,
            *pointColoured = nullptr;
    D3Link *plainLink = nullptr, *redLink = nullptr;
    // Ids handed back by the `material` and `texture` helpers, kept so that edits can refer to
    // them later.
    int grey = 0, redM = 0, yellowT = 0, cyanT = 0;

    // Only root, plain, textured and coloured take their material from root's grey; red has its
    // own, and pointColoured has its own white one with per-point colours.
    void build() {
        grey = material("grey", {0.6f, 0.6f, 0.6f, 1});
        redM = material("red", {0.9f, 0.1f, 0.1f, 1});
        yellowT = texture("yellow.sgi", &yellow);
        cyanT = texture("cyan.sgi", &cyan);
        root = group("root");
        d3SetGroupMaterial(root, grey);
        addSquare(root, 0, 0, 40, 4);
        plain = group("plain");
        addSquare(plain, 0, 10, 10, 20);
        addSquare(plain, 0, 22, 10, 30);
        red = group("red");
        d3SetGroupMaterial(red, redM);
        addSquare(red, 12, 10, 20, 20);
        textured = group("textured");
        d3SetGroupTexture(textured, yellowT);
        addSquare(textured, 22, 10, 30, 20, 0, true);
        coloured = group("coloured");
        D3Face* face = addSquare(coloured, 32, 10, 40, 20);
        face->flags |= D3_FACE_COLOR;
        face->color = {0, 0, 1, 1};
        pointColoured = group("pointColoured");
        d3SetGroupMaterial(pointColoured, material("white", {1, 1, 1, 1}));
        D3Face* dotted = addSquare(pointColoured, 0, 32, 10, 40);
        // The point-colour flag is set on the face and on each of its points, and each point is
        // given its own colour.
        dotted->pointFlags |= D3_POINT_COLOR;
        for (D3Point& p : dotted->points) {
            p.flags |= D3_POINT_COLOR;
            p.setColor(1, 0, 1, 1);
        }
        link(root, pointColoured);
        plainLink = link(root, plain);
        redLink = link(root, red);
        link(root, textured);
        link(root, coloured);
    }
};

TEST_F(DrawCacheTest, TheFrameAfterAnEditEqualsAnUncachedFrameAndRemakesOnlyWhatChanged) {
    struct Case {
        const char* what;
        std::function<void(Scene&)> edit;
        // Upper bound on the lists the first frame after the edit may build. Replacing grey allows
        // 4: root, plain, textured and coloured all use grey. A bound of 0 means the edit must
        // show without any list being made again.
        int mostListsMade;
    };
    const Case cases[] = {
        {"a face's colour edited in place",
         [](Scene& s) {
             s.coloured->faces.front()->color = {0, 1, 0, 1};
             // An in-place edit goes through no setter, so it is followed by `d3NoteModelChange`;
             // the cases that use a setter make no such call.
             d3NoteModelChange();
         },
         1},
        {"a face's point moved in place",
         [](Scene& s) {
             s.plain->faces.front()->points[2].x = 16;
             d3NoteModelChange();
         },
         1},
        {"a point's colour edited in place",
         [](Scene& s) {
             for (D3Point& p : s.pointColoured->faces.front()->points)
                 p.setColor(0, 1, 0, 1);
             d3NoteModelChange();
         },
         1},
        {"a face given a material in place",
         [](Scene& s) {
             s.plain->faces.front()->material = s.redM;
             d3NoteModelChange();
         },
         1},
        {"a material record edited in place (used by one group)",
         [](Scene& s) {
             d3GetMaterialData(s.redM)->diffuse = {0.1f, 0.9f, 0.1f, 1};
             d3NoteModelChange();
         },
         1},
        {"an inherited material replaced",
         [](Scene& s) {
             // The grey record is copied, recoloured and installed with `d3SetMaterialData`; the
             // setter call is the only notice the cache gets of this edit.
             auto record = std::make_unique<D3Material>(*d3GetMaterialData(s.grey));
             record->diffuse = {0.2f, 0.3f, 0.9f, 1};
             d3SetMaterialData(s.grey, std::move(record));
         },
         4},
        {"a group's texture changed", [](Scene& s) { d3SetGroupTexture(s.textured, s.cyanT); }, 1},
        {"a texture's picture replaced", [](Scene& s) { d3SetTextureData(s.yellowT, &s.cyan); }, 0},
        {"a texture's pixels edited in place",
         [](Scene& s) {
             s.yellow.pixels.assign(s.yellow.pixels.size(), packRgba(255, 0, 255));
             d3NoteModelChange();
         },
         0},
        {"a material given a texture",
         [](Scene& s) {
             // The red record is reinstalled as an unchanged copy before it is given the cyan
             // texture, and red's faces and points get the texture flag.
             auto record = std::make_unique<D3Material>(*d3GetMaterialData(s.redM));
             d3SetMaterialData(s.redM, std::move(record));
             d3SetMaterialTexture(s.redM, s.cyanT);
             for (D3Face& f : s.red->faces) {
                 f.pointFlags |= D3_POINT_TEXTURE;
                 for (D3Point& p : f.points)
                     p.flags |= D3_POINT_TEXTURE;
             }
             d3NoteModelChange();
         },
         1},
        {"a link moved (and the edit noted)",
         [](Scene& s) {
             // `D3_LOAD` sets the link matrix to a translation of 12 along y, moving red's square
             // in the picture.
             d3SetLinkMatrix(s.redLink, d3MatrixTranslation(0, 12, 0), D3_LOAD);
             d3NoteModelChange();
         },
         0},
        {"a group deleted", [](Scene& s) { d3DeleteGroupAll(s.red); }, 0},
        {"a face removed", [](Scene& s) { d3RemoveFace(s.plain, s.plain->faces.front()); }, 1},
        {"a face added", [](Scene& s) { addSquare(s.red, 12, 22, 20, 30); }, 1},
    };
    // Each case rebuilds the model, the draw state and a fresh 96x96 surface, so no lists or
    // counts carry over from the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        d3Initialize();
        g3Initialize();
        open(96, 96);
        g3SetFlag(G3_FLAG_TEXTURE);
        Scene scene;
        scene.build();
        show({scene.root});
        // The first frame builds the lists and the second should reuse them; `before` and `made`
        // are taken after both frames, so only work done because of the edit is counted.
        draw();
        draw();
        const RgbaImage before = surface->image();
        const int made = g3GetDrawCacheStats().listsBuilt;
        c.edit(scene);
        draw();
        const RgbaImage cached = surface->image();
        EXPECT_LE(g3GetDrawCacheStats().listsBuilt - made, c.mostListsMade);
        EXPECT_NE(cached.pixels, before.pixels) << "the edit shows";
        // The reference picture is drawn after the cached one, so the uncached frame cannot affect
        // what the cache produced.
        EXPECT_EQ(cached.pixels, direct().pixels) << "no stale list";
        // And the frame after that reuses what was made.
        const int after = g3GetDrawCacheStats().listsBuilt;
        draw();
        EXPECT_EQ(g3GetDrawCacheStats().listsBuilt, after);
        EXPECT_EQ(surface->image().pixels, cached.pixels);
    }
}

// Draws one frame of another document, resets the draw state and draws a new document that has
// per-point normals; the first frame builds exactly one list and the second frame builds none.
TEST_F(DrawCacheTest, TheSecondFrameAfterAResetReusesItsLists) {
    open(64, 64);
    // Another document ends its frame on a sideways normal.
    D3Group* other = group("other");
    // A triangle in the plane x = 0 with the normal (1, 0, 0), so the frame ends with a sideways
    // normal.
    addFace(other, {point(0, 0, 0), point(0, 10, 0), point(0, 10, 10)}, {1, 0, 0});
    show({other});
    draw();
    // Only the draw state is reset; the model is not, so group "other" still exists but is no
    // longer shown.
    g3Initialize();
    open(64, 64);
    D3Group* doc = group("doc");
    D3Face* face = addSquare(doc, 0, 0, 10, 10);
    for (D3Point& p : face->points) {
        p.flags |= D3_POINT_NORMAL;
        p.setNormal(0, 0, 1);
    }
    face->pointFlags |= D3_POINT_NORMAL;
    d3NoteModelChange();
    show({doc});
    draw();
    const int made = g3GetDrawCacheStats().listsBuilt;
    EXPECT_EQ(made, 1);
    draw();
    EXPECT_EQ(g3GetDrawCacheStats().listsBuilt, made) << "the second frame starts where the first did";
}

} // namespace
