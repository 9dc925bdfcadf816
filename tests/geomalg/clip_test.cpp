#include "geomalg/clip.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Poly = std::vector<U3Point>;

Poly poly(std::initializer_list<std::array<double, 2>> xy) {
    Poly p;
    for (const auto& v : xy)
        p.push_back({v[0], v[1], 0});
    return p;
}

double area2(const U3Point* p, int n) {
    double s = 0;
    for (int i = 0; i < n; ++i)
        s += p[i].x * p[(i + 1) % n].y - p[(i + 1) % n].x * p[i].y;
    return s;
}

// Total area of the pieces (each piece's seamed hole included).
double piecesArea(const U3ClipResult& r) {
    double sum = 0;
    int at = 0;
    for (int size : r.sizes) {
        sum += area2(r.points.data() + at, size) / 2;
        at += size;
    }
    return sum;
}

const Poly kGround = poly({{0, 0}, {10, 0}, {10, 10}, {0, 10}});

} // namespace

TEST(ClipByPolygon, CutterInsideTheSubject) {
    const Poly cutter = poly({{4, 4}, {6, 4}, {6, 6}, {4, 6}});
    U3ClipResult r;
    ASSERT_EQ(u3ClipByPolygon(kGround, cutter, U3_CUT_OUTSIDE, r), 1);
    EXPECT_EQ(r.status, U3ClipStatus::Produced);
    ASSERT_EQ(r.sizes, std::vector<int>{4 + 4 + 2});
    // Seamed form: the ring, its first point again, the hole, the hole's first point again.
    EXPECT_EQ(r.points[0].x, r.points[4].x);
    EXPECT_EQ(r.points[0].y, r.points[4].y);
    EXPECT_EQ(r.points[5].x, r.points[9].x);
    EXPECT_EQ(r.points[5].y, r.points[9].y);
    EXPECT_DOUBLE_EQ(piecesArea(r), 100 - 4);
    // The seam, from points[4] to points[5], crosses no edge of the hole: it ends at the hole's nearest corner.
    EXPECT_EQ(r.points[5].x, 4);
    EXPECT_EQ(r.points[5].y, 4);

    ASSERT_EQ(u3ClipByPolygon(kGround, cutter, U3_CUT_INSIDE, r), 1);
    ASSERT_EQ(r.sizes, std::vector<int>{4});
    EXPECT_DOUBLE_EQ(piecesArea(r), 4);
}

