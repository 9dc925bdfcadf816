// The road window's centre line (picks, next input, cancel, spline and ground following), the
// build of the road from a section file written as the plane window writes it, and the section and
// point files.
#include "generators/road_window.h"
#include "generators/section_files.h"

#include "env/config/message_catalogue.h"
#include "geometry/model.h"
#include "platform/files.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

struct RoadWindowTest : ::testing::Test {
    testing_support::CleanState clean;
    testing_support::TempDir dir;
    void SetUp() override {
        const auto catalogue = platform::readFile(std::string(VISTRA_DATA_DIR) + "/orven/bin/ERR_MSG.txt");
        ASSERT_TRUE(catalogue);
        z3LoadMessageText(*catalogue);
        d3Initialize();
    }
    void TearDown() override { d3Initialize(); }
    std::vector<int> shown() const {
        std::vector<int> numbers;
        for (const auto& box : clean.ui.boxes) {
            const auto open = box.caption.rfind('(');
            numbers.push_back(open == std::string::npos ? 0 : std::atoi(box.caption.c_str() + open + 1));
        }
        return numbers;
    }
    static void enter(RoadWindow& w, const std::vector<std::pair<double, double>>& xy,
                      const RoadGroundHeight& ground = {}) {
        for (auto [x, y] : xy) {
            ASSERT_TRUE(roadPick(w, x, y, ground));
            ASSERT_TRUE(roadNextInput(w));
        }
    }
};

TEST_F(RoadWindowTest, PicksNextInputAndCancelBuildTheCentreLine) {
    RoadWindow w;
    EXPECT_FALSE(roadNextInput(w)); // nothing placed yet: a beep
    ASSERT_TRUE(roadPick(w, 0, 0, {}));
    ASSERT_TRUE(roadNextInput(w));
    EXPECT_FALSE(roadNextInput(w)); // the new moving point is not placed
    // The same place picked again right after: dropped, with a beep.
    EXPECT_FALSE(roadPick(w, 0, 0, {}));
    EXPECT_EQ(w.controls.size(), 1u);
    ASSERT_TRUE(roadNextInput(w));
    ASSERT_TRUE(roadPick(w, 0, 10, {}));
    EXPECT_EQ(w.controls.size(), 2u);
    roadCancelPoint(w, {});
    roadCancelPoint(w, {});
    EXPECT_EQ(w.controls.size(), 1u); // one point stays
    // Saving leaves an unplaced moving point out.
    ASSERT_TRUE(roadNextInput(w));
    EXPECT_EQ(roadSavedControls(w).size(), 1u);
}

TEST_F(RoadWindowTest, ASplineNeedsFivePointsAndFollowsTheGroundEverywhere) {
    // The ground rises 0.1 per metre in x.
    const RoadGroundHeight ground = [](double x, double) { return std::optional<double>(0.1 * x); };
    RoadWindow w;
    w.pathType = ROAD_PATH_SPLINE;
    w.groundFollow = true;
    w.groundOffset = 0.5;
    enter(w, {{0, 0}, {10, 0}, {20, 5}, {30, 0}}, ground);
    roadCancelPoint(w, ground); // the unplaced moving point
    ASSERT_EQ(w.controls.size(), 4u);
    // Four points: built as the polyline of its control points.
    EXPECT_TRUE(w.curve.empty());
    EXPECT_EQ(roadCentreLine(w).size(), 4u);
    ASSERT_TRUE(roadNextInput(w));
    ASSERT_TRUE(roadPick(w, 40, 5, ground));
    ASSERT_EQ(w.curve.size(), (5u - 1) * 5 + 1);
    for (const D3Vector& p : w.curve) EXPECT_NEAR(p.z, 0.1 * p.x + 0.5, 1e-9);
    for (const D3Vector& p : w.controls) EXPECT_NEAR(p.z, 0.1 * p.x + 0.5, 1e-9);
}

