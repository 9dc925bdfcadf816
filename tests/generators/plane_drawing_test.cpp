// The plane drawing window's execute, undo and next create: faces and prisms from points entered in
// plan, merging by name, holes cut into a selected face, and what undo may still take back.
#include "generators/plane_drawing.h"

#include "env/config/message_catalogue.h"
#include "geomalg/solid.h"
#include "geometry/builders.h"
#include "geometry/model.h"
#include "platform/files.h"
#include "scenefile/geometry_file.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Each test starts from the loaded message catalogue, an emptied model and a single ROOT group,
// and TearDown empties the model again so that group counts and names do not carry over between
// tests.
struct PlaneDrawingTest : ::testing::Test {
    testing_support::CleanState clean;
    D3Group* root = nullptr;

    void SetUp() override {
        // The catalogue is loaded first so that message boxes carry their catalogue number in the
        // caption, which shown() reads back.
        const auto catalogue = platform::readFile(std::string(VISTRA_DATA_DIR) + "/orven/bin/ERR_MSG.txt");
        ASSERT_TRUE(catalogue);
        z3LoadMessageText(*catalogue);
        d3Initialize();
        // ROOT is created after d3Initialize, so each drawing is placed under a fresh root.
        root = d3CreateGroup("ROOT", D3_GROUP_ORDINARY, "unknown");
    }
    void TearDown() override { d3Initialize(); }

    // The catalogue numbers of the boxes shown, in order (a plain box counts as 0).
    std::vector<int> shown() const {
        std::vector<int> numbers;
        for (const auto& box : clean.ui.boxes) {
            // rfind takes the last '(' in the caption, and atoi stops at the first non-digit. A
            // caption ending in "(1062)" therefore gives 1062, and a caption without '(' gives 0.
            const auto open = box.caption.rfind('(');
            numbers.push_back(open == std::string::npos ? 0 : std::atoi(box.caption.c_str() + open + 1));
        }
        return numbers;
    }
    // Only the points are set, so every other drawing option keeps its default value.
    static PlaneDrawing drawing(std::vector<PlanePoint> points) {
        PlaneDrawing d;
        d.points = std::move(points);
        return d;
    }
    int groupCount() const {
        int n = 0;
        // The comma expression counts the group and returns 1 for each group visited.
        d3ForEachGroup([&](D3Group*) { return ++n, 1; });
        return n;
    }
};

// Both outlines are the same 3 by 2 rectangle at z 1. kClockwise runs up y first and so turns
// clockwise seen from above; the other list runs along x first.
const std::vector<PlanePoint> kClockwise{{0, 0, 1}, {0, 2, 1}, {3, 2, 1}, {3, 0, 1}};
const std::vector<PlanePoint> kCounterClockwise{{0, 0, 1}, {3, 0, 1}, {3, 2, 1}, {0, 2, 1}};

std::vector<D3Point> pointsOf(const D3Face& f) { return {f.points.begin(), f.points.end()}; }

TEST_F(PlaneDrawingTest, AFaceIsStoredCounterClockwiseWhateverWayItWasEntered) {
    // The flag says whether a notice box is expected, and only the clockwise entry produces one.
    for (const auto& [points, notice] : {std::pair{kClockwise, true}, std::pair{kCounterClockwise, false}}) {
        SCOPED_TRACE(notice);
        clean.ui.clear();
        PlaneDrawing d = drawing(points);
        ASSERT_TRUE(planeExecute(d, {root}));
        EXPECT_EQ(clean.ui.boxes.size(), notice ? 1u : 0u);
        if (notice) {
            EXPECT_EQ(clean.ui.boxes[0].text, "BalikJam");
        }
        const D3Group* g = d.made.group;
        ASSERT_EQ(g->faces.size(), 1);
        // A stored counter-clockwise rectangle has signed area +6, which is positive, and its
        // normal is +z.
        EXPECT_GT(planeSignedArea(pointsOf(*g->faces.front())), 0);
        EXPECT_FLOAT_EQ(g->faces.front()->normal[2], 1.0f);
        EXPECT_EQ(g->parents.front()->parent, root);
        EXPECT_EQ(d.name, g->name); // the name field shows the fresh name
    }
}

TEST_F(PlaneDrawingTest, ExecuteBuildsOnceUntilNextCreate) {
    PlaneDrawing d = drawing(kCounterClockwise);
    ASSERT_TRUE(planeExecute(d, {root}));
    const int groups = groupCount();
    // A second execute without planeNextCreate is refused and adds no group.
    EXPECT_FALSE(planeExecute(d, {root}));
    EXPECT_EQ(groupCount(), groups);
    planeNextCreate(d);
    EXPECT_TRUE(d.points.empty());
    d.points = kClockwise;
    d.name.clear(); // the field still shows the last group, which would be merged into
    EXPECT_TRUE(planeExecute(d, {root}));
    EXPECT_EQ(groupCount(), groups + 1);
}

