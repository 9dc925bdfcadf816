#include "geomalg/triangulate.h"

#include "geomalg_support.h"
#include "plain_ear_clipping.h"
#include "support/test_support.h"

#include <random>

using namespace geomalg_test;
using testing_support::CleanState;
using Triangles = std::vector<std::array<int, 3>>;

TEST(EarClipping, SquareGivesTheTwoEarsInListOrder) {
    Triangles tris;
    ASSERT_EQ(u2Triangulate(faceOf({{0, 0}, {1, 0}, {1, 1}, {0, 1}}).points, tris), U2TriangulateStatus::Done);
    EXPECT_EQ(tris, (Triangles{{3, 0, 1}, {3, 1, 2}}));
}

TEST(EarClipping, LShapedHexagonLeavesTheNotchUncovered) {
    const D3FaceRecord f = faceOf({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
    Triangles tris;
    ASSERT_EQ(u2Triangulate(f.points, tris), U2TriangulateStatus::Done);
    EXPECT_EQ(tris.size(), 4u);
    for (const auto& t : tris) {
        const double cx = (f.points[t[0]].x + f.points[t[1]].x + f.points[t[2]].x) / 3;
        const double cy = (f.points[t[0]].y + f.points[t[1]].y + f.points[t[2]].y) / 3;
        EXPECT_FALSE(cx > 1 && cy > 1) << "a triangle covers the notch";
    }
    expectSoundTriangulation(f.points, 6, {f.points});
}

TEST(EarClipping, FlatAndRepeatedPointsAreDroppedFirst) {
    // Five points of which three lie on the bottom edge: two triangles, none using the middle one.
    const D3FaceRecord five = faceOf({{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}});
    Triangles tris;
    ASSERT_EQ(u2Triangulate(five.points, tris), U2TriangulateStatus::Done);
    ASSERT_EQ(tris.size(), 2u);
    for (const auto& t : tris)
        for (int k : t)
            EXPECT_NE(k, 1);
    // A repeated point is dropped the same way.
    const D3FaceRecord repeated = faceOf({{0, 0}, {2, 0}, {2, 0}, {2, 2}, {0, 2}});
    tris.clear();
    ASSERT_EQ(u2Triangulate(repeated.points, tris), U2TriangulateStatus::Done);
    EXPECT_EQ(tris.size(), 2u);
    expectSoundTriangulation(repeated.points, 8, {repeated.points});
}

TEST(EarClipping, WorksInTheFacesOwnPlane) {
    // An L in the vertical x-z plane, wound both ways: the triangles follow the face's winding.
    std::vector<D3Point> pts;
    for (const XY& p : std::vector<XY>{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}})
        pts.push_back(pointAt(p.x, 3, p.y));
    for (int pass = 0; pass < 2; ++pass) {
        const U2Plane plane = u2PlaneOf(pts);
        Triangles tris;
        ASSERT_EQ(u2Triangulate(pts, tris), U2TriangulateStatus::Done);
        ASSERT_EQ(tris.size(), 4u);
        double area = 0;
        for (const auto& t : tris) {
            const D3Vector a{pts[t[0]].x, pts[t[0]].y, pts[t[0]].z};
            const D3Vector b{pts[t[1]].x, pts[t[1]].y, pts[t[1]].z};
            const D3Vector c{pts[t[2]].x, pts[t[2]].y, pts[t[2]].z};
            const D3Vector n = d3Cross({b.x - a.x, b.y - a.y, b.z - a.z}, {c.x - a.x, c.y - a.y, c.z - a.z});
            EXPECT_GT(d3Dot(n, plane.normal), 0) << "triangle turned against the face";
            area += d3Dot(n, plane.normal) / 2;
        }
        EXPECT_NEAR(area, 3, 1e-12);
        std::reverse(pts.begin(), pts.end());
    }
}

namespace {

struct NoAreaCase {
    MbAnswer answer;
    int shape;
};

class DamagedFace : public ::testing::TestWithParam<NoAreaCase> {};

} // namespace

TEST_P(DamagedFace, CollinearFaceAsksWhatItIs) {
    CleanState state;
    state.ui.queueAnswer(GetParam().answer);
    D3FaceRecord f = faceOf({{0, 0}, {1, 1}, {2, 2}, {3, 3}});
    int drawn = 0;
    EXPECT_EQ(u2TriangulateFace(f, [&](const D3FaceRecord&) { ++drawn; }), -1);
    EXPECT_EQ(drawn, 0);
    ASSERT_EQ(state.ui.boxes.size(), 1u);
    EXPECT_EQ(state.ui.boxes[0].caption, "面データ異常");
    EXPECT_EQ(state.ui.boxes[0].buttons, MbButtons::YesNoCancel);
    EXPECT_NE(state.ui.boxes[0].text.find("面積微小\n頂点数：4\n"), std::string::npos);
    EXPECT_EQ(f.shape, GetParam().shape);
}

INSTANTIATE_TEST_SUITE_P(Answers, DamagedFace,
                         ::testing::Values(NoAreaCase{MbAnswer::Yes, D3_SHAPE_POLYLINE},
                                           NoAreaCase{MbAnswer::No, D3_SHAPE_SELF_INTERSECTING},
                                           NoAreaCase{MbAnswer::Cancel, D3_SHAPE_CONCAVE}));

// The question is open while the face is drawn again: the face reads as kind 3 meanwhile.
class AskingUi : public UiBackend {
public:
    MbAnswer messageBox(const MessageBoxRequest&) override {
        shapeWhileAsking = face->shape;
        return MbAnswer::Cancel;
    }
    void showTextFile(const std::string&, const std::string&) override {}
    D3FaceRecord* face = nullptr;
    int shapeWhileAsking = -1;
};

TEST(DamagedFaceQuestion, FaceIsKindThreeWhileAsked) {
    AskingUi ui;
    ScopedUiBackend scoped(&ui);
    D3FaceRecord f = faceOf({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    ui.face = &f;
    EXPECT_EQ(u2TriangulateFace(f, [](const D3FaceRecord&) {}), -1);
    EXPECT_EQ(ui.shapeWhileAsking, D3_SHAPE_SELF_INTERSECTING);
    EXPECT_EQ(f.shape, D3_SHAPE_CONCAVE);
}

TEST(TriangulateFace, TrianglesCarryTheFaceRecord) {
    CleanState state;
    D3FaceRecord f = faceOf({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
    f.material = 7;
    f.texture = 3;
    f.flags = D3_FACE_NORMAL | D3_FACE_COLOR;
    f.normal = {0, 0, 1};
    f.color = {0.5f, 0.25f, 1, 1};
    for (std::size_t i = 0; i < f.points.size(); ++i)
        f.points[i].setTexture(static_cast<float>(i), 0);
    std::vector<D3FaceRecord> drawn;
    ASSERT_EQ(u2TriangulateFace(f, [&](const D3FaceRecord& t) { drawn.push_back(t); }), 0);
    ASSERT_EQ(drawn.size(), 4u);
    for (const D3FaceRecord& t : drawn) {
        ASSERT_EQ(t.count(), 3);
        EXPECT_EQ(t.material, 7);
        EXPECT_EQ(t.texture, 3);
        EXPECT_EQ(t.flags, f.flags);
        EXPECT_EQ(t.normal, f.normal);
        EXPECT_EQ(t.color, f.color);
        for (const D3Point& p : t.points) {
            const D3Point& src = f.points[static_cast<std::size_t>(p.u())];
            EXPECT_EQ(p.x, src.x);
            EXPECT_EQ(p.y, src.y);
        }
    }
    EXPECT_TRUE(state.ui.boxes.empty());
}

TEST(TriangulateFace, TangleIsFinishedByTheFallback) {
    CleanState state;
    // A tangle in which, once two ears are cut, every convex corner holds a point strictly inside: the
    // ear order gets stuck, and the face is cut afresh.
    D3FaceRecord f = faceOf({{9, 4}, {9, 7}, {1, 0}, {9, 3}, {2, 1}, {3, 0}});
    std::vector<std::array<int, 3>> tris;
    EXPECT_EQ(u2Triangulate(f.points, tris), U2TriangulateStatus::Mended);
    ASSERT_FALSE(tris.empty());
    for (const auto& t : tris)
        EXPECT_GT(triangleArea2(f.points[t[0]], f.points[t[1]], f.points[t[2]]), 0);
    int drawn = 0;
    EXPECT_EQ(u2TriangulateFace(f, [&](const D3FaceRecord&) { ++drawn; }), 0);
    EXPECT_EQ(f.shape, D3_SHAPE_CONCAVE);
    EXPECT_EQ(drawn, static_cast<int>(tris.size()));
    EXPECT_TRUE(state.ui.boxes.empty());
}

TEST(TriangulateFace, FaceThatCannotBeCutBecomesKindThreeSilently) {
    CleanState state;
    D3FaceRecord f = faceOf({{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}});
    f.points[3].x = std::nan("");
    int drawn = 0;
    EXPECT_EQ(u2TriangulateFace(f, [&](const D3FaceRecord&) { ++drawn; }), -1);
    EXPECT_EQ(f.shape, D3_SHAPE_SELF_INTERSECTING);
    EXPECT_EQ(drawn, 0);
    EXPECT_TRUE(state.ui.boxes.empty());
}

// Random polygons: star-shaped (with collinear runs and repeated points) and combs.
TEST(EarClippingProperty, RandomStarsAndCombsKeepTheirArea) {
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int round = 0; round < 200; ++round) {
        std::vector<D3Point> pts;
        const int n = 5 + static_cast<int>(unit(rng) * 60);
        if (round % 2 == 0) {
            // Star around the origin at sorted angles; some points are split into collinear runs,
            // some repeated.
            std::vector<double> angles(n);
            for (double& a : angles)
                a = unit(rng) * 2 * M_PI;
            std::sort(angles.begin(), angles.end());
            angles.erase(std::unique(angles.begin(), angles.end()), angles.end());
            D3Point last;
            for (std::size_t i = 0; i < angles.size(); ++i) {
                const double r = 1 + unit(rng) * 9;
                const D3Point p = pointAt(r * std::cos(angles[i]), r * std::sin(angles[i]));
                if (i > 0 && unit(rng) < 0.2) // a point halfway along the edge (a flat point)
                    pts.push_back(pointAt((last.x + p.x) / 2, (last.y + p.y) / 2));
                pts.push_back(p);
                if (unit(rng) < 0.1) pts.push_back(p); // a repeated point
                last = p;
            }
        } else {
            // A comb: teeth of random heights on a base; the gum between teeth holds flat points.
            const int teeth = 2 + n / 6;
            pts.push_back(pointAt(0, 0));
            pts.push_back(pointAt(teeth * 2.0, 0));
            for (int t = teeth - 1; t >= 0; --t) {
                const double h = 2 + unit(rng) * 10;
                if (t < teeth - 1) pts.push_back(pointAt(t * 2.0 + 2, 1));
                pts.push_back(pointAt(t * 2.0 + 2, h));
                pts.push_back(pointAt(t * 2.0 + 1, h));
                pts.push_back(pointAt(t * 2.0 + 1, 1));
                pts.push_back(pointAt(t * 2.0 + 0.5, 1));
            }
            pts.push_back(pointAt(0, 1));
        }
        const double a2 = area2(pts);
        ASSERT_GT(a2, 0);
        SCOPED_TRACE(round);
        expectSoundTriangulation(pts, a2, {pts});
    }
}

// The ears come in the order of the plain method that looks at every position again after each change,
// also on tangled, self-touching and degenerate outlines where fallback ears happen. Where the plain
// method gets stuck, the face is cut afresh by the fallback, whose triangles are never wound against
// the face.
TEST(EarClippingProperty, EarOrderIsThatOfThePlainMethod) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> coordinate(0, 9);
    int failures = 0, compared = 0;
    for (int round = 0; round < 3000; ++round) {
        const int n = 4 + round % 12;
        std::vector<D3Point> pts;
        for (int i = 0; i < n; ++i)
            pts.push_back(pointAt(coordinate(rng), coordinate(rng)));
        if (area2(pts) == 0) continue;
        Triangles expected, actual;
        const bool plainDone = plainEarClipping(pts, expected);
        const U2TriangulateStatus status = u2Triangulate(pts, actual);
        SCOPED_TRACE(round);
        ASSERT_EQ(status == U2TriangulateStatus::Done, plainDone);
        if (plainDone) {
            ASSERT_EQ(actual, expected);
        } else {
            ASSERT_TRUE(status == U2TriangulateStatus::Mended || status == U2TriangulateStatus::NoEar);
            for (const auto& t : actual)
                ASSERT_GT(triangleArea2(pts[t[0]], pts[t[1]], pts[t[2]]) * area2(pts), 0); // wound as the face
        }
        failures += plainDone ? 0 : 1;
        ++compared;
    }
    // The sample reaches the failure path too.
    EXPECT_GT(failures, 0);
    EXPECT_GT(compared, 2500);
}
