// Picking through the face hierarchy of large groups gives exactly the hits of the walk over every
// face: the same faces, parameters, paths and order, for random rays over a scene of many faces,
// also after faces are edited, removed and added.
#include "render/pick.h"

#include "geometry/geometry.h"
#include "render/drawarea.h"
#include "scene_support.h"

#include "face_bvh.h"
#include "fingerprint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace render_test;

namespace {

struct PickBvhTest : ::testing::Test {
    void SetUp() override { d3Initialize(); }
    void TearDown() override {
        g3detail::setPickUsesHierarchy(true);
        d3Initialize();
    }
};

// Many faces of every kind in one group: triangles, quads, concave L shapes, tilted faces, polylines,
// faces of one or two points, some sharing a plane and overlapping, so that equal parameters occur.
D3Group* manyFaces(std::mt19937& rng, int count) {
    D3Group* g = group("many");
    std::uniform_real_distribution<double> at(-50, 50), size(0.5, 6), tilt(-1, 1);
    for (int i = 0; i < count; ++i) {
        const double x = at(rng), y = at(rng), z = std::round(at(rng) / 10), s = size(rng), k = tilt(rng);
        switch (i % 6) {
        case 0:
            addFace(g, {point(x, y, z), point(x + s, y, z), point(x, y + s, z)});
            break;
        case 1:
            addSquare(g, x, y, x + s, y + s, z);
            break;
        case 2:
            addFace(g,
                    {point(x, y, z), point(x + 2 * s, y, z), point(x + 2 * s, y + s, z), point(x + s, y + s, z),
                     point(x + s, y + 2 * s, z), point(x, y + 2 * s, z)},
                    {0, 0, 1}, D3_SHAPE_CONCAVE);
            break;
        case 3:
            addFace(g, {point(x, y, z), point(x + s, y, z + k * s), point(x + s, y + s, z + k * s), point(x, y + s, z)});
            break;
        case 4:
            addFace(g, {point(x, y, z), point(x + s, y, z), point(x + s, y + s, z + s)}, {0, 0, 1}, D3_SHAPE_POLYLINE);
            break;
        default:
            addFace(g, {point(x, y, z), point(x + s, y, z)});
            addFace(g, {point(x, y, z)});
            addSquare(g, 0, 0, 4, 4, 0); // the same square many times: hits at one parameter
            break;
        }
    }
    return g;
}

std::vector<G3PickHit> castAll(const std::vector<D3Group*>& roots, const D3Vector& from, const D3Vector& to) {
    std::vector<G3PickHit> all;
    for (D3Group* root : roots) {
        auto hits = g3CastRay(root, from, to);
        all.insert(all.end(), hits.begin(), hits.end());
    }
    return all;
}

void expectSameHits(const std::vector<D3Group*>& roots, std::mt19937& rng, int rays, int& hitsSeen) {
    std::uniform_real_distribution<double> at(-60, 60), high(20, 120), spread(-0.6, 0.6);
    for (int r = 0; r < rays; ++r) {
        D3Vector from{at(rng), at(rng), high(rng)};
        D3Vector to;
        if (r % 5 == 0) { // straight down through the shared square
            from = {1 + spread(rng), 1 + spread(rng), 80};
            to = {from.x, from.y, 70};
        } else if (r % 7 == 0) { // sideways, along the ground
            from = {-80, at(rng), at(rng) / 10};
            to = {-70, from.y + spread(rng), from.z};
        } else {
            to = {from.x + 10 * spread(rng), from.y + 10 * spread(rng), from.z - 10};
        }
        g3detail::setPickUsesHierarchy(false);
        const std::vector<G3PickHit> walk = castAll(roots, from, to);
        g3detail::setPickUsesHierarchy(true);
        const std::vector<G3PickHit> bvh = castAll(roots, from, to);
        ASSERT_EQ(bvh.size(), walk.size()) << "ray " << r;
        for (std::size_t i = 0; i < walk.size(); ++i) {
            EXPECT_EQ(bvh[i].t, walk[i].t) << "ray " << r << " hit " << i;
            EXPECT_EQ(bvh[i].face, walk[i].face) << "ray " << r << " hit " << i;
            EXPECT_EQ(bvh[i].group, walk[i].group);
            ASSERT_EQ(bvh[i].path.size(), walk[i].path.size());
            for (std::size_t k = 0; k < walk[i].path.size(); ++k) {
                EXPECT_EQ(bvh[i].path[k].link, walk[i].path[k].link);
                EXPECT_EQ(bvh[i].path[k].group, walk[i].path[k].group);
            }
        }
        hitsSeen += static_cast<int>(walk.size());
    }
}

TEST_F(PickBvhTest, HitsEqualTheFaceByFaceWalkOnRandomRays) {
    std::mt19937 rng(5);
    D3Group* many = manyFaces(rng, 3000);
    // Seen directly, through a turned and scaled link, and through two levels.
    D3Group* top = group("top");
    D3Group* middle = group("middle");
    link(top, many);
    D3Link* turned = link(top, middle);
    d3SetLinkMatrix(turned, d3MatrixMultiply(d3MatrixScale(1.5, 0.5, 2), d3MatrixRotation(40, 0, 0, 1)), D3_LOAD);
    D3Link* inner = link(middle, many);
    d3SetLinkMatrix(inner, d3MatrixTranslation(3, -2, 1), D3_LOAD);
    ASSERT_NE(g3detail::groupFaceBvh(*many), nullptr);
    int hitsSeen = 0;
    expectSameHits({top, many}, rng, 400, hitsSeen);
    EXPECT_GT(hitsSeen, 1000) << "the rays must meet faces for the comparison to mean anything";

    // Faces moved in place, removed and added: the hierarchy follows.
    for (D3Face& face : many->faces)
        for (D3Point& p : face.points)
            p.x += 7;
    d3NoteModelChange();
    d3RemoveFace(many, many->faces.front()->next());
    addSquare(many, -20, -20, 20, 20, 3);
    hitsSeen = 0;
    expectSameHits({top, many}, rng, 200, hitsSeen);
    EXPECT_GT(hitsSeen, 500);
}

TEST_F(PickBvhTest, ARayOnlyGetsTheFacesWhoseBoxesItMeets) {
    D3Group* g = group("grid");
    for (int j = 0; j < 20; ++j)
        for (int i = 0; i < 20; ++i)
            addSquare(g, i, j, i + 1, j + 1);
    const g3detail::FaceBvh* bvh = g3detail::groupFaceBvh(*g);
    ASSERT_NE(bvh, nullptr);
    std::vector<int> out;
    g3detail::bvhCandidates(*bvh, {5.5, 7.5, 10}, {0, 0, -1}, out);
    ASSERT_EQ(out.size(), 1u);
    const D3Face& face = *bvh->faces[static_cast<std::size_t>(out[0])];
    EXPECT_EQ(face.points[0].x, 5);
    EXPECT_EQ(face.points[0].y, 7);
    g3detail::bvhCandidates(*bvh, {5.5, 7.5, 10}, {0, 0, 1}, out);
    EXPECT_TRUE(out.empty()) << "the grid lies behind the ray";
}

// The renderer's reset forgets the hierarchies and fingerprints it keeps per group, so nothing made
// for one model outlives it.
TEST_F(PickBvhTest, TheRenderersResetForgetsItsHierarchiesAndFingerprints) {
    D3Group* g = group("grid");
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 10; ++i)
            addSquare(g, i, j, i + 1, j + 1);
    ASSERT_NE(g3detail::groupFaceBvh(*g), nullptr);
    (void)g3detail::groupFingerprint(*g);
    g3detail::setPickUsesHierarchy(false);
    ASSERT_GT(g3detail::faceHierarchyCount(), 0u);
    ASSERT_GT(g3detail::keptGroupFingerprints(), 0u);
    g3Reset();
    EXPECT_EQ(g3detail::faceHierarchyCount(), 0u);
    EXPECT_EQ(g3detail::keptGroupFingerprints(), 0u);
    EXPECT_TRUE(g3detail::pickUsesHierarchy());
}

} // namespace