TEST_F(PlaneDrawingTest, APrismIsAClosedSolidFacingOutwardForEitherWindingAndHeight) {
    for (const auto& points : {kClockwise, kCounterClockwise}) {
        // A negative height extrudes the prism downward from the base at z 1.
        for (double height : {2.5, -1.5}) {
            SCOPED_TRACE(height);
            PlaneDrawing d = drawing(points);
            d.makeSolid = true;
            d.height = height;
            ASSERT_TRUE(planeExecute(d, {root}));
            const D3Group* g = d.made.group;
            ASSERT_EQ(g->faces.size(), 6);
            EXPECT_TRUE(u2IsClosedSolid(g));
            // Every face's normal points away from the prism's centre.
            const double cx = 1.5, cy = 1, cz = 1 + height / 2;
            for (const D3Face& f : g->faces) {
                double mx = 0, my = 0, mz = 0;
                for (const D3Point& p : f.points) mx += p.x, my += p.y, mz += p.z;
                const double n = static_cast<double>(f.points.size());
                // The normal's dot product with the vector from the centre to the face centroid
                // must be positive. For height 2.5 the base centroid sits at z 1, below cz 2.25,
                // so the base normal has to point down.
                EXPECT_GT(f.normal[0] * (mx / n - cx) + f.normal[1] * (my / n - cy) + f.normal[2] * (mz / n - cz), 0);
            }
            // With a solid made, no box is expected for either winding.
            EXPECT_TRUE(clean.ui.boxes.empty());
        }
    }
}

TEST_F(PlaneDrawingTest, ANameInUseIsAskedAboutAndUndoTakesBackEveryMergedFace) {
    D3Group* wall = d3CreateGroup("WALL", D3_GROUP_ORDINARY, "unknown");
    PlaneDrawing first = drawing(kCounterClockwise);
    first.name = "WALL";
    // The No answer to the name-in-use question makes execute fail and leaves WALL without faces.
    clean.ui.queueAnswer(MbAnswer::No);
    EXPECT_FALSE(planeExecute(first, {root}));
    EXPECT_EQ(shown(), std::vector<int>{7324});
    EXPECT_TRUE(wall->faces.empty());

    clean.ui.clear();
    PlaneDrawing d = drawing(kCounterClockwise);
    d.name = "WALL";
    d.makeSolid = true;
    d.height = 3;
    const int groups = groupCount();
    // Answering Yes moves the prism's six faces into the existing WALL group. The group the prism
    // was built in is removed, so the group count stays the same.
    clean.ui.queueAnswer(MbAnswer::Yes);
    ASSERT_TRUE(planeExecute(d, {root}));
    EXPECT_EQ(wall->faces.size(), 6);
    EXPECT_TRUE(u2IsClosedSolid(wall));
    EXPECT_EQ(groupCount(), groups); // the group the prism was built in is gone
    ASSERT_TRUE(planeCanUndo(d));
    // Undo removes the merged faces but leaves the WALL group itself in the model.
    ASSERT_TRUE(planeUndo(d));
    EXPECT_TRUE(wall->faces.empty());
    EXPECT_NE(d3FindGroup("WALL"), nullptr);
}

TEST_F(PlaneDrawingTest, UndoAfterAnotherChangeOfTheModelTakesNothing) {
    PlaneDrawing d = drawing(kCounterClockwise);
    ASSERT_TRUE(planeExecute(d, {root}));
    D3Group* made = d.made.group;
    // The serial is kept so that d3IsGroupAlive can test the stale pointer after the group is
    // deleted.
    const std::uint64_t serial = made->serial;
    // Someone deletes the new group, or edits anything else, after the execute.
    d3DeleteGroupAll(made);
    // Once the model has changed after the execute, undo is unavailable, and a forced undo only
    // shows a box.
    EXPECT_FALSE(planeCanUndo(d));
    EXPECT_FALSE(planeUndo(d));
    EXPECT_EQ(shown(), std::vector<int>{1062});
    EXPECT_FALSE(d3IsGroupAlive(made, serial));

    clean.ui.clear();
    PlaneDrawing e = drawing(kClockwise);
    ASSERT_TRUE(planeExecute(e, {root}));
    // Adding any face to root counts as a later change, so undo refuses and the new group stays.
    d3AddFace(root, *e.made.group->faces.front());
    EXPECT_FALSE(planeUndo(e));
    EXPECT_NE(d3FindGroup(e.name), nullptr); // still there
}

