// g3Road: the road body's volumes against closed forms, the ground cut around it, the body's faces,
// and the degenerate centre lines and sections that must not make broken geometry.
#include "render/road.h"

#include "render/road_batch.h"

#include "ground_support.h"

#include <cmath>
#include <cstdio>

using namespace render_test;

namespace {

// A straight road along x from -30 to 30 at height 0, 10 m wide, one cut stage (4 m at 1:1) and one
// fill stage (4 m at rise 0.5 per metre), no berms.
constexpr double kLength = 60, kWidth = 10, kCutRatio = 1, kFillRatio = 0.5, kStage = 4;

G3RoadSettings section() {
    G3RoadSettings s;
    s.width = kWidth;
    s.cut.steps = 1;
    s.cut.stepHeight = kStage;
    s.cut.slopeRatio = kCutRatio;
    s.fill.steps = 1;
    s.fill.stepHeight = kStage;
    s.fill.slopeRatio = kFillRatio;
    s.cut.slopeColor = {1, 0, 0, 1};
    s.fill.slopeColor = {0, 0, 1, 1};
    return s;
}

const std::vector<D3Vector> kCentre{{-30, 0, 0}, {30, 0, 0}};

// Volume of the body over flat ground at depth g below the deck (fill, side slopes at `ratio`) or
// above it (cut): the prism along the centre line plus the two ramps that lead the deck down (up) to
// the ground at the cut slope ratio beyond each end, whose height falls linearly to 0 over g / cut
// ratio. Cross-section at height h: W h + h^2 / ratio.
double flatVolume(double g, double ratio) {
    const double prism = (kWidth * g + g * g / ratio) * kLength;
    const double d = g / kCutRatio;
    const double ramp = kWidth * g * d / 2 + g * g * d / (3 * ratio);
    return prism + 2 * ramp;
}

// Over the plane z = s y (rising to the left of travel): the deck's left half and the cut slope up to
// where it meets the plane are cut, the right half and the fill slope down to the plane are filled.
// The ground under both ends is at deck height, so each end gains a flat stretch of 1 % of the length.
struct Inclined {
    double cut, fill;
};
Inclined inclinedVolumes(double s) {
    const double half = kWidth / 2;
    auto side = [&](double ratio) {
        const double deck = s * half * half / 2;        // the triangle over the half deck
        const double meet = ratio * half / (ratio - s); // where the slope meets the plane
        const double slope = (ratio * half) * (meet - half) - (ratio - s) * (meet * meet - half * half) / 2;
        return deck + slope;
    };
    const double length = kLength * 1.02;
    return {side(kCutRatio) * length, side(kFillRatio) * length};
}

class Road : public GroundTest {};

TEST_F(Road, FlatGroundBelowTheDeckIsAllFill) {
    groundPlane(50, [](double, double) { return -2.0; });
    G3RoadResult r;
    ASSERT_EQ(g3Road(kCentre, section(), r), 1);
    const double exact = flatVolume(2, kFillRatio);
    EXPECT_NEAR(r.fillVolume, exact, 0.01 * exact);
    EXPECT_EQ(r.cutVolume, 0.0);
}

TEST_F(Road, FlatGroundAboveTheDeckIsAllCut) {
    groundPlane(50, [](double, double) { return 2.0; });
    G3RoadResult r;
    ASSERT_EQ(g3Road(kCentre, section(), r), 1);
    const double exact = flatVolume(2, kCutRatio);
    EXPECT_NEAR(r.cutVolume, exact, 0.01 * exact);
    EXPECT_EQ(r.fillVolume, 0.0);
}

TEST_F(Road, InclinedGroundIsCutOnOneSideAndFilledOnTheOther) {
    const double s = 0.25;
    groundPlane(50, [s](double, double y) { return s * y; });
    G3RoadResult r;
    ASSERT_EQ(g3Road(kCentre, section(), r), 1);
    const Inclined exact = inclinedVolumes(s);
    EXPECT_NEAR(r.cutVolume, exact.cut, 0.01 * exact.cut);
    EXPECT_NEAR(r.fillVolume, exact.fill, 0.01 * exact.fill);
}

TEST_F(Road, VolumeFactorsMultiplyTheCubicMetres) {
    groundPlane(50, [](double, double y) { return 0.25 * y; });
    G3RoadSettings plain = section();
    G3RoadResult a;
    ASSERT_EQ(g3Road(kCentre, plain, a), 1);
    g3SetGroups({});
    groundPlane(50, [](double, double y) { return 0.25 * y; });
    G3RoadSettings scaled = plain;
    scaled.cut.volumeFactor = 0.9;
    scaled.fill.volumeFactor = 1.2;
    G3RoadResult b;
    ASSERT_EQ(g3Road(kCentre, scaled, b), 1);
    EXPECT_NEAR(b.cutVolume, 0.9 * a.cutVolume, 1e-9 * a.cutVolume);
    EXPECT_NEAR(b.fillVolume, 1.2 * a.fillVolume, 1e-9 * a.fillVolume);
}

TEST_F(Road, WhereThereIsNoGroundThereIsNothingToFill) {
    // The ground covers x < 0 only; a building that is not ground widens the scene to x = 50. Under the
    // road's eastern half the depth image holds "nothing drawn", which is no ground at the bottom of the
    // range.
    D3Group* ground = group("ground", {"&GROUND"});
    addSquare(ground, -50, -50, 0, 50, -2);
    D3Group* house = group("house");
    addSquare(house, 0, -50, 50, 50, -2);
    std::vector<D3Group*> roots{ground, house};
    g3SetGroups(roots);
    G3RoadResult r;
    ASSERT_EQ(g3Road(kCentre, section(), r), 1);
    // The western half of the prism and the ramp at the western end.
    const double g = 2, d = g / kCutRatio;
    const double exact =
        (kWidth * g + g * g / kFillRatio) * kLength / 2 + kWidth * g * d / 2 + g * g * d / (3 * kFillRatio);
    EXPECT_NEAR(r.fillVolume, exact, 0.01 * exact);
    EXPECT_EQ(r.cutVolume, 0.0);
}

TEST_F(Road, GroundAtDeckHeightNeedsNeitherCutNorFill) {
    groundPlane(50, [](double, double) { return 0.0; });
    G3RoadResult r;
    ASSERT_EQ(g3Road(kCentre, section(), r), 1);
    EXPECT_EQ(r.cutVolume, 0.0);
    EXPECT_EQ(r.fillVolume, 0.0);
}

TEST_F(Road, WithoutGroundItStopsNamingTheGroundStep) {
    D3Group* house = group("house");
    addSquare(house, -50, -50, 50, 50, -2);
    std::vector<D3Group*> roots{house};
    g3SetGroups(roots);
    const int groups = d3CountGroups();
    G3RoadResult r;
    EXPECT_EQ(g3Road(kCentre, section(), r), 0);
    EXPECT_NE(boxTexts().find("M7272(g3AplGroundDepthNearFar())"), std::string::npos) << boxTexts();
    EXPECT_EQ(r.body, nullptr);
    EXPECT_EQ(d3CountGroups(), groups);
    EXPECT_EQ(house->faces.size(), 1);
    EXPECT_EQ(g3Road(std::span<const D3Vector>(kCentre.data(), 1), section(), r), 0); // one point
}

TEST_F(Road, BodyOnOneGroundFaceLeavesThatFaceWithAHoleAtItsOwnHeights) {
    const double s = 0.25;
    D3Group* ground = groundPlane(50, [s](double, double y) { return s * y; });
    G3RoadResult r;
    ASSERT_EQ(g3Road(kCentre, section(), r), 1);
    ASSERT_EQ(ground->faces.size(), 1);
    const D3Face& face = *ground->faces.front();
    const int n = face.count();
    ASSERT_EQ(n, 4 + r.outlinePoints + 2);
    int seams = 0;
    double xmin = 1e9, xmax = -1e9, ymin = 1e9, ymax = -1e9;
    for (int i = 0; i < n; ++i) {
        const D3Point& p = face.points[static_cast<std::size_t>(i)];
        EXPECT_NEAR(p.z, s * p.y, 1e-9) << i;
        if (p.flags & D3_POINT_SEAM) ++seams;
        if (i > 4 && i < n - 1) {
            xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
            ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
        }
    }
    EXPECT_EQ(seams, 2);
    EXPECT_TRUE(face.pointFlags & D3_POINT_SEAM);
    // The hole is the footprint: the deck with its ends 0.6 m beyond the centre line, the cut slope
    // meeting the plane at y = 6.67 and the fill slope at y = -10 (within a pixel, 0.1 m).
    EXPECT_NEAR(xmin, -30.6, 0.25);
    EXPECT_NEAR(xmax, 30.6, 0.25);
    EXPECT_NEAR(ymax, 5 / 0.75, 0.25);
    EXPECT_NEAR(ymin, -10, 0.25);
}

TEST_F(Road, AGroundOfManyFacesLosesExactlyTheFootprint) {
    // A 20 x 20 grid of 5 m faces on the plane z = y / 4: the faces the footprint crosses are cut, those
    // inside it go, the others stay as they were, and every piece stays on the plane.
    const double s = 0.25;
    D3Group* ground = group("ground", {"&GROUND"});
    for (int j = 0; j < 20; ++j)
        for (int i = 0; i < 20; ++i) {
            const double x0 = -50 + 5 * i, y0 = -50 + 5 * j, x1 = x0 + 5, y1 = y0 + 5;
            addFace(ground, {point(x0, y0, s * y0), point(x1, y0, s * y0), point(x1, y1, s * y1),
                             point(x0, y1, s * y1)});
        }
    std::vector<D3Group*> roots{ground};
    g3SetGroups(roots);
    G3RoadResult r;
    ASSERT_EQ(g3Road(kCentre, section(), r), 1);
    double area = 0;
    int untouched = 0;
    for (const D3Face& f : ground->faces) {
        const std::size_t n = f.points.size();
        double twice = 0;
        double ymin = 1e9, ymax = -1e9;
        for (std::size_t i = 0; i < n; ++i) {
            const D3Point &a = f.points[i], &b = f.points[(i + 1) % n];
            twice += a.x * b.y - b.x * a.y; // seam edges are walked both ways and cancel
            EXPECT_NEAR(a.z, s * a.y, 1e-9);
            ymin = std::min(ymin, a.y), ymax = std::max(ymax, a.y);
        }
        area += twice / 2;
        untouched += n == 4 && (ymin >= 10 || ymax <= -15);
    }
    // Faces wholly beyond the slopes' ground lines (y 6.67 and -10), with a pixel to spare.
    EXPECT_EQ(untouched, 20 * 8 + 20 * 7);
    const double footprint = 2 * 30.6 * (5 / 0.75 + 10);
    EXPECT_NEAR(area, 100.0 * 100.0 - footprint, 0.02 * footprint);
    EXPECT_GT(r.groundFacesChanged, 0);
}

TEST_F(Road, BodyFacesRunFromTheRoadToTheGround) {
    groundPlane(50, [](double, double) { return -2.0; });
    G3RoadResult r;
    ASSERT_EQ(g3Road(kCentre, section(), r), 1);
    ASSERT_NE(r.body, nullptr);
    int deck = 0, fill = 0, cut = 0;
    for (const D3Face& f : r.body->faces) {
        EXPECT_GT(f.normal[2], 0.0f);
        if (f.color == section().roadColor) {
            ++deck;
            for (const D3Point& p : f.points)
                EXPECT_GE(p.z, -2.0 - 1e-3); // the ramps end on the ground as the height map has it
        } else if (f.color == section().fill.slopeColor) {
            ++fill;
            double lowest = 1e9;
            for (const D3Point& p : f.points)
                lowest = std::min(lowest, p.z);
            EXPECT_NEAR(lowest, -2.0, 0.02); // the slope ends on the ground
        } else if (f.color == section().cut.slopeColor) {
            ++cut;
        }
    }
    EXPECT_EQ(deck, 3); // the ramp, the road, the ramp
    EXPECT_EQ(fill, 6); // three segments on two sides
    EXPECT_EQ(cut, 0);  // the cut slopes stand above the ground everywhere
}

class RoadBatch : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // The model's root groups are what is measured: none left from other tests.
        d3Initialize();
        g3Reset();
    }
};

