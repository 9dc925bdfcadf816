/*
 * Tests the group builders. They turn a count plus an array of interleaved x, y, z doubles into
 * either a one-face polygon group or a prism group of caps and sides. The tests check the corner
 * order, the shape classification, the normal flag and vector, and the group box of what is built.
 * A self-intersecting outline is expected to raise exactly one message box, which the fixture
 * records through boxes(). The tests also cover the face normal routine on its own, including its
 * refusal of a face with no area.
 */
#include "geometry/builders.h"

#include "geometry_fixture.h"

using Builders = GeometryTest;

namespace {

// Packs the points into the x, y, z, x, y, z layout that the builders take along with a point
// count.
std::vector<double> flatten(const std::vector<D3Vector>& points) {
    std::vector<double> xyz;
    for (const D3Vector& p : points)
        xyz.insert(xyz.end(), {p.x, p.y, p.z});
    return xyz;
}

std::vector<D3Vector> cornersOf(const D3Face& f) {
    std::vector<D3Vector> out;
    for (const D3Point& p : f.points)
        out.push_back({p.x, p.y, p.z});
    return out;
}

// Compares coordinates exactly, with no tolerance, so a builder that rounds or shifts a given
// coordinate fails the test.
bool same(const std::vector<D3Vector>& a, const std::vector<D3Vector>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z) return false;
    return true;
}

// The square is wound counter-clockwise seen from +z, which gives its face the normal (0, 0, 1)
// checked below.
const std::vector<D3Vector> square{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

} // namespace

TEST_F(Builders, PolygonGroupHoldsOneClassifiedFaceWithItsNormal) {
    d3CreateGroup("GRP1", 0, "unknown");
    const auto xyz = flatten(square);
    D3Group* g = d3MakePolygonGroup(4, xyz.data());
    ASSERT_NE(g, nullptr);
    // GRP1 already exists, so the made group is expected to be named GRP2.
    EXPECT_EQ(g->name, "GRP2");
    EXPECT_EQ(g->source, "unknown");
    EXPECT_EQ(g->type, D3_GROUP_ORDINARY);
    ASSERT_EQ(g->faces.size(), 1);
    const D3Face& f = *g->faces.front();
    EXPECT_TRUE(same(cornersOf(f), square));
    EXPECT_EQ(f.shape, D3_SHAPE_CONVEX);
    EXPECT_TRUE(f.flags & D3_FACE_NORMAL);
    EXPECT_FLOAT_EQ(f.normal[2], 1);
    EXPECT_EQ(g->box.xmax, 1);
    // Fewer than three points, or a null coordinate array, yields no group.
    EXPECT_EQ(d3MakePolygonGroup(2, xyz.data()), nullptr);
    EXPECT_EQ(d3MakePolygonGroup(4, nullptr), nullptr);
    // The two refused calls must add no group, so the count stays at GRP1 plus GRP2.
    EXPECT_EQ(d3CountGroups(), 2);
}

struct ShapeCase {
    const char* name;
    std::vector<D3Vector> points;
    int shape;
};

// gtest prints a parameter through this, so a failure names the case instead of dumping its bytes.
inline void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << c.name;
}

class Classification : public GeometryTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(Classification, PolygonGroupShapes) {
    const auto xyz = flatten(GetParam().points);
    D3Group* g = d3MakePolygonGroup(static_cast<int>(GetParam().points.size()), xyz.data());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->faces.front()->shape, GetParam().shape);
    // Only a self-intersecting outline raises a message box, with that exact text and caption.
    // Convex and concave outlines must raise none.
    if (GetParam().shape == D3_SHAPE_SELF_INTERSECTING) {
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].text, "病んだ形だ");
        EXPECT_EQ(boxes()[0].caption, "D3malloc");
    } else {
        EXPECT_TRUE(boxes().empty());
    }
}

