// Roads swept from a section along a centre line: where the rails lie, the strips' faces and their
// texture coordinates, the section scaling, the section lists, and centre lines without a direction.
#include "generators/road_sweep.h"

#include "env/config/message_catalogue.h"
#include "geometry/model.h"
#include "platform/files.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct RoadSweepTest : ::testing::Test {
    testing_support::CleanState clean;
    void SetUp() override {
        const auto catalogue = platform::readFile(std::string(VISTRA_DATA_DIR) + "/orven/bin/ERR_MSG.txt");
        ASSERT_TRUE(catalogue);
        z3LoadMessageText(*catalogue);
        d3Initialize();
    }
    void TearDown() override { d3Initialize(); }

    // A section group with one polyline through the (x, z) pairs.
    static D3Group* section(std::vector<std::pair<double, double>> xz, int material = 0) {
        D3Group* g = d3CreateGroup(d3NewGroupName(), D3_GROUP_ORDINARY, "unknown");
        D3FaceRecord line;
        line.shape = D3_SHAPE_POLYLINE;
        line.material = material;
        for (auto [x, z] : xz) {
            D3Point p;
            p.x = x;
            p.z = z;
            line.points.push_back(p);
        }
        d3AddFace(g, std::move(line));
        return g;
    }
    std::string boxTexts() const {
        std::string all;
        for (const auto& b : clean.ui.boxes) all += b.caption + " " + b.text + "\n";
        return all;
    }
};

TEST_F(RoadSweepTest, RailsLieToTheRightAndKeepTheirDistanceAroundCorners) {
    // Along +y a positive offset is to the right, at +x.
    const std::vector<D3Vector> straight{{0, 0, 5}, {0, 10, 6}};
    const std::vector<D3Vector> rail = roadRail(straight, 2, 0.5);
    ASSERT_EQ(rail.size(), 2u);
    EXPECT_DOUBLE_EQ(rail[0].x, 2);
    EXPECT_DOUBLE_EQ(rail[1].y, 10);
    EXPECT_DOUBLE_EQ(rail[1].z, 6.5);
    // A right-angle turn to the right: the inner corner keeps distance 1 from both legs.
    const std::vector<D3Vector> corner{{0, 0, 0}, {0, 10, 0}, {10, 10, 0}};
    const std::vector<D3Vector> inner = roadRail(corner, 1, 0);
    ASSERT_EQ(inner.size(), 3u);
    EXPECT_NEAR(inner[1].x, 1, 1e-12);
    EXPECT_NEAR(inner[1].y, 9, 1e-12);
    const std::vector<D3Vector> outer = roadRail(corner, -1, 0);
    EXPECT_NEAR(outer[1].x, -1, 1e-12);
    EXPECT_NEAR(outer[1].y, 11, 1e-12);
}