TEST_F(RoadBatch, MeasuresTheModelsGroundWithoutAWindowAndLeavesTheModelAlone) {
    // No draw area at all: the model's root groups are measured offscreen.
    D3Group* ground = group("ground", {"&GROUND"});
    addSquare(ground, -50, -50, 50, 50, -2);
    G3RoadSection simple;
    simple.width = kWidth;
    simple.stepHeight = kStage;
    simple.cutSlopeRatio = kCutRatio;
    simple.fillSlopeRatio = kFillRatio;
    simple.fillFactor = 1.5;
    G3RoadSettings settings = g3RoadSettingsOf(simple);
    settings.changeModel = false;
    const int groups = d3CountGroups();
    G3RoadResult r;
    ASSERT_EQ(g3RoadOffscreen(kCentre, settings, r), 1);
    const double exact = 1.5 * flatVolume(2, kFillRatio);
    EXPECT_NEAR(r.fillVolume, exact, 0.01 * exact);
    EXPECT_EQ(r.cutVolume, 0.0);
    EXPECT_EQ(r.body, nullptr);
    EXPECT_EQ(d3CountGroups(), groups);
    ASSERT_EQ(ground->faces.size(), 1);
    EXPECT_EQ(ground->faces.front()->count(), 4);
    EXPECT_EQ(g3GetDrawareaCount(), 0);

    // Asked to change the model, it cuts the ground and adds the body.
    settings.changeModel = true;
    ASSERT_EQ(g3RoadOffscreen(kCentre, settings, r), 1);
    ASSERT_NE(r.body, nullptr);
    EXPECT_GT(ground->faces.front()->count(), 4);
}

