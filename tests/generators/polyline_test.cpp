// The polyline window's vertex table: stepping, appending, deleting, the count field and OK.
#include "generator_fixture.h"

#include "generators/polyline.h"

namespace {

struct PolylineTest : GeneratorStoreTest {
    LineTable table;
    LineFields fields;

    void SetUp() override {
        GeneratorStoreTest::SetUp();
        lineTableClear(table);
        lineTableOpen(table);
        lineShow(table, fields);
    }
    void type(double x, double y, double z) {
        fields.x = std::to_string(x);
        fields.y = std::to_string(y);
        fields.z = std::to_string(z);
    }
    // Enters the points with "次入力", the count field following the table as the window shows it.
    void enter(std::initializer_list<D3Vector> points) {
        fields.count = std::to_string(std::max(table.count, 1));
        for (const D3Vector& p : points) {
            type(p.x, p.y, p.z);
            ASSERT_TRUE(lineNext(table, fields)) << boxTexts();
        }
    }
};

TEST_F(PolylineTest, ANewTableShowsQuestionMarksAndTheButtonsAskForACount) {
    EXPECT_EQ(table.name, "group001");
    EXPECT_EQ(table.current, 1);
    EXPECT_EQ(fields.count, "0");
    EXPECT_EQ(fields.x, "?");
    EXPECT_FALSE(lineNext(table, fields));
    EXPECT_TRUE(shown(5335));
    EXPECT_EQ(fields.count, "いくつ？");
    EXPECT_EQ(table.count, 0);
}

TEST_F(PolylineTest, NextInputAppendsAndTheArrowsWrap) {
    enter({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    // Past the last an origin vertex was appended each time: three typed, the fourth waiting.
    EXPECT_EQ(table.count, 4);
    EXPECT_EQ(table.current, 4);
    EXPECT_EQ(fields.x, "0.000");
    type(4, 0, 0);
    ASSERT_TRUE(lineUp(table, fields)); // from the last to the first
    EXPECT_EQ(table.current, 1);
    EXPECT_EQ(fields.x, "1.000");
    ASSERT_TRUE(lineDown(table, fields)); // from the first to the last
    EXPECT_EQ(table.current, 4);
    EXPECT_EQ(fields.x, "4.000");
    ASSERT_TRUE(lineDown(table, fields));
    EXPECT_EQ(fields.x, "3.000");
}

TEST_F(PolylineTest, TheTableHoldsAHundredVertices) {
    fields.count = "1";
    for (int i = 0; i < 100; ++i) {
        type(i, 0, 0);
        ASSERT_TRUE(lineNext(table, fields));
        fields.count = std::to_string(table.count);
    }
    EXPECT_EQ(table.count, 100);
    EXPECT_EQ(table.current, 100);
    EXPECT_TRUE(shown(5336));
    EXPECT_NE(boxTexts().find("最大頂点数は100です"), std::string::npos);
    // A count typed above 100 is cut.
    fields.count = "250";
    EXPECT_TRUE(lineUp(table, fields));
    EXPECT_EQ(table.count, 100);
}

TEST_F(PolylineTest, DeleteTakesTheCurrentVertexOutFromThreeOn) {
    enter({{1, 0, 0}, {2, 0, 0}});
    // Two typed, a third (the origin) appended and shown.
    ASSERT_EQ(table.count, 3);
    ASSERT_TRUE(lineDelete(table, fields)); // the last goes: the number follows
    EXPECT_EQ(table.count, 2);
    EXPECT_EQ(table.current, 2);
    EXPECT_EQ(fields.x, "2.000");
    EXPECT_FALSE(lineDelete(table, fields));
    EXPECT_EQ(table.count, 2);

    enter({});
    table.current = 1;
    fields.count = "4";
    ASSERT_TRUE(lineReadCount(table, fields));
    table.vertices[2] = {3, 0, 0};
    table.vertices[3] = {4, 0, 0};
    ASSERT_TRUE(lineDelete(table, fields)); // the first goes; the others move down
    EXPECT_EQ(table.count, 3);
    EXPECT_EQ(table.current, 1);
    EXPECT_EQ(table.vertices[0].x, 2);
    EXPECT_EQ(table.vertices[2].x, 4);
}

TEST_F(PolylineTest, LeavingTheCountFieldFollowsItsRules) {
    enter({{1, 0, 0}, {2, 0, 0}});
    ASSERT_EQ(table.count, 3);
    // A change of a table in use is asked about; Cancel keeps the old count.
    clean.ui.queueAnswer(MbAnswer::Cancel);
    fields.count = "5";
    lineCountLeft(table, fields);
    ASSERT_EQ(clean.ui.boxes.size(), 1u);
    EXPECT_EQ(clean.ui.boxes[0].caption, "疑惑");
    EXPECT_EQ(clean.ui.boxes[0].text, "途中で総数を変更すると、データの一貫性が失われます");
    EXPECT_EQ(table.count, 3);
    EXPECT_EQ(fields.count, "3");
    clean.ui.queueAnswer(MbAnswer::Ok);
    fields.count = "5";
    lineCountLeft(table, fields);
    EXPECT_EQ(table.count, 5);
    // One vertex makes no line; more than a hundred are cut.
    fields.count = "1";
    lineCountLeft(table, fields);
    EXPECT_TRUE(shown(5337));
    EXPECT_EQ(fields.count, "いくつ？");
    EXPECT_EQ(table.count, 5);
    clean.ui.queueAnswer(MbAnswer::Ok);
    fields.count = "101";
    lineCountLeft(table, fields);
    EXPECT_TRUE(shown(5336));
    EXPECT_EQ(fields.count, "100");
    EXPECT_EQ(table.count, 100);
}

TEST_F(PolylineTest, SegmentsIgnoreRepeatedVertices) {
    EXPECT_EQ(lineSegmentCount(table), 0);
    table.count = 5;
    table.vertices[0] = {0, 0, 0};
    table.vertices[1] = {0, 0, 0};
    table.vertices[2] = {1, 0, 0};
    table.vertices[3] = {1, 0, 1};
    table.vertices[4] = {1, 0, 1};
    EXPECT_EQ(lineSegmentCount(table), 2);
    table.count = 1;
    EXPECT_EQ(lineSegmentCount(table), 0);
}

TEST_F(PolylineTest, OkMakesALineGroupUnderTheRoot) {
    enter({{1, 0, 0}, {2, 3, 0}});
    type(5, 5, 5);
    table.name = "  LINE1";
    ASSERT_EQ(lineCreate(table, fields), LineOkResult::Created) << boxTexts();
    D3Group* g = childOfRoot("LINE1");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->source, "unknown");
    ASSERT_EQ(g->faces.size(), 1);
    const D3Face& line = *g->faces.front();
    EXPECT_EQ(line.shape, D3_SHAPE_POLYLINE);
    ASSERT_EQ(line.points.size(), 3u);
    EXPECT_EQ(line.points[1].y, 3);
    EXPECT_EQ(line.points[2].z, 5); // the current vertex was stored first
    // The same name again is refused; one vertex makes nothing.
    EXPECT_EQ(lineCreate(table, fields), LineOkResult::Failed);
    EXPECT_TRUE(shown(3304));
    LineTable single;
    single.count = 1;
    LineFields f{"1", "1", "1", "1"};
    EXPECT_EQ(lineCreate(single, f), LineOkResult::TooFew);
}

} // namespace
