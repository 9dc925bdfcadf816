// A group placed many times by translations (trees, above all) is drawn as a run of copies with its
// state set once: the picture must be exactly that of the same scene with every copy a group of its
// own, drawn one at a time, cached or not.
#include "render/scene_draw.h"

#include "geometry/geometry.h"
#include "scene_support.h"

#include "draw_state.h"

#include <cmath>
#include <set>

using namespace render_test;

namespace {

struct TreeCopiesTest : RenderTest {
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
    RgbaImage frame(bool caching) {
        g3SetDrawCaching(caching);
        EXPECT_EQ(wg3Redraw(surface.get()), 1);
        EXPECT_EQ(wg3Redraw(surface.get()), 1);
        g3SetDrawCaching(true);
        return surface->image();
    }
};

int differing(const RgbaImage& a, const RgbaImage& b) {
    if (a.pixels.size() != b.pixels.size()) return -1;
    int n = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        n += a.pixels[i] != b.pixels[i];
    return n;
}

// Leaves with holes: every third texel fully transparent.
RgbaImage leafImage() {
    RgbaImage image;
    image.width = image.height = 8;
    for (int i = 0; i < 64; ++i)
        image.pixels.push_back(i % 3 == 0 ? packRgba(0, 0, 0, 0) : packRgba(40 + 20 * (i % 7), 160, 50, 255));
    return image;
}

// A crown of three crossed textured planes around the z axis, an upward disc-like square on top, and
// one face of its own colour.
void addCrown(D3Group* crown) {
    const std::uint32_t t = D3_POINT_TEXTURE;
    for (int k = 0; k < 3; ++k) {
        const double a = k * M_PI / 3, c = 3 * std::cos(a), s = 3 * std::sin(a);
        addFace(crown, {point(-c, -s, 0, t, 0, 0), point(c, s, 0, t, 1, 0), point(c, s, 8, t, 1, 1), point(-c, -s, 8, t, 0, 1)},
                {static_cast<float>(std::sin(a)), static_cast<float>(-std::cos(a)), 0});
    }
    addSquare(crown, -2, -2, 2, 2, 8, true);
    D3Face* red = addFace(crown, {point(-1, 0, 0), point(1, 0, 0), point(0, 0, 3)}, {0, -1, 0});
    red->flags |= D3_FACE_COLOR;
    red->color = {1, 0, 0, 1};
}

TEST_F(TreeCopiesTest, CopiesOfOneGroupLookExactlyAsSeparateGroups) {
    open(160, 120);
    g3SetFlag(G3_FLAG_TEXTURE);
    RgbaImage leaves = leafImage();
    const int leafT = texture("leaves.sgi", &leaves);
    const int leafM = material("leaf", {0.5f, 0.8f, 0.4f, 1}, {0.2f, 0.2f, 0.2f, 1});
    const int groundM = material("ground", {0.6f, 0.5f, 0.4f, 1}, {0.2f, 0.2f, 0.2f, 1});
    const int houseM = material("house", {0.9f, 0.9f, 0.9f, 1}, {0.2f, 0.2f, 0.2f, 1});
    // The places of the trees: translations, then one turned copy, then translations again.
    std::vector<D3Matrix> places;
    for (int k = 0; k < 12; ++k)
        places.push_back(d3MatrixTranslation(-30 + 5.5 * k, 4 * std::sin(k), 0.25 * k));
    places.insert(places.begin() + 6, d3MatrixMultiply(d3MatrixRotation(30, 0, 0, 1), d3MatrixTranslation(2, 12, 0)));

    auto build = [&](bool shared) {
        d3Initialize();
        texture("leaves.sgi", &leaves);
        material("leaf", {0.5f, 0.8f, 0.4f, 1}, {0.2f, 0.2f, 0.2f, 1});
        material("ground", {0.6f, 0.5f, 0.4f, 1}, {0.2f, 0.2f, 0.2f, 1});
        material("house", {0.9f, 0.9f, 0.9f, 1}, {0.2f, 0.2f, 0.2f, 1});
        D3Group* root = group("root");
        d3SetGroupMaterial(root, groundM);
        addSquare(root, -40, -20, 40, 40, 0);
        D3Group* house = group("house");
        d3SetGroupMaterial(house, houseM);
        addFace(house, {point(0, 20, 0), point(10, 20, 0), point(10, 20, 10), point(0, 20, 10)}, {0, -1, 0});
        D3Group* forest = group("forest");
        link(root, forest);
        D3Group* crown = group("crown", {"&TREE3"});
        d3SetGroupMaterial(crown, leafM);
        d3SetGroupTexture(crown, leafT);
        addCrown(crown);
        for (std::size_t k = 0; k < places.size(); ++k) {
            D3Group* tree = crown;
            if (!shared && k > 0) { // a group of its own, with the faces in their order
                tree = d3CopyGroup(d3CopyGroup(crown));
                d3AppendGroupString(tree, "&TREE3");
            }
            d3SetLinkMatrix(link(forest, tree), places[k], D3_LOAD);
            if (k == 3) link(root, house); // something else between the runs of copies
        }
        // Copies of an ordinary group too.
        D3Group* post = group("post");
        addFace(post, {point(0, 0, 0), point(1, 0, 0), point(1, 0, 4), point(0, 0, 4)}, {0, -1, 0});
        for (int k = 0; k < 5; ++k) {
            D3Group* g = shared || k == 0 ? post : d3CopyGroup(d3CopyGroup(post));
            d3SetLinkMatrix(link(root, g), d3MatrixTranslation(-20 + 8 * k, -10, 0), D3_LOAD);
        }
        return root;
    };
    G3LightGroup lg = lightFromAbove();
    lg.lights.push_back({"L2", {0.4f, 0.4f, 0.5f}, {0.5f, -0.7f, 0.3f, 0}});
    for (double elevation : {10.0, 35.0, 70.0}) {
        SCOPED_TRACE(elevation);
        RgbaImage pictures[2][2];
        for (int shared = 0; shared < 2; ++shared) {
            g3SetGroups(std::vector<D3Group*>{build(shared != 0)});
            g3SetLightGroupRecord(&lg);
            const double e = elevation * D3_DEGREE;
            G3Camera cam = g3DefaultCamera();
            cam.eye = {-10, -70 * std::cos(e), 70 * std::sin(e)};
            cam.centre = {0, 5, 4};
            cam.aspect = 160.0 / 120;
            cam.nearDist = 1;
            cam.farDist = 300;
            g3SetCameraPers(&cam);
            pictures[shared][0] = frame(true);
            pictures[shared][1] = frame(false);
        }
        EXPECT_EQ(differing(pictures[1][0], pictures[0][0]), 0) << "copies as separate groups, cached";
        EXPECT_EQ(differing(pictures[1][1], pictures[0][1]), 0) << "copies as separate groups, uncached";
        EXPECT_EQ(differing(pictures[1][0], pictures[1][1]), 0) << "cached as uncached";
        // The trees show, with their holes.
        std::set<std::uint32_t> colours(pictures[1][0].pixels.begin(), pictures[1][0].pixels.end());
        EXPECT_GT(colours.size(), 8u);
    }
}

// The copies of a run are kept as one list between frames: moving, adding or deleting a copy, or
// changing the crown's material, must show in the next frame exactly as a frame drawn afresh, with
// every list made anew (a stale list would show the old picture).
TEST_F(TreeCopiesTest, EditsOfTheCopiesShowInTheNextFrame) {
    open(160, 120);
    g3SetFlag(G3_FLAG_TEXTURE);
    RgbaImage leaves = leafImage();
    const int leafT = texture("leaves.sgi", &leaves);
    const int leafM = material("leaf", {0.5f, 0.8f, 0.4f, 1}, {0.2f, 0.2f, 0.2f, 1});
    D3Group* root = group("root");
    addSquare(root, -40, -20, 40, 40, 0);
    D3Group* forest = group("forest");
    link(root, forest);
    D3Group* crown = group("crown", {"&TREE3"});
    d3SetGroupMaterial(crown, leafM);
    d3SetGroupTexture(crown, leafT);
    addCrown(crown);
    std::vector<D3Link*> trees;
    for (int k = 0; k < 10; ++k) {
        trees.push_back(link(forest, crown));
        d3SetLinkMatrix(trees.back(), d3MatrixTranslation(-30 + 6.5 * k, 3 * std::cos(k), 0), D3_LOAD);
    }
    g3SetGroups(std::vector<D3Group*>{root});
    G3LightGroup lg = lightFromAbove();
    // Two lights: with the one from above alone, a list and the same calls made directly light the
    // ground one level apart in Mesa, which is not what this test is about.
    lg.lights.push_back({"L2", {0.4f, 0.4f, 0.5f}, {0.5f, -0.7f, 0.3f, 0}});
    g3SetLightGroupRecord(&lg);
    G3Camera cam = g3DefaultCamera();
    cam.eye = {-5, -60, 25};
    cam.centre = {0, 5, 4};
    cam.aspect = 160.0 / 120;
    cam.nearDist = 1;
    cam.farDist = 300;
    g3SetCameraPers(&cam);

    auto nextFrameAsAfresh = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(wg3Redraw(surface.get()), 1);
        const RgbaImage next = surface->image();
        g3detail::dropAllContextCaches();
        EXPECT_EQ(wg3Redraw(surface.get()), 1);
        EXPECT_EQ(differing(next, surface->image()), 0);
        // Drawn without lists, it may differ by a few edge pixels (Mesa), not by a tree.
        EXPECT_LT(differing(next, frame(false)), 20);
        return next;
    };
    const RgbaImage first = frame(true);
    nextFrameAsAfresh("steady");
    d3SetLinkMatrix(trees[4], d3MatrixTranslation(-4, 14, 0), D3_LOAD);
    EXPECT_GT(differing(nextFrameAsAfresh("one copy moved"), first), 0);
    trees.push_back(link(forest, crown));
    d3SetLinkMatrix(trees.back(), d3MatrixTranslation(36, 0, 0), D3_LOAD);
    nextFrameAsAfresh("a copy added at the end");
    d3DeleteLink(trees[2]);
    nextFrameAsAfresh("a copy deleted");
    auto record = std::make_unique<D3Material>(*d3GetMaterialData(leafM));
    record->diffuse = {0.9f, 0.2f, 0.2f, 1};
    d3SetMaterialData(leafM, std::move(record));
    nextFrameAsAfresh("the crown's material changed");
    // The view turned: other planes of the crown show, from the same list of copies.
    cam.eye = {40, -40, 20};
    g3SetCameraPers(&cam);
    nextFrameAsAfresh("the view turned");
}

} // namespace