TEST_F(RoadSweepTest, CentreLinesWithoutADirectionGiveNoNaN) {
    struct Case {
        const char* what;
        std::vector<D3Vector> centre;
        std::size_t points;
    };
    const Case cases[] = {
        {"repeated points", {{0, 0, 0}, {0, 0, 1}, {0, 5, 0}, {0, 5, 0}, {5, 5, 0}}, 3},
        {"a turn back on itself", {{0, 0, 0}, {0, 5, 0}, {0, 0, 0}}, 3},
        {"one point in plan", {{1, 1, 0}, {1, 1, 3}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<D3Vector> rail = roadRail(c.centre, 1.5, 0);
        EXPECT_EQ(rail.size(), c.points);
        for (const D3Vector& p : rail) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
    const D3Group* flat = section({{-1, 0}, {1, 0}});
    EXPECT_EQ(roadSweep(flat, std::vector<D3Vector>{{1, 1, 0}, {1, 1, 3}}), nullptr);
    EXPECT_NE(boxTexts().find("Cannot Create Road Group Data"), std::string::npos) << boxTexts();
    D3Group* road = roadSweep(flat, cases[1].centre);
    ASSERT_NE(road, nullptr);
    for (const D3Face& f : road->children.front()->child->faces)
        for (const D3Point& p : f.points) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.u()) && std::isfinite(p.v()));
}

TEST_F(RoadSweepTest, EachSectionLineBecomesAStripOfTexturedQuadrilaterals) {
    // A deck 6 wide with a 0.5 high kerb on the right, along a 10 m straight line.
    D3Group* sec = section({{-3, 0}, {3, 0}, {3, 0.5}});
    const std::vector<D3Vector> centre{{0, 0, 0}, {0, 4, 0}, {0, 10, 0}};
    D3Group* road = roadSweep(sec, centre);
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(road->source, "unknown");
    ASSERT_EQ(road->children.size(), 1u);
    const D3Group* strip = road->children.front()->child;
    ASSERT_EQ(strip->faces.size(), 4); // two strips by two segments
    double deckArea = 0;
    for (const D3Face& f : strip->faces) {
        ASSERT_EQ(f.points.size(), 4u);
        EXPECT_TRUE(f.flags & D3_FACE_NORMAL);
        const bool deck = f.points[0].z == 0 && f.points[2].z == 0;
        if (deck) {
            EXPECT_FLOAT_EQ(f.normal[2], 1.0f); // sections drawn left to right face up
            deckArea += std::fabs(f.points[1].x - f.points[0].x) * std::fabs(f.points[3].y - f.points[0].y);
            // u runs across, v along the rail in strip widths.
            EXPECT_EQ(f.points[0].u(), 0);
            EXPECT_EQ(f.points[1].u(), 1);
            EXPECT_FLOAT_EQ(f.points[3].v() - f.points[0].v(), static_cast<float>((f.points[3].y - f.points[0].y) / 6));
        }
    }
    EXPECT_DOUBLE_EQ(deckArea, 60);
}

TEST_F(RoadSweepTest, EachAxisOfASectionIsScaledOnItsOwn) {
    struct Case {
        double width, height;
        double x, z; // where the last vertex of the section (2, 0.5) ends up
    };
    const Case cases[] = {
        {8, 1, 4, 1},       // both
        {0, 1, 2, 0.5},     // width 0 leaves the section as it is
        {8, 0, 2, 0.5},     // and so does height 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        D3Group* sec = section({{-2, 0}, {2, 0.5}});
        roadScaleSection(sec, c.width, c.height);
        const D3Point& p = sec->faces.front()->points.back();
        EXPECT_DOUBLE_EQ(p.x, c.x);
        EXPECT_DOUBLE_EQ(p.z, c.z);
    }
    // A flat section still gets its width.
    D3Group* flat = section({{-2, 0}, {2, 0}});
    roadScaleSection(flat, 8, 1);
    EXPECT_DOUBLE_EQ(flat->faces.front()->points.back().x, 4);
    EXPECT_DOUBLE_EQ(flat->faces.front()->points.back().z, 0);
}

TEST_F(RoadSweepTest, SectionsWithoutUsableLinesAreReported) {
    D3Group* empty = d3CreateGroup("E", D3_GROUP_ORDINARY, "unknown");
    EXPECT_EQ(roadSweep(empty, std::vector<D3Vector>{{0, 0, 0}, {0, 1, 0}}), nullptr);
    EXPECT_NE(boxTexts().find("Undefined Line Data"), std::string::npos) << boxTexts();
    clean.ui.clear();
    EXPECT_EQ(roadSweep(section({{1, 0}}), std::vector<D3Vector>{{0, 0, 0}, {0, 1, 0}}), nullptr);
    EXPECT_NE(boxTexts().find("Line's Vertex Num 1"), std::string::npos) << boxTexts();
}

TEST_F(RoadSweepTest, SectionListsKeepFileOrderAndSkipEmptyLines) {
    EXPECT_EQ(roadParseSectionList("road2.geo\n\nfoot.geo\r\nlast.geo"),
              (std::vector<std::string>{"road2.geo", "foot.geo", "last.geo"}));
    EXPECT_STREQ(roadSectionListName(RoadMode::Road), "ROAD_SEC.set");
    EXPECT_STREQ(roadSectionListName(RoadMode::River), "RIVER_SEC.set");
}

} // namespace