TEST_F(PlaneDrawingTest, AHoleIsCutIntoTheSelectedFaceAndUndoGivesTheFaceBack) {
    for (bool walls : {false, true}) {
        SCOPED_TRACE(walls);
        clean.ui.clear();
        // A sloping ground face 10 by 10: z = 0.1 x.
        D3Group* ground = d3CreateGroup("G", D3_GROUP_ORDINARY, "unknown");
        // The corners at x 10 have z 1 and those at x 0 have z 0, which gives the plane z = 0.1 x.
        // The corners run counter-clockwise seen from above.
        const double square[] = {0, 0, 0, 10, 0, 1, 10, 10, 1, 0, 10, 0};
        D3Group* made = d3MakePolygonGroup(4, square);
        // The face is copied into G, and the temporary polygon group is deleted.
        D3Face* face = d3AddFace(ground, *made->faces.front());
        d3DeleteGroupAll(made);
        const std::vector<D3Point> before = pointsOf(*face);
        // The hole entered clockwise at height 0: reversed, and laid on the face's plane.
        PlaneDrawing d = drawing({{2, 2, 0}, {2, 4, 0}, {4, 4, 0}, {4, 2, 0}});
        d.name = PLANE_HOLE_NAME;
        d.makeSolid = walls;
        d.height = 2;
        const int groups = groupCount();
        // The target names the selected group and face, so execute cuts into that face instead of
        // making a new group.
        ASSERT_TRUE(planeExecute(d, {root, ground, face, true}));
        EXPECT_EQ(groupCount(), groups); // nothing but the face changes
        // With walls, the four hole edges add four faces next to the joined face.
        ASSERT_EQ(ground->faces.size(), walls ? 5 : 1);
        const D3Face* joined = d.made.faces.front();
        // The joined outline has the 4 outer corners, the 4 hole corners, and 2 repeated points
        // where a seam links the hole to the outline.
        ASSERT_EQ(joined->points.size(), 4u + 4u + 2u);
        // Hole points entered at z 0 are lifted onto the plane. For example, the corner (4, 2)
        // ends up at z 0.4.
        for (const D3Point& p : joined->points) EXPECT_NEAR(p.z, 0.1 * p.x, 1e-9);
        EXPECT_EQ(std::count_if(joined->points.begin(), joined->points.end(),
                                [](const D3Point& p) { return (p.flags & D3_POINT_SEAM) != 0; }),
                  2);
        EXPECT_EQ(shown(), walls ? (std::vector<int>{5367, 5366}) : std::vector<int>{5367});
        if (walls) {
            // Each wall runs from the hole's edge in the face up by the height, facing into the hole.
            for (std::size_t i = 1; i < d.made.faces.size(); ++i) {
                const D3Face* w = d.made.faces[i];
                double mx = 0, my = 0, low = 1e9, high = -1e9;
                // Each wall point's height is measured above the sloping face at its x, and the
                // four points are averaged to give the wall's centre in plan.
                for (const D3Point& p : w->points) mx += p.x / 4, my += p.y / 4, low = std::min(low, p.z - 0.1 * p.x),
                                                   high = std::max(high, p.z - 0.1 * p.x);
                EXPECT_NEAR(low, 0, 1e-9);
                EXPECT_NEAR(high, 2, 1e-9);
                // (3, 3) is the hole's centre, so a positive product means the wall faces into the
                // hole.
                EXPECT_GT(w->normal[0] * (3 - mx) + w->normal[1] * (3 - my), 0);
            }
        }
        // Undo restores a single face whose points match the original ones in the same order.
        ASSERT_TRUE(planeUndo(d));
        ASSERT_EQ(ground->faces.size(), 1);
        const std::vector<D3Point> after = pointsOf(*ground->faces.front());
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].x, before[i].x);
            EXPECT_EQ(after[i].z, before[i].z);
        }
    }
}