TEST(RoadOffsetLine, KeepsItsDistanceAndStaysFiniteOnDegenerateLines) {
    struct Case {
        const char* what;
        std::vector<D3Vector> line;
        int side;
        std::vector<D3Vector> expected;
    };
    const std::vector<Case> cases{
        {"straight, left", {{0, 0, 0}, {10, 0, 1}}, 1, {{0, 1, 0.5}, {10, 1, 1.5}}},
        {"straight, right", {{0, 0, 0}, {10, 0, 0}}, -1, {{0, -1, 0.5}, {10, -1, 0.5}}},
        {"right angle", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, 1, {{0, 1, 0.5}, {9, 1, 0.5}, {9, 10, 0.5}}},
        {"coincident points",
         {{0, 0, 0}, {0, 0, 0}, {10, 0, 0}, {10, 0, 0}},
         1,
         {{0, 1, 0.5}, {0, 1, 0.5}, {10, 1, 0.5}, {10, 1, 0.5}}},
        {"turn-back", {{0, 0, 0}, {10, 0, 0}, {0, 0, 0}}, 1, {{0, 1, 0.5}, {10, 1, 0.5}, {0, -1, 0.5}}},
        {"one point", {{3, 4, 5}}, 1, {{4, 4, 5.5}}},
        {"no direction", {{3, 4, 5}, {3, 4, 7}}, -1, {{2, 4, 5.5}, {2, 4, 7.5}}},
    };
    for (const Case& c : cases) {
        const std::vector<D3Vector> out = g3OffsetLine(c.line, c.side, 1, 0.5);
        ASSERT_EQ(out.size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_NEAR(out[i].x, c.expected[i].x, 1e-12) << c.what << " " << i;
            EXPECT_NEAR(out[i].y, c.expected[i].y, 1e-12) << c.what << " " << i;
            EXPECT_NEAR(out[i].z, c.expected[i].z, 1e-12) << c.what << " " << i;
        }
    }
}