TEST(ClipByPolygon, SeamLeavesFromAPointThatReachesTheHoleWithoutCrossingIt) {
    // The subject's last point (0,10) is nearest the hole's corner (3,7); a seam from the first
    // point (0,0) to that corner would run through the hole.
    const Poly cutter = poly({{3, 3}, {7, 3}, {7, 7}, {3, 7}});
    const Poly subject = poly({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    U3ClipResult r;
    ASSERT_EQ(u3ClipByPolygon(subject, cutter, U3_CUT_OUTSIDE, r), 1);
    ASSERT_EQ(r.sizes, std::vector<int>{10});
    const U3Point& from = r.points[4];
    const U3Point& to = r.points[5];
    // The seam's far end is the hole corner nearest its start.
    EXPECT_DOUBLE_EQ(std::hypot(to.x - from.x, to.y - from.y), std::hypot(3, 3));
    EXPECT_DOUBLE_EQ(piecesArea(r), 100 - 16);
}

TEST(ClipByPolygon, SubjectInsideTheCutter) {
    const Poly cutter = poly({{-1, -1}, {11, -1}, {11, 11}, {-1, 11}});
    U3ClipResult r;
    ASSERT_EQ(u3ClipByPolygon(kGround, cutter, U3_CUT_OUTSIDE, r), 1);
    EXPECT_EQ(r.pieceCount(), 0);
    ASSERT_EQ(u3ClipByPolygon(kGround, cutter, U3_CUT_INSIDE, r), 1);
    ASSERT_EQ(r.sizes, std::vector<int>{4});
    EXPECT_DOUBLE_EQ(piecesArea(r), 100);
}

TEST(ClipByPolygon, CutterMissingTheSubjectKeepsOrRemovesIt) {
    const Poly cutter = poly({{20, 20}, {22, 20}, {22, 22}});
    U3ClipResult r;
    EXPECT_EQ(u3ClipByPolygon(kGround, cutter, U3_CUT_OUTSIDE, r), 0);
    EXPECT_EQ(r.status, U3ClipStatus::Unchanged);
    ASSERT_EQ(u3ClipByPolygon(kGround, cutter, U3_CUT_INSIDE, r), 1);
    EXPECT_EQ(r.pieceCount(), 0);
}

TEST(ClipByPolygon, UnchangedAndFailedAreToldApart) {
    U3ClipResult r;
    EXPECT_EQ(u3ClipByPolygon({}, kGround, U3_CUT_OUTSIDE, r), 0);
    EXPECT_EQ(r.status, U3ClipStatus::Failed);
    EXPECT_EQ(u3ClipByPolygon(kGround, kGround, 2, r), 0);
    EXPECT_EQ(r.status, U3ClipStatus::Failed);
    EXPECT_EQ(u3ClipByPolygon(kGround, poly({{1, 1}, {2, 2}, {3, 3}}), U3_CUT_OUTSIDE, r), 0);
    EXPECT_EQ(r.status, U3ClipStatus::Failed);
    // Touching from outside along part of an edge changes nothing.
    EXPECT_EQ(u3ClipByPolygon(kGround, poly({{10, 2}, {14, 2}, {14, 5}, {10, 5}}), U3_CUT_OUTSIDE, r), 0);
    EXPECT_EQ(r.status, U3ClipStatus::Unchanged);
}

TEST(ClipByPolygon, CutterAcrossOneEdgeLeavesANotch) {
    const Poly cutter = poly({{4, -2}, {6, -2}, {6, 3}, {4, 3}});
    U3ClipResult r;
    ASSERT_EQ(u3ClipByPolygon(kGround, cutter, U3_CUT_OUTSIDE, r), 1);
    ASSERT_EQ(r.sizes, std::vector<int>{8});
    EXPECT_DOUBLE_EQ(piecesArea(r), 100 - 6);
    ASSERT_EQ(u3ClipByPolygon(kGround, cutter, U3_CUT_INSIDE, r), 1);
    ASSERT_EQ(r.sizes, std::vector<int>{4});
    EXPECT_DOUBLE_EQ(piecesArea(r), 6);
}

TEST(ClipByPolygon, ClockwiseSubjectKeepsItsWinding) {
    Poly cw(kGround.rbegin(), kGround.rend());
    const Poly cutter = poly({{4, -2}, {6, -2}, {6, 3}, {4, 3}});
    U3ClipResult r;
    ASSERT_EQ(u3ClipByPolygon(cw, cutter, U3_CUT_OUTSIDE, r), 1);
    EXPECT_DOUBLE_EQ(piecesArea(r), -(100 - 6));
}

namespace {

struct AreaCase {
    const char* name;
    Poly subject, cutter;
    int insidePieces, outsidePieces;
};

void PrintTo(const AreaCase& c, std::ostream* os) {
    *os << c.name;
}

class ClipAreas : public ::testing::TestWithParam<AreaCase> {};

} // namespace

// Inside and outside together make up the subject, also where the outlines touch or share edges.
TEST_P(ClipAreas, InsidePlusOutsideIsTheSubject) {
    const AreaCase& c = GetParam();
    U3ClipResult in, out;
    u3ClipByPolygon(c.subject, c.cutter, U3_CUT_INSIDE, in);
    u3ClipByPolygon(c.subject, c.cutter, U3_CUT_OUTSIDE, out);
    ASSERT_NE(in.status, U3ClipStatus::Failed);
    ASSERT_NE(out.status, U3ClipStatus::Failed);
    const double subject = area2(c.subject.data(), static_cast<int>(c.subject.size())) / 2;
    const double outside = out.status == U3ClipStatus::Unchanged ? subject : piecesArea(out);
    EXPECT_NEAR(piecesArea(in) + outside, subject, 1e-9);
    EXPECT_EQ(in.pieceCount(), c.insidePieces);
    if (out.status == U3ClipStatus::Produced) {
        EXPECT_EQ(out.pieceCount(), c.outsidePieces);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClipAreas,
    ::testing::Values(
        AreaCase{"CrossingTwoEdges", kGround, poly({{-2, 4}, {12, 4}, {12, 6}, {-2, 6}}), 1, 2},
        AreaCase{"CornerOverlap", kGround, poly({{5, 5}, {15, 5}, {15, 15}, {5, 15}}), 1, 1},
        AreaCase{"SharedEdgeInside", kGround, poly({{0, 0}, {4, 0}, {4, 4}, {0, 4}}), 1, 1},
        AreaCase{"SharedEdgeOutside", kGround, poly({{10, 0}, {14, 0}, {14, 4}, {10, 4}}), 0, 1},
        AreaCase{"TouchingAtACorner", kGround, poly({{10, 10}, {12, 10}, {12, 12}, {10, 12}}), 0, 1},
        AreaCase{"VertexOnEdge", kGround, poly({{5, 0}, {7, -3}, {3, -3}}), 0, 1},
        AreaCase{"DiamondThroughAllCorners", kGround, poly({{5, -5}, {15, 5}, {5, 15}, {-5, 5}}), 1, 0},
        AreaCase{"ConcaveSubjectSplitIntoTwo",
                 poly({{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 3}, {3, 3}, {3, 10}, {0, 10}}),
                 poly({{-1, 5}, {11, 5}, {11, 11}, {-1, 11}}), 2, 1},
        AreaCase{"Identical", kGround, kGround, 1, 0},
        AreaCase{"CollinearOverlapAlongTwoEdges", kGround, poly({{-2, 0}, {5, 0}, {5, 10}, {-2, 10}}), 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// A band of pixels winding across a 60 x 40 grid of 1 m pixels, as a footprint traced from a depth
// image is: a staircase outline of many short edges, walked counter-clockwise around the marked
// pixels (columns 2..57, in each column a run of rows around a wave).
Poly stairBand() {
    auto rows = [](int col) {
        const int mid = 20 + static_cast<int>(std::lround(12 * std::sin(col / 6.0)));
        return std::pair{mid - 3, mid + 3}; // rows mid-3 .. mid+2 marked
    };
    Poly lower, upper;
    for (int col = 2; col < 58; ++col) {
        const auto [lo, hi] = rows(col);
        lower.push_back({double(col), double(lo), 0});
        lower.push_back({double(col + 1), double(lo), 0});
        upper.push_back({double(col), double(hi), 0});
        upper.push_back({double(col + 1), double(hi), 0});
    }
    Poly ring = lower;
    ring.insert(ring.end(), upper.rbegin(), upper.rend());
    return ring;
}

// The even-odd rule over every edge, as plainly as it can be written.
bool evenOdd(const Poly& ring, double x, double y) {
    int crossings = 0;
    for (std::size_t k = 0; k < ring.size(); ++k) {
        const U3Point& a = ring[k];
        const U3Point& b = ring[(k + 1) % ring.size()];
        if ((a.y > y) == (b.y > y)) continue;
        if (x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y)) ++crossings;
    }
    return crossings % 2 == 1;
}

} // namespace

// The prepared cutter reads only the edges near a point or a subject; the answers must be those of
// the whole outline, also for points on its grid's cell borders and edges and outside its box.
TEST(PreparedCutter, InsideTestAgreesWithEveryEdgeOfTheOutline) {
    const Poly band = stairBand();
    // A star with long slanted edges, which cross many cells of the index.
    Poly star;
    for (int k = 0; k < 40; ++k) {
        const double r = k % 2 ? 3.0 : 25.0, t = k * M_PI / 20;
        star.push_back({30 + r * std::cos(t), 20 + r * std::sin(t), 0});
    }
    // A saw of 400 teeth across the whole height: every edge crosses every row of the index.
    Poly saw;
    for (int k = 0; k < 400; ++k)
        saw.push_back({k * 0.15, k % 2 ? 40.0 : 0.0, 0});
    saw.push_back({60, -1, 0});
    saw.push_back({0, -1, 0});
    for (const Poly* ring : std::initializer_list<const Poly*>{&band, &star, &saw}) {
        const U3Cutter cutter(*ring);
        ASSERT_TRUE(cutter.valid());
        int inside = 0;
        for (double y = -2; y <= 42; y += 0.25)
            for (double x = -2; x <= 62; x += 0.25) {
                ASSERT_EQ(cutter.contains(x, y), evenOdd(cutter.ring(), x, y)) << x << "," << y;
                inside += evenOdd(cutter.ring(), x, y);
            }
        EXPECT_GT(inside, 100);
    }
}

// Small faces laid over a long staircase outline, with their corners on pixel corners, on pixel
// edges and inside pixels, clipped both ways by one prepared cutter: each face's two parts make it up,
// and the parts inside make up the outline's area.
TEST(PreparedCutter, ManySmallSubjectsShareOutTheOutlinesArea) {
    const Poly band = stairBand();
    const double bandArea = area2(band.data(), static_cast<int>(band.size())) / 2;
    ASSERT_GT(bandArea, 300);
    const U3Cutter cutter(band);
    for (double offset : {0.0, 0.5, 0.25}) {
        double insideTotal = 0;
        int cut = 0;
        for (double y0 = -2 + offset; y0 < 42; y0 += 2)
            for (double x0 = -2 + offset; x0 < 62; x0 += 2) {
                const Poly face = poly({{x0, y0}, {x0 + 2, y0}, {x0 + 2, y0 + 2}, {x0, y0 + 2}});
                U3ClipResult in, out;
                u3ClipByPolygon(face, cutter, U3_CUT_INSIDE, in);
                u3ClipByPolygon(face, cutter, U3_CUT_OUTSIDE, out);
                ASSERT_NE(in.status, U3ClipStatus::Failed) << x0 << "," << y0;
                ASSERT_NE(out.status, U3ClipStatus::Failed) << x0 << "," << y0;
                const double outside = out.status == U3ClipStatus::Unchanged ? 4 : piecesArea(out);
                EXPECT_NEAR(piecesArea(in) + outside, 4, 1e-9) << x0 << "," << y0;
                insideTotal += piecesArea(in);
                cut += out.status == U3ClipStatus::Produced && out.pieceCount() > 0;
            }
        EXPECT_NEAR(insideTotal, bandArea, 1e-6) << offset;
        EXPECT_GT(cut, 50);
    }
}

// A face that holds the whole outline gets it as a seamed hole, from the prepared cutter too.
TEST(PreparedCutter, SubjectAroundTheWholeOutlineGetsItAsAHole) {
    const Poly band = stairBand();
    const U3Cutter cutter(band);
    const Poly face = poly({{-5, -5}, {65, -5}, {65, 45}, {-5, 45}});
    U3ClipResult r;
    ASSERT_EQ(u3ClipByPolygon(face, cutter, U3_CUT_OUTSIDE, r), 1);
    ASSERT_EQ(r.pieceCount(), 1);
    EXPECT_EQ(r.sizes[0], static_cast<int>(4 + cutter.ring().size() + 2));
    EXPECT_NEAR(piecesArea(r), 70 * 50 - area2(band.data(), static_cast<int>(band.size())) / 2, 1e-6);
}
