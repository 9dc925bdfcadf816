/*
 * Checks d3UVMatrix, which maps a point to counts of repeats along two directions measured from an
 * origin, and its application to the faces of a group and of the groups reached through its links.
 */
#include "geometry/uv.h"

#include "geometry_fixture.h"

using UV = GeometryTest;

TEST_F(UV, MatrixMeasuresDistancesAlongBothDirectionsInScaleUnits) {
    D3Matrix t;
    // a and b need not be unit vectors; su and sv are the lengths of one repeat.
    ASSERT_EQ(d3UVMatrix({1, 2, 3}, {2, 0, 0}, {0, 0, 5}, 2, 4, t), 1);
    EXPECT_VEC_NEAR(d3TransformPoint({1, 2, 3}, t), 0, 0, 0);
    // The offset (3,0,8) gives u = 3/2 = 1.5 and v = 8/4 = 2.
    const D3Vector p = d3TransformPoint({1 + 3, 2, 3 + 8}, t);
    EXPECT_NEAR(p.x, 1.5, 1e-12);
    EXPECT_NEAR(p.y, 2.0, 1e-12);
    // Oblique directions: u counts along a only.
    ASSERT_EQ(d3UVMatrix({0, 0, 0}, {1, 1, 0}, {0, 0, 1}, 1, 1, t), 1);
    const D3Vector q = d3TransformPoint({2, 2, 0}, t);
    // (2,2,0) projects onto the direction of (1,1,0) with length 4/sqrt(2), which is sqrt(8).
    EXPECT_NEAR(q.x, std::sqrt(8.0), 1e-12);
    EXPECT_NEAR(q.y, 0, 1e-12);
}

struct BadFrame {
    D3Vector a, b;
    double su, sv;
};

inline void PrintTo(const BadFrame& f, std::ostream* os) {
    *os << "a(" << f.a.x << "," << f.a.y << "," << f.a.z << ") b(" << f.b.x << "," << f.b.y << "," << f.b.z
        << ") su " << f.su << " sv " << f.sv;
}

class UVRefusals : public GeometryTest, public ::testing::WithParamInterface<BadFrame> {};

TEST_P(UVRefusals, DegenerateFramesFail) {
    D3Matrix t = d3MatrixTranslation(4, 4, 4);
    EXPECT_EQ(d3UVMatrix({0, 0, 0}, GetParam().a, GetParam().b, GetParam().su, GetParam().sv, t), 0);
}

// Refused cases: a zero a, a zero b, b parallel to a, and a zero repeat length.
INSTANTIATE_TEST_SUITE_P(Cases, UVRefusals,
                         ::testing::Values(BadFrame{{0, 0, 0}, {0, 1, 0}, 1, 1},
                                           BadFrame{{1, 0, 0}, {0, 0, 0}, 1, 1},
                                           BadFrame{{1, 0, 0}, {-3, 0, 0}, 1, 1},
                                           BadFrame{{1, 0, 0}, {0, 1, 0}, 0, 1}));

TEST_F(UV, GroupsPassThePlacementDownThroughTheirLinks) {
    D3Group* g = d3CreateGroup("g", 0, "unknown");
    D3Group* c = d3CreateGroup("c", 0, "unknown");
    d3SetLinkMatrix(d3CreateLink(g, c), d3MatrixTranslation(10, 0, 0), D3_LOAD);
    d3AddFace(g, faceWith({{1, 0, 0}, {1, 3, 0}}));
    d3AddFace(c, faceWith({{0, 0, 0}, {0.5, 2, 0}}));
    D3Matrix t;
    ASSERT_EQ(d3UVMatrix({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 1, t), 1);
    // The second matrix's translation by 100 shows in every u: g's point at x 1 gets 101, and c's
    // points pass through the link's 10 first, giving 110 and 110.5.
    ASSERT_EQ(d3ApplyUVToGroup(t, d3MatrixTranslation(100, 0, 0), g), 1);
    const D3Face* gf = g->faces.front();
    const D3Face* cf = c->faces.front();
    EXPECT_FLOAT_EQ(gf->points[0].u(), 101);
    EXPECT_FLOAT_EQ(gf->points[1].v(), 3);
    EXPECT_FLOAT_EQ(cf->points[0].u(), 110);
    EXPECT_FLOAT_EQ(cf->points[1].u(), 110.5);
    EXPECT_FLOAT_EQ(cf->points[1].v(), 2);
    // Texture flags are set on each face, on its pointFlags and on every point.
    for (const D3Face* f : {gf, cf}) {
        EXPECT_TRUE(f->flags & D3_FACE_TEXTURE);
        EXPECT_TRUE(f->pointFlags & D3_POINT_TEXTURE);
        for (const D3Point& p : f->points)
            EXPECT_TRUE(p.flags & D3_POINT_TEXTURE);
    }
    // A null group or a null face is refused with 0.
    EXPECT_EQ(d3ApplyUVToGroup(t, t, nullptr), 0);
    EXPECT_EQ(d3ApplyUVToFace(t, t, nullptr), 0);
}