TEST_F(Road, DegenerateSectionsAndLinesMakeNoBrokenGeometry) {
    struct Case {
        const char* what;
        std::vector<D3Vector> centre;
        double width, cutRatio, berm;
    };
    const std::vector<Case> cases{
        {"zero width, no berm", {{-20, 0, 0}, {20, 0, 0}}, 0, 1, 0},
        {"cut slope ratio 0", {{-20, 0, 0}, {20, 0, 0}}, 6, 0, 1},
        {"coincident centre points", {{-20, 0, 0}, {-20, 0, 0}, {0, 0, 0}, {0, 0, 0}, {20, 5, 0}}, 6, 1, 1},
        {"turn-back", {{-20, 0, 0}, {10, 0, 0}, {-20, 0.0, 0}}, 6, 1, 0},
        {"all points in one place", {{1, 1, 0}, {1, 1, 0}}, 6, 1, 0},
    };
    for (const Case& c : cases) {
        g3SetGroups({});
        groundPlane(50, [](double x, double) { return 0.05 * x - 1; });
        G3RoadSettings s = section();
        s.width = c.width;
        s.cut.slopeRatio = c.cutRatio;
        s.cut.berm = s.fill.berm = c.berm;
        s.cut.steps = s.fill.steps = 2;
        G3RoadResult r;
        ASSERT_EQ(g3Road(c.centre, s, r), 1) << c.what;
        EXPECT_TRUE(std::isfinite(r.cutVolume) && std::isfinite(r.fillVolume)) << c.what;
        ASSERT_NE(r.body, nullptr) << c.what;
        for (const D3Face& f : r.body->faces) {
            EXPECT_TRUE(std::isfinite(f.normal[0]) && std::isfinite(f.normal[1]) &&
                        std::isfinite(f.normal[2]))
                << c.what;
            for (const D3Point& p : f.points)
                EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << c.what;
        }
    }
}