TEST_F(RoadWindowTest, TheRoadIsBuiltFromASectionFileMarkedAsGroundAndCancelled) {
    // A section drawn in the plane window: a 4 m deck from (-2, 0) to (2, 0), a kerb up to (2, 0.2).
    const std::string sectionFile =
        dir.write("deck.geo", sectionText({{-2, 0, 0}, {2, 0, 0}, {2, 0.2, 0}}, SectionSource::Points, true));
    D3Group* root = d3CreateGroup("ROOT", D3_GROUP_ORDINARY, "unknown");
    RoadWindow w;
    enter(w, {{0, 0}, {0, 50}});
    // No section chosen: the message names it.
    EXPECT_EQ(roadExecute(w, sectionFile, root), nullptr);
    EXPECT_EQ(shown(), std::vector<int>{3015});
    w.sectionName = "deck.geo";
    w.width = 8; // twice as wide, the kerb twice as high
    w.height = 0.4;
    int groupsBefore = 0;
    d3ForEachGroup([&](D3Group*) { return ++groupsBefore, 1; });
    D3Group* road = roadExecute(w, sectionFile, root);
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(w.controls.size(), 2u); // the unplaced moving point was dropped
    EXPECT_EQ(road->parents.front()->parent, root);
    ASSERT_NE(d3GetGroupStrings(road), nullptr);
    EXPECT_EQ(d3GetGroupStrings(road)->strings, std::vector<std::string>{"&GROUND"});
    double xmin = 1e9, xmax = -1e9, zmax = -1e9;
    d3ForEachGroupBelow(road, [&](D3Group* g) {
        for (const D3Face& f : g->faces)
            for (const D3Point& p : f.points) xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x), zmax = std::max(zmax, p.z);
        return 1;
    });
    EXPECT_DOUBLE_EQ(xmin, -4);
    EXPECT_DOUBLE_EQ(xmax, 4);
    EXPECT_DOUBLE_EQ(zmax, 0.4);
    // Built once; the section's own groups are gone again.
    EXPECT_EQ(roadExecute(w, sectionFile, root), nullptr);
    int groupsAfter = 0;
    d3ForEachGroup([&](D3Group*) { return ++groupsAfter, 1; });
    EXPECT_EQ(groupsAfter, groupsBefore + 1 + 2); // the road and a strip group per section line
    EXPECT_TRUE(roadCancel(w));
    EXPECT_FALSE(roadExists(w));
    EXPECT_TRUE(root->children.empty());
    // A section file that cannot be read is reported.
    clean.ui.clear();
    EXPECT_EQ(roadExecute(w, dir.file("missing.geo"), root), nullptr);
    EXPECT_FALSE(clean.ui.boxes.empty());
}

TEST_F(RoadWindowTest, SectionAndPointFilesKeepTheirDigits) {
    // The face form closes the outline and keeps survey coordinates to the millimetre.
    const std::string face = sectionText({{-35123.456, 123456.789, 12.5}, {-35120, 123456.789, 12.5}, {-35120, 123460, 13}},
                                         SectionSource::Face, false);
    EXPECT_EQ(face.rfind("#ROADSECTION, CREATED BY PLANEWND FROM FACE\n", 0), 0u);
    EXPECT_NE(face.find("C0=COORD(-35123.456,123456.789,12.5);"), std::string::npos) << face;
    EXPECT_NE(face.find("L2=LINE(V2,V0);"), std::string::npos);
    EXPECT_NE(face.find("GROUP_LINE(G,L0,L1,L2);"), std::string::npos);
    // The point form of a road section maps the plane's y to z and stays open.
    const std::string pts = sectionText({{-2, 0.25, 0}, {2, 0.5, 0}}, SectionSource::Points, true);
    EXPECT_NE(pts.find("C1=COORD(2,0,0.5);"), std::string::npos) << pts;
    EXPECT_EQ(pts.find("L1="), std::string::npos);
    // pnts.dat: every point line is read, whatever the count line says.
    const std::vector<PlanePoint> points{{1.5, -2, 3}, {-35123.456, 123456.789, 0}};
    const std::string text = pointFileText(points);
    EXPECT_EQ(text.rfind("2 個の点が入力されている\n", 0), 0u);
    std::string lying = text;
    lying.replace(0, 1, "9");
    const auto back = parsePointFile(lying);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, points);
    EXPECT_FALSE(parsePointFile("1 個\nnot a point\n"));
    // The section list gets a name once.
    const std::string list = dir.write("ROAD_SEC.set", "road2.geo\n");
    ASSERT_TRUE(sectionListAdd(list, "/some/where/deck.geo"));
    ASSERT_TRUE(sectionListAdd(list, "deck.geo"));
    EXPECT_EQ(roadParseSectionList(testing_support::readWhole(list)),
              (std::vector<std::string>{"road2.geo", "deck.geo"}));
}

} // namespace