// The collinear middle point still leaves the square convex. The repeated corner (1, 1) of the
// pinch counts as self-intersecting.
INSTANTIATE_TEST_SUITE_P(
    Cases, Classification,
    ::testing::Values(
        ShapeCase{"Triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, D3_SHAPE_CONVEX},
        ShapeCase{"Square", square, D3_SHAPE_CONVEX},
        ShapeCase{"ClockwiseSquare", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, D3_SHAPE_CONVEX},
        ShapeCase{"SquareWithAStraightCorner",
                  {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}},
                  D3_SHAPE_CONVEX},
        ShapeCase{
            "LShape", {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}, D3_SHAPE_CONCAVE},
        ShapeCase{"Dart", {{0, 0, 0}, {2, 1, 0}, {4, 0, 0}, {2, 3, 0}}, D3_SHAPE_CONCAVE},
        ShapeCase{"UprightLShape",
                  {{0, 5, 0}, {2, 5, 0}, {2, 5, 1}, {1, 5, 1}, {1, 5, 2}, {0, 5, 2}},
                  D3_SHAPE_CONCAVE},
        // Its first two fan triangles cancel out: the orientation must come from the whole outline.
        ShapeCase{"OpeningTrianglesCancel",
                  {{0, 0, 0}, {0.5, 1, 0}, {2, 0, 0}, {1.5, 1, 0}, {1, 3, 0}},
                  D3_SHAPE_CONCAVE},
        ShapeCase{"Bowtie", {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}}, D3_SHAPE_SELF_INTERSECTING},
        // The fourth edge runs back across the first.
        ShapeCase{"CrossingTail",
                  {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {1, 2, 0}, {1, -1, 0}, {0, -1, 0}},
                  D3_SHAPE_SELF_INTERSECTING},
        ShapeCase{"TouchingPinch",
                  {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {2, 2, 0}, {0, 2, 0}, {1, 1, 0}},
                  D3_SHAPE_SELF_INTERSECTING}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Builders, PrismOfASquareHasBottomTopAndFourSides) {
    const auto xyz = flatten(square);
    D3Group* g = d3MakePrismGroup(4, xyz.data(), 2);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->source, "unknown");
    ASSERT_EQ(g->faces.size(), 6);
    // The face list yields the newest face first, so inserting each one at the front rebuilds the
    // order of creation.
    std::vector<const D3Face*> made; // in the order made: oldest first
    for (const D3Face& f : g->faces)
        made.insert(made.begin(), &f);
    // The bottom cap is the outline reversed, so its normal points down and out of the solid. The
    // top is the outline raised by the height of 2.
    EXPECT_TRUE(same(cornersOf(*made[0]), {{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}}));
    EXPECT_TRUE(same(cornersOf(*made[1]), {{0, 0, 2}, {1, 0, 2}, {1, 1, 2}, {0, 1, 2}}));
    // Side faces follow the outline edges in order: the first runs along edge 0 to 1, the last
    // along edge 3 back to 0.
    EXPECT_TRUE(same(cornersOf(*made[2]), {{0, 0, 0}, {1, 0, 0}, {1, 0, 2}, {0, 0, 2}}));
    EXPECT_TRUE(same(cornersOf(*made[5]), {{0, 1, 0}, {0, 0, 0}, {0, 0, 2}, {0, 1, 2}}));
    // Normals point out of the solid.
    const std::vector<D3Vector> outward{{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(made[i]->shape, D3_SHAPE_CONVEX) << i;
        EXPECT_TRUE(made[i]->flags & D3_FACE_NORMAL) << i;
        EXPECT_NEAR(made[i]->normal[0], outward[i].x, 1e-6) << i;
        EXPECT_NEAR(made[i]->normal[1], outward[i].y, 1e-6) << i;
        EXPECT_NEAR(made[i]->normal[2], outward[i].z, 1e-6) << i;
    }
    EXPECT_EQ(g->box.zmax, 2);
    EXPECT_EQ(d3MakePrismGroup(2, xyz.data(), 1), nullptr);
}

TEST_F(Builders, PrismOfAConcaveOutlineMarksTopAndBottomOnly) {
    const auto xyz = flatten({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}});
    D3Group* g = d3MakePrismGroup(6, xyz.data(), 1);
    ASSERT_EQ(g->faces.size(), 8);
    std::vector<int> shapes;
    for (const D3Face& f : g->faces)
        shapes.insert(shapes.begin(), f.shape);
    // In order of creation, only the two caps carry shape 2. The six rectangular sides all carry
    // 0.
    EXPECT_EQ(shapes, (std::vector<int>{2, 2, 0, 0, 0, 0, 0, 0}));
}

TEST_F(Builders, NormalsNeedAnArea) {
    D3FaceRecord line = faceWith({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    // Three collinear points span no area, so no normal is set and the flag stays clear.
    EXPECT_EQ(d3ComputeFaceNormal(line), 0);
    EXPECT_EQ(line.flags & D3_FACE_NORMAL, 0u);
    // Edges (1, 0, 0) and (0, 1, 1) have the cross product (0, -1, 1), which normalizes to (0,
    // -0.7071, 0.7071).
    D3FaceRecord tilted = faceWith({{0, 0, 0}, {1, 0, 0}, {0, 1, 1}});
    EXPECT_EQ(d3ComputeFaceNormal(tilted), 1);
    EXPECT_NEAR(tilted.normal[1], -std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(tilted.normal[2], std::sqrt(0.5), 1e-6);
}