TEST_F(PlaneDrawingTest, HolesThatCannotBeCutChangeNothing) {
    D3Group* ground = d3CreateGroup("G", D3_GROUP_ORDINARY, "unknown");
    // The two lists describe the same 10 by 10 square at z 0, wound in opposite directions.
    const double ccw[] = {0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 0};
    const double cw[] = {0, 0, 0, 0, 10, 0, 10, 10, 0, 10, 0, 0};
    auto faceFrom = [&](const double* xyz) {
        D3Group* m = d3MakePolygonGroup(4, xyz);
        D3Face* f = d3AddFace(ground, *m->faces.front());
        d3DeleteGroupAll(m);
        return f;
    };
    D3Face* good = faceFrom(ccw);
    D3Face* clockwise = faceFrom(cw);
    const std::vector<PlanePoint> inside{{2, 2, 0}, {4, 2, 0}, {4, 4, 0}, {2, 4, 0}};
    // This outline reaches x 12, past the face's edge at x 10.
    const std::vector<PlanePoint> crossing{{8, 2, 0}, {12, 2, 0}, {12, 4, 0}, {8, 4, 0}};
    struct Case {
        const char* what;
        std::vector<PlanePoint> points;
        PlaneTarget target;
        int message;
    };
    const Case cases[] = {
        {"nothing selected", inside, {root}, 5338},
        {"a selection without faces", inside, {root, ground, nullptr, true}, 5339},
        {"a clockwise face", inside, {root, ground, clockwise, true}, 3380},
        {"a hole without area", {{2, 2, 0}, {3, 3, 0}, {4, 4, 0}}, {root, ground, good, true}, 3382},
        {"a hole across the outline", crossing, {root, ground, good, true}, 1349},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clean.ui.clear();
        PlaneDrawing d = drawing(c.points);
        d.name = PLANE_HOLE_NAME;
        EXPECT_FALSE(planeExecute(d, c.target));
        ASSERT_FALSE(shown().empty());
        // Each case is identified by the last box shown, since earlier boxes may also appear.
        EXPECT_EQ(shown().back(), c.message);
        // After a failure, G still has both faces, the good face keeps its 4 points, and executed
        // stays false.
        EXPECT_EQ(ground->faces.size(), 2);
        EXPECT_EQ(good->points.size(), 4u);
        EXPECT_FALSE(d.executed);
        EXPECT_EQ(d.points.size(), c.points.size()); // the points stay for another try
    }
}

TEST_F(PlaneDrawingTest, PointsAreEnteredCancelledAndRepeatsAsked) {
    PlaneDrawing d;
    // With no moving point set, next input does nothing.
    EXPECT_FALSE(planeNextInput(d));
    d.moving = PlanePoint{1, 2, 0};
    EXPECT_TRUE(planeNextInput(d));
    // A repeat of the last point is asked about, and No leaves it out.
    d.moving = PlanePoint{1, 2, 0};
    clean.ui.queueAnswer(MbAnswer::No);
    EXPECT_FALSE(planeNextInput(d));
    EXPECT_EQ(shown(), std::vector<int>{7311});
    EXPECT_EQ(d.points.size(), 1u);
    // Answering Yes accepts the repeat, so the point list holds the same point twice.
    clean.ui.queueAnswer(MbAnswer::Yes);
    d.moving = PlanePoint{1, 2, 0};
    EXPECT_TRUE(planeNextInput(d));
    EXPECT_EQ(d.points.size(), 2u);
    // Cancel removes the last entered point.
    planeCancelPoint(d);
    EXPECT_EQ(d.points.size(), 1u);
    // Execute settles the moving point, dropping it when it repeats the last one.
    d.points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    // The moving point repeats (1, 1, 0), so execute drops it and the face stays a triangle.
    d.moving = PlanePoint{1, 1, 0};
    ASSERT_TRUE(planeExecute(d, {root}));
    EXPECT_EQ(d.made.group->faces.front()->points.size(), 3u);
}

TEST_F(PlaneDrawingTest, GroundMarkAndFileAreGivenToTheNewGroup) {
    testing_support::TempDir dir;
    PlaneDrawing d = drawing(kCounterClockwise);
    // The ground mark is stored as the group string "&GROUND", and the typed name PAD is kept.
    d.groundAttribute = true;
    d.writeFile = true;
    d.outputFile = dir.file("plane.geo");
    d.name = "PAD";
    ASSERT_TRUE(planeExecute(d, {root}));
    const D3StringList* strings = d3GetGroupStrings(d.made.group);
    ASSERT_NE(strings, nullptr);
    EXPECT_EQ(strings->strings, std::vector<std::string>{"&GROUND"});
    EXPECT_EQ(d.made.group->name, "PAD");
    // The model is emptied so that the group read back can only have come from the file.
    d3Initialize();
    const D3Group* read = i3ReadGeometryFile(dir.file("plane.geo"));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->faces.size(), 1);
    EXPECT_EQ(read->faces.front()->points.size(), 4u);
    ASSERT_NE(d3GetGroupStrings(read), nullptr);
    // The ground string survives the write and the read of the geometry file.
    EXPECT_EQ(d3GetGroupStrings(read)->strings, std::vector<std::string>{"&GROUND"});
}

} // namespace