TEST_F(Road, ErrorFallsWithTheDepthImageResolution) {
    // Not a timing: the volumes at each resolution against the closed forms, all within 1 % from 512
    // on. The error comes from the pixels along the body's border (chiefly its cut-off ends).
    struct Ground {
        const char* what;
        std::function<double(double, double)> z;
        double cut, fill;
    };
    const Inclined inclined = inclinedVolumes(0.25);
    const std::vector<Ground> grounds{
        {"below", [](double, double) { return -2.0; }, 0, flatVolume(2, kFillRatio)},
        {"above", [](double, double) { return 2.0; }, flatVolume(2, kCutRatio), 0},
        {"inclined", [](double, double y) { return 0.25 * y; }, inclined.cut, inclined.fill},
    };
    for (const Ground& g : grounds)
        for (int resolution : {256, 512, 1024, 2048}) {
            g3SetGroups({});
            groundPlane(50, g.z);
            g3SetGroundPixelResolution(resolution);
            G3RoadResult r;
            ASSERT_EQ(g3Road(kCentre, section(), r), 1);
            auto error = [](double got, double exact) {
                return exact > 0 ? std::fabs(got - exact) / exact : got;
            };
            const double cutError = error(r.cutVolume, g.cut), fillError = error(r.fillVolume, g.fill);
            std::printf("%-8s %4d: cut %10.4f of %10.4f (%.4f %%), fill %10.4f of %10.4f (%.4f %%)\n", g.what,
                        resolution, r.cutVolume, g.cut, 100 * cutError, r.fillVolume, g.fill,
                        100 * fillError);
            if (resolution >= 512) {
                EXPECT_LT(cutError, 0.01) << g.what << " " << resolution;
                EXPECT_LT(fillError, 0.01) << g.what << " " << resolution;
            }
        }
}

} // namespace
