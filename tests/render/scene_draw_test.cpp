#include "render/scene_draw.h"

#include "env/store/datastore.h"
#include "geomalg/lobang.h"
#include "scene_support.h"
#include "support/earcut_fixture.h"

#include "draw_state.h"

#include <GL/gl.h>

#include <cmath>
#include <set>

using namespace render_test;

namespace {

struct SceneDrawTest : RenderTest {
    void SetUp() override {
        RenderTest::SetUp();
        d3Initialize();
        g3SetDrawCaching(true);
    }
    void TearDown() override {
        RenderTest::TearDown();
        d3Initialize();
    }

    // Shows the root groups in the plan view (fitted), lit from above.
    void showPlan(std::vector<D3Group*> roots, bool light = true) {
        g3SetColor(G3_COLOR_BACKGROUND, 0, 0, 0, 1);
        g3SetGroups(roots);
        G3LightGroup lg = lightFromAbove();
        g3SetLightGroupRecord(light ? &lg : nullptr);
        g3SetViewMode(G3_VIEW_PLAN);
    }

    void draw() { ASSERT_EQ(wg3Redraw(surface.get()), 1); }

    std::array<int, 4> at(double x, double y, double z = 0) {
        auto w = toWindow(x, y, z);
        return pixel(w[0], w[1]);
    }
};

TEST_F(SceneDrawTest, LitQuadShowsMaterialTimesLight) {
    open();
    D3Group* g = group("quad");
    addSquare(g, 0, 0, 10, 10);
    d3SetGroupMaterial(g, material("m", {0.5f, 0.25f, 1.0f, 1}));
    showPlan({g});
    struct Case {
        std::array<float, 3> light;
        std::array<int, 3> expected;
    };
    for (const Case& c : {Case{{1, 1, 1}, {128, 64, 255}}, Case{{1, 0.5f, 0}, {128, 32, 0}}}) {
        G3LightGroup lg = lightFromAbove(c.light);
        g3SetLightGroupRecord(&lg);
        draw();
        EXPECT_TRUE(near(at(5, 5), c.expected[0], c.expected[1], c.expected[2])) << at(5, 5)[0] << " " << at(5, 5)[1];
    }
    // Without a light group light 0 shines from (1, 1, 1): the face gets cos = 1/sqrt(3) of it, plus the
    // default ambient (0.5 of the material's, here 0).
    g3SetLightGroupRecord(nullptr);
    draw();
    const double cosine = 1 / std::sqrt(3.0);
    EXPECT_TRUE(near(at(5, 5), static_cast<int>(std::lround(0.5 * cosine * 255)),
                     static_cast<int>(std::lround(0.25 * cosine * 255)), static_cast<int>(std::lround(cosine * 255))));
}

TEST_F(SceneDrawTest, AReadDocumentGetsItsMaterialsAtTimeZeroAfterASceneReset) {
    dir.write("odb/material/a.mtl", "m\n RGB 0 1 0\n");
    state.setOrvenEnv(dir.write("odbms.set", "HOME_PATH=" + dir.path() + "\nTEMP_PATH=temp\nFILE_PATH_MASTER_DB=odb\n"));
    state.chdir(dir.path());
    dbReset(); // as after start-up: the master collection, and no scene time yet
    dbSetDB(3);
    open();
    D3Group* g = group("quad");
    addSquare(g, 0, 0, 10, 10);
    d3SetGroupMaterial(g, d3RegisterMaterial("m")); // a name without a record, as a file reader leaves it
    // Opening a document resets the scene (time 0) before the scene's own time, also 0, is set.
    g3ResetScene();
    showPlan({g});
    g3SetSceneTime(0);
    ASSERT_TRUE(d3GetMaterialData(1));
    EXPECT_FLOAT_EQ(d3GetMaterialData(1)->diffuse[1], 1.0f);
    EXPECT_FLOAT_EQ(d3GetMaterialData(1)->diffuse[0], 0.0f);
    draw();
    EXPECT_TRUE(near(at(5, 5), 0, 255, 0, 8)) << at(5, 5)[0] << " " << at(5, 5)[1] << " " << at(5, 5)[2];
    dbReset();
}

TEST_F(SceneDrawTest, MaterialAndTextureInheritDownAndRestoreAfterAGroup) {
    open(96, 32);
    const int white = material("white", {1, 1, 1, 1});
    const int green = material("green", {0, 1, 0, 1});
    RgbaImage blueImage = solidImage(2, 2, packRgba(0, 0, 255));
    const int blue = texture("blue.sgi", &blueImage);
    // root (white) -> A (green) -> A1 (none); root -> B (texture) -> B1 (none); root -> C (none).
    D3Group* root = group("root");
    d3SetGroupMaterial(root, white);
    D3Group* a = group("A");
    d3SetGroupMaterial(a, green);
    D3Group* a1 = group("A1");
    D3Group* b = group("B");
    d3SetGroupTexture(b, blue);
    D3Group* b1 = group("B1");
    D3Group* c = group("C");
    addSquare(a1, 0, 0, 10, 10);
    addSquare(b1, 10, 0, 20, 10, 0, true);
    addSquare(c, 20, 0, 30, 10, 0, true); // texture coordinates, but no texture in its tree
    link(root, a);
    link(a, a1);
    link(root, b);
    link(b, b1);
    link(root, c);
    showPlan({root});
    draw();
    EXPECT_TRUE(near(at(5, 5), 0, 255, 0)) << "A1 inherits A's material";
    // B names a texture alone: its pair (no material, the texture) is what B1 inherits, so B1 shows
    // the texture on the default material (0.8 diffuse + 0.5 x 0.2 ambient = 0.9).
    EXPECT_TRUE(near(at(15, 5), 0, 0, 230)) << "B1 inherits B's texture";
    EXPECT_TRUE(near(at(25, 5), 255, 255, 255)) << "C gets root's material back and no texture";
}

TEST_F(SceneDrawTest, MoreThanEightLightsEnableOnlyEight) {
    open();
    D3Group* g = group("quad");
    addSquare(g, 0, 0, 10, 10);
    d3SetGroupMaterial(g, material("white", {1, 1, 1, 1}));
    showPlan({g});
    G3LightGroup lg;
    lg.name = "LG10";
    for (int i = 0; i < 10; ++i) {
        G3Light l;
        l.name = "L" + std::to_string(i);
        // Eight dim red lights, then two bright green ones that must stay off.
        l.color = i < 8 ? std::array<float, 3>{0.1f, 0, 0} : std::array<float, 3>{0, 1, 0};
        l.position = {0, 0, 1, 0};
        lg.lights.push_back(l);
    }
    g3SetLightGroupRecord(&lg);
    EXPECT_EQ(g3SetupLights(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(glIsEnabled(static_cast<GLenum>(GL_LIGHT0 + i))) << i;
    draw();
    EXPECT_TRUE(near(at(5, 5), 204, 0, 0, 4));
    // Fewer lights switch the others off; light 0 stays on.
    lg.lights.resize(2);
    g3SetLightGroupRecord(&lg);
    EXPECT_EQ(g3SetupLights(), 2);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT2));
    G3LightGroup none;
    none.name = "LG0";
    g3SetLightGroupRecord(&none);
    EXPECT_EQ(g3SetupLights(), 0);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
}

TEST_F(SceneDrawTest, WireframeDrawsOutlineAndHoleButNoSeam) {
    open(100, 100);
    D3Group* g = group("holed");
    // Outer square 0..30 with a hole 10..20, joined by a seam from (0, 0) to (10, 10) and back.
    const std::uint32_t s = D3_POINT_SEAM;
    addFace(g, {point(0, 0, 0), point(30, 0, 0), point(30, 30, 0), point(0, 30, 0), point(0, 0, 0, s), point(10, 10, 0),
                point(10, 20, 0), point(20, 20, 0), point(20, 10, 0), point(10, 10, 0, s)},
            {0, 0, 1}, D3_SHAPE_CONCAVE);
    showPlan({g});
    g3SetFlag(G3_FLAG_WIREFRAME);
    draw();
    auto lit = [&](double x, double y) {
        auto w = toWindow(x, y, 0);
        // A line may fall on either neighbouring pixel row or column.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (pixel(w[0] + dx, w[1] + dy)[0] > 128) return true;
        return false;
    };
    EXPECT_TRUE(lit(15, 0.3)) << "outer edge";
    EXPECT_TRUE(lit(0.3, 15)) << "outer closing edge";
    EXPECT_TRUE(lit(15, 10)) << "hole edge";
    EXPECT_TRUE(lit(10, 15)) << "hole edge";
    EXPECT_FALSE(lit(5, 5)) << "the seam is not drawn";
    EXPECT_FALSE(lit(25, 25)) << "inside the face stays empty";
    // Filled, the hole stays open and the ring is drawn.
    g3ClearFlag(G3_FLAG_WIREFRAME);
    draw();
    EXPECT_GT(at(5, 25)[0], 100);
    EXPECT_TRUE(near(at(15, 15), 0, 0, 0));
}

TEST_F(SceneDrawTest, ConcaveFaceIsCutOnceAndDrawnWithoutItsNotch) {
    open();
    D3Group* g = group("L");
    // An L: the square 0..20 without its upper right quarter.
    D3Face* f = addFace(g, {point(0, 0, 0), point(20, 0, 0), point(20, 10, 0), point(10, 10, 0), point(10, 20, 0),
                            point(0, 20, 0)},
                        {0, 0, 1}, D3_SHAPE_CONCAVE);
    d3SetGroupMaterial(g, material("white", {1, 1, 1, 1}));
    showPlan({g});
    draw();
    EXPECT_TRUE(near(at(5, 15), 255, 255, 255));
    EXPECT_TRUE(near(at(15, 5), 255, 255, 255));
    EXPECT_TRUE(near(at(15, 15), 0, 0, 0));
    const int cuts = g3GetDrawCacheStats().triangulations;
    EXPECT_GE(cuts, 1);
    draw();
    g3SetDrawCaching(false);
    draw();
    EXPECT_EQ(g3GetDrawCacheStats().triangulations, cuts) << "the triangles are kept while the face stays";
    f->points[2].y = 12; // edited in place, as an editing command does
    d3NoteModelChange();
    draw();
    EXPECT_EQ(g3GetDrawCacheStats().triangulations, cuts + 1);
}

TEST_F(SceneDrawTest, DamagedConcaveFaceAsksOnceAndNamesItsFile) {
    open();
    z3LoadMessageText(std::string(kCatalogue) + "W 5372 M5372(%s)\n");
    D3Group* file = d3CreateGroup("site", D3_GROUP_FILE, "site.geo");
    D3Group* g = group("flat");
    link(file, g);
    // Four points on one line: no area to cut.
    D3Face* f = addFace(g, {point(0, 0, 0), point(1, 0, 0), point(2, 0, 0), point(3, 0, 0)}, {0, 0, 1},
                        D3_SHAPE_CONCAVE);
    addSquare(g, 0, 1, 3, 4);
    showPlan({file});
    state.ui.queueAnswer(MbAnswer::No); // drop the concave kind
    draw();
    draw();
    int questions = 0;
    for (const auto& b : state.ui.boxes)
        questions += b.caption == "面データ異常";
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(f->shape, D3_SHAPE_SELF_INTERSECTING);
    EXPECT_NE(boxTexts().find("M5372(site.geo)"), std::string::npos) << boxTexts();
    EXPECT_FALSE(near(at(1.5, 2.5), 0, 0, 0)) << "the other faces are drawn";
}

namespace {


} // namespace

// A map face whose outline crosses itself, with its holes: the ear order gets stuck on it, and what is
// drawn must still be the face, not a fan over its holes and bays.
TEST_F(SceneDrawTest, FaceWithManyHolesIsDrawnWithoutCoveringThem) {
    open(128, 128);
    const auto rings = testing_support::readEarcutRings("water");
    ASSERT_EQ(rings.size(), 10u);
    D3FaceRecord outer;
    outer.points = rings[0];
    std::vector<D3FaceRecord> holes(rings.size() - 1);
    for (std::size_t k = 1; k < rings.size(); ++k)
        holes[k - 1].points = rings[k];
    D3Group* g = group("water");
    D3Face* f = addFace(g, u2LobangMany(outer, holes).points, {0, 0, 1}, D3_SHAPE_CONCAVE);
    d3SetGroupMaterial(g, material("white", {1, 1, 1, 1}));
    showPlan({g});
    draw();
    EXPECT_EQ(f->shape, D3_SHAPE_CONCAVE);
    double x0 = rings[0][0].x, x1 = x0, y0 = rings[0][0].y, y1 = y0;
    for (const D3Point& p : rings[0]) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    // Sample points across the box: lit exactly where the face is, but for those on its many edges.
    int samples = 0, agree = 0, lit = 0;
    constexpr int kSteps = 60;
    for (int i = 0; i < kSteps; ++i)
        for (int j = 0; j < kSteps; ++j) {
            const double x = x0 + (x1 - x0) * (i + 0.5) / kSteps, y = y0 + (y1 - y0) * (j + 0.5) / kSteps;
            const bool shown = at(x, y)[0] > 40;
            ++samples;
            lit += shown;
            agree += shown == testing_support::insideRings(rings, x, y);
        }
    EXPECT_GT(agree, samples * 95 / 100) << lit << " of " << samples << " lit";
}

struct TreeCase {
    double elevation; // degrees the eye looks down
    bool tree;
    std::array<float, 3> normal;
    bool shown;
};

TEST_F(SceneDrawTest, TreeFacesAreCulledByTheirAngleToTheEye) {
    open();
    const TreeCase cases[] = {
        {0, true, {0, -1, 0}, true},  {30, true, {0, -1, 0}, true},  // cos 0.87
        {37, true, {0, -1, 0}, false}, {60, true, {0, -1, 0}, false}, // cos 0.80 and 0.5
        {60, false, {0, -1, 0}, true},                                // not a tree group
        {60, true, {0, 0, 1}, true},                                  // upward faces always drawn
    };
    for (const TreeCase& c : cases) {
        d3Initialize();
        D3Group* g = c.tree ? group("crown", {"&TREE3"}) : group("wall");
        // A vertical face in the x-z plane around the origin, facing south (-y); its normal as given.
        addFace(g, {point(-5, 0, -5), point(5, 0, -5), point(5, 0, 5), point(-5, 0, 5)}, c.normal);
        d3SetGroupMaterial(g, material("white", {1, 1, 1, 1}, {1, 1, 1, 1}));
        g3SetGroups(std::vector<D3Group*>{g});
        const double e = c.elevation * D3_DEGREE;
        G3Camera cam = g3DefaultCamera();
        cam.eye = {0, -40 * std::cos(e), 40 * std::sin(e)};
        cam.centre = {0, 0, 0};
        cam.up = {0, 0, 1};
        cam.nearDist = 1;
        cam.farDist = 200;
        g3SetCameraPers(&cam);
        draw();
        const auto p = pixel(32, 32);
        EXPECT_EQ(p[0] > 100, c.shown) << "elevation " << c.elevation << " tree " << c.tree;
    }
}

TEST_F(SceneDrawTest, FullyTransparentTexelsAreNotDrawn) {
    open();
    RgbaImage image;
    image.width = 2;
    image.height = 1;
    image.pixels = {packRgba(255, 0, 0, 0), packRgba(0, 255, 0, 255)}; // left texel fully transparent
    D3Group* root = group("root");
    D3Group* front = group("front");
    D3Group* back = group("back");
    d3SetGroupTexture(front, texture("half.sgi", &image));
    d3SetGroupMaterial(front, material("white", {1, 1, 1, 1}));
    d3SetGroupMaterial(back, material("blue", {0, 0, 1, 1}));
    addSquare(front, 0, 0, 20, 20, 1, true);
    addSquare(back, 0, 0, 20, 20, 0);
    link(root, front); // drawn first, nearer the eye
    link(root, back);
    showPlan({root});
    draw();
    EXPECT_TRUE(near(at(5, 10, 1), 0, 0, 255)) << "the back face shows through the transparent texel";
    EXPECT_TRUE(near(at(15, 10, 1), 0, 255, 0));
}

TEST_F(SceneDrawTest, GroundPassDrawsGroundTexturedOverAnUntexturedScene) {
    open();
    RgbaImage image = solidImage(4, 4, packRgba(0, 255, 0));
    D3Group* root = group("root");
    D3Group* ground = group("ground", {"&GROUND"});
    d3SetGroupTexture(ground, texture("grass.sgi", &image));
    d3SetGroupMaterial(ground, material("white", {1, 1, 1, 1}));
    addSquare(ground, 0, 0, 20, 20, 0, true);
    link(root, ground);
    showPlan({root});
    g3ClearFlag(G3_FLAG_TEXTURE);
    draw();
    EXPECT_TRUE(near(at(10, 10), 255, 255, 255));
    g3SetFlag(G3_FLAG_GROUND_TEXTURE);
    draw();
    EXPECT_TRUE(near(at(10, 10), 0, 255, 0));
    // Only the ground: a group without the marker is left out.
    D3Group* house = group("house");
    addSquare(house, 30, 0, 40, 20, 0);
    link(root, house);
    g3SetGroups(std::vector<D3Group*>{root});
    g3SetViewMode(G3_VIEW_PLAN);
    g3SetFlag(G3_FLAG_GROUND_ONLY);
    draw();
    EXPECT_FALSE(near(at(10, 10), 0, 0, 0));
    EXPECT_TRUE(near(at(35, 10), 0, 0, 0));
}

TEST_F(SceneDrawTest, CachedFramesEqualDirectFramesAndFollowChanges) {
    open(80, 80);
    RgbaImage checker = solidImage(3, 5, packRgba(255, 255, 0)); // not a power of two
    checker.at(0, 0) = packRgba(255, 0, 255);
    D3Group* root = group("root");
    D3Group* a = group("a");
    D3Group* t = group("t", {"&TREE3"});
    d3SetGroupMaterial(root, material("grey", {0.6f, 0.6f, 0.6f, 1}, {0.2f, 0.2f, 0.2f, 1}));
    d3SetGroupTexture(a, texture("checker.sgi", &checker));
    addSquare(a, 0, 0, 10, 10, 0, true);
    D3Face* coloured = addSquare(root, 10, 0, 20, 10);
    coloured->flags |= D3_FACE_COLOR;
    coloured->color = {1, 0, 0, 1};
    addSquare(root, 0, 10, 10, 20);
    addFace(t, {point(12, 12, 0), point(18, 12, 0), point(18, 18, 0), point(12, 18, 0)});
    link(root, a);
    link(root, t);
    showPlan({root});
    draw();
    const RgbaImage cached = surface->image();
    const G3DrawCacheStats first = g3GetDrawCacheStats();
    EXPECT_GT(first.lists, 0);
    EXPECT_EQ(first.uploads, 1);
    draw();
    const G3DrawCacheStats second = g3GetDrawCacheStats();
    EXPECT_EQ(second.listsBuilt, first.listsBuilt) << "an unchanged scene reuses its lists";
    EXPECT_EQ(second.uploads, 1) << "an unchanged texture is not given again";
    EXPECT_EQ(surface->image().pixels, cached.pixels);
    g3SetDrawCaching(false);
    draw();
    EXPECT_EQ(surface->image().pixels, cached.pixels) << "direct drawing shows the same";
    g3SetDrawCaching(true);

    // A new face is drawn in the next frame; a new picture is given once.
    addSquare(root, 10, 10, 11, 11);
    RgbaImage other = solidImage(4, 4, packRgba(0, 0, 255));
    d3SetTextureData(1, &other);
    draw();
    EXPECT_GT(g3GetDrawCacheStats().listsBuilt, second.listsBuilt);
    EXPECT_EQ(g3GetDrawCacheStats().uploads, 2);
    EXPECT_NE(surface->image().pixels, cached.pixels);
}

TEST(TextureFitting, PowersOfTwoByNearestNeighbour) {
    RgbaImage image;
    image.width = 3;
    image.height = 5;
    for (int i = 0; i < 15; ++i)
        image.pixels.push_back(static_cast<std::uint32_t>(i));
    const RgbaImage fitted = g3detail::fitTextureImage(image, 1024);
    EXPECT_EQ(fitted.width, 2);
    EXPECT_EQ(fitted.height, 4);
    // New (i, j) takes old (floor(i w / W), floor(j h / H)).
    EXPECT_EQ(fitted.at(1, 3), image.at(1, 3));
    EXPECT_EQ(fitted.at(1, 1), image.at(1, 1));
    EXPECT_EQ(fitted.at(0, 2), image.at(0, 2));
    const RgbaImage capped = g3detail::fitTextureImage(solidImage(300, 1, 7), 64);
    EXPECT_EQ(capped.width, 64);
    EXPECT_EQ(capped.height, 1);
}

TEST_F(SceneDrawTest, RubberBandDrawnTwiceRestoresThePixels) {
    open(64, 48);
    D3Group* g = group("quad");
    addSquare(g, 0, 0, 10, 10);
    d3SetGroupMaterial(g, material("m", {0.3f, 0.6f, 0.9f, 1}, {0.1f, 0.1f, 0.1f, 1}));
    showPlan({g});
    draw();
    const RgbaImage before = surface->image();
    g3SetRubberBand(0.2f, 0.3f, 0.7f, 0.8f);
    const RgbaImage shown = surface->image();
    EXPECT_NE(shown.pixels, before.pixels);
    // Moving the band erases the old one and draws the new.
    g3SetRubberBand(0.1f, 0.1f, 0.5f, 0.9f);
    EXPECT_NE(surface->image().pixels, before.pixels);
    g3DrawRubberBand();
    EXPECT_EQ(surface->image().pixels, before.pixels);
    // The clear of a new frame switches it off.
    g3SetRubberBand(0.2f, 0.3f, 0.7f, 0.8f);
    draw();
    EXPECT_EQ(surface->image().pixels, before.pixels);
}

} // namespace
