// A tool window's own plan view beside the main view (two offscreen draw areas): what it takes from
// the main view, its own zoom, range, display mode and grid, the model key that tells it to follow,
// and ground following read from the ground image.
#include "app/core/plan_view.h"

#include "app/core/commands.h"
#include "app/core/ground_image.h"
#include "app/core/road_tool.h"

#include "app_core_fixture.h"
#include "render/binding.h"
#include "render/context_osmesa.h"
#include "render/drawarea_scope.h"
#include "render/ground.h"
#include "render/view.h"

#include <cmath>
#include <memory>

namespace {

struct PlanViewTest : AppCoreTest {
    testing_support::TempDir dir;
    std::unique_ptr<OsmesaSurface> main, tool;

    void SetUp() override {
        AppCoreTest::SetUp();
        dir.mkdir("temp");
        clean.setOrvenEnv(dir.write("odbms.set", "HOME_PATH=" + dir.path() + "\nTEMP_PATH=temp\n"));
        wg3PrepareEnvironment();
        g3Reset();
        main = std::make_unique<OsmesaSurface>(80, 60);
        tool = std::make_unique<OsmesaSurface>(64, 64);
        ASSERT_EQ(wg3CreateWindowDrawing(*main), 0);
        ASSERT_EQ(wg3CreateWindowDrawing(*tool), 1);
        ASSERT_EQ(wg3AssignDrawarea(main.get()), 1);
    }
    void TearDown() override {
        g3Reset();
        tool.reset();
        main.reset();
        AppCoreTest::TearDown();
    }

    static D3Face* square(D3Group* g, double x0, double y0, double x1, double y1, double z) {
        D3FaceRecord rec;
        for (auto [x, y] : std::array<std::array<double, 2>, 4>{{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}}) {
            D3Point p;
            p.x = x, p.y = y, p.z = z;
            rec.points.push_back(p);
        }
        rec.flags = D3_FACE_NORMAL;
        rec.normal = {0, 0, 1};
        return d3AddFace(g, rec);
    }
    // A root holding a ground of [-50, 50]^2 at z = 0.1 x + 2 (marked "&GROUND") and a roof over part of
    // it that is not ground, shown by the main view.
    D3Group* scene() {
        D3Group* root = group("root");
        D3Group* ground = group("ground");
        d3AppendGroupString(ground, "&GROUND");
        D3FaceRecord rec;
        for (auto [x, y] : std::array<std::array<double, 2>, 4>{{{-50, -50}, {50, -50}, {50, 50}, {-50, 50}}}) {
            D3Point p;
            p.x = x, p.y = y, p.z = 0.1 * x + 2;
            rec.points.push_back(p);
        }
        rec.flags = D3_FACE_NORMAL;
        rec.normal = {0, 0, 1};
        d3AddFace(ground, rec);
        D3Group* roof = group("roof");
        square(roof, 0, 0, 20, 20, 20);
        square(roof, 60, 60, 70, 70, 20); // beyond the ground, inside the scene box
        d3CreateLink(root, ground);
        d3CreateLink(root, roof);
        D3Group* roots[] = {root};
        g3SetGroups(roots);
        return root;
    }
    double orthoWidth() {
        int code = 0;
        G3OrthoBox box;
        return g3GetOrthoView(code, box) ? box.right - box.left : 0;
    }
};

TEST_F(PlanViewTest, OpeningTakesTheMainModelInPlanFittedAndLeavesTheMainViewAlone) {
    D3Group* root = scene();
    g3SetGridSpace(2.5);
    g3SetFlag(G3_FLAG_PATH);
    ASSERT_EQ(g3GetViewMode(), G3_VIEW_PERSPECTIVE);
    const std::optional<PlanViewSource> source = planViewSourceOfCurrent();
    ASSERT_TRUE(source);
    {
        const G3DrawareaScope scope(tool.get());
        planViewOpen(*source);
        EXPECT_EQ(g3GetViewMode(), G3_VIEW_PLAN);
        ASSERT_EQ(g3GetGroups().size(), 1u);
        EXPECT_EQ(g3GetGroups().front(), root);
        EXPECT_DOUBLE_EQ(g3GetGridSpace(), 2.5);
        EXPECT_EQ(g3GetFlag(G3_FLAG_PATH), 0); // the walk is the main view's
        int code = 0;
        G3OrthoBox box;
        ASSERT_TRUE(g3GetOrthoView(code, box));
        // The whole scene, x from -50 to 70, y likewise, inside the box.
        EXPECT_LE(box.left, -50);
        EXPECT_GE(box.right, 70);
        EXPECT_LE(box.bottom, -50);
        EXPECT_GE(box.top, 70);
    }
    EXPECT_EQ(g3GetCurrentDrawarea(), 0);
    EXPECT_EQ(g3GetViewMode(), G3_VIEW_PERSPECTIVE);

    // Another document in the main view: the window's view takes it and fits it.
    D3Group* other = group("other");
    square(other, 1000, 1000, 1010, 1010, 0);
    D3Group* roots[] = {other};
    g3SetGroups(roots);
    const std::optional<PlanViewSource> next = planViewSourceOfCurrent();
    const G3DrawareaScope scope(tool.get());
    planViewFollow(*next);
    ASSERT_EQ(g3GetGroups().size(), 1u);
    EXPECT_EQ(g3GetGroups().front(), other);
    int code = 0;
    G3OrthoBox box;
    ASSERT_TRUE(g3GetOrthoView(code, box));
    EXPECT_GE(box.left, 990);
    EXPECT_LE(box.right, 1020);
}

TEST_F(PlanViewTest, ZoomRangeShiftAndDisplayModesActOnTheWindowsViewOnly) {
    scene();
    g3SetViewMode(G3_VIEW_PLAN);
    const double mainWidth = orthoWidth();
    const std::optional<PlanViewSource> source = planViewSourceOfCurrent();
    const G3DrawareaScope scope(tool.get());
    planViewOpen(*source);
    const double fitted = orthoWidth();

    ASSERT_TRUE(planViewRun(planview::ZoomIn));
    EXPECT_NEAR(orthoWidth(), fitted / 1.2, 1e-9);
    ASSERT_TRUE(planViewRun(planview::ZoomOut));
    ASSERT_TRUE(planViewRun(planview::ZoomOut));
    EXPECT_NEAR(orthoWidth(), fitted * 1.2, 1e-9);
    int code = 0;
    G3OrthoBox before, after;
    g3GetOrthoView(code, before);
    ASSERT_TRUE(planViewRun(planview::ShiftRight));
    g3GetOrthoView(code, after);
    EXPECT_GT(after.left, before.left);
    EXPECT_NEAR(after.right - after.left, before.right - before.left, 1e-9);
    ASSERT_TRUE(planViewRun(cmd::InitialView));
    EXPECT_NEAR(orthoWidth(), fitted, 1e-9);

    ASSERT_TRUE(planViewRun(cmd::WireframeMode));
    EXPECT_TRUE(planViewChecked(cmd::WireframeMode));
    ASSERT_TRUE(planViewRun(cmd::GroundOnly));
    EXPECT_TRUE(planViewChecked(cmd::GroundOnly));
    EXPECT_FALSE(planViewChecked(cmd::GroundOptionsOff));
    ASSERT_TRUE(planViewRun(planview::Measure));
    EXPECT_TRUE(planViewChecked(planview::Measure));
    ASSERT_TRUE(planViewRun(planview::Measure));
    EXPECT_FALSE(planViewChecked(planview::Measure));
    EXPECT_FALSE(planViewRun(99999));

    // "範囲": the rectangle from the window's centre to its top right corner fills the window.
    ASSERT_TRUE(planViewRun(cmd::InitialView));
    const std::optional<D3Vector> centre = planViewPoint(32, 32), corner = planViewPoint(64, 0);
    ASSERT_TRUE(centre && corner);
    ASSERT_TRUE(planViewZoomToRect(32, 32, 64, 0));
    g3GetOrthoView(code, after);
    EXPECT_NEAR(after.left, centre->x, 1e-6);
    EXPECT_NEAR(after.right, corner->x, 1e-6);
    EXPECT_NEAR(after.bottom, centre->y, 1e-6);
    EXPECT_NEAR(after.top, corner->y, 1e-6);
    EXPECT_FALSE(planViewZoomToRect(10, 10, 10, 40)); // no area

    // None of it reached the main view.
    {
        const G3DrawareaScope back(main.get());
        EXPECT_NEAR(orthoWidth(), mainWidth, 1e-9);
        EXPECT_EQ(g3GetFlag(G3_FLAG_WIREFRAME), 0);
        EXPECT_EQ(g3GetFlag(G3_FLAG_GROUND_ONLY), 0);
    }
}

TEST_F(PlanViewTest, PicksSnapToTheGridOfTheDrawAreaCurrent) {
    scene();
    g3SetGridSpace(1.0);
    const std::optional<PlanViewSource> source = planViewSourceOfCurrent();
    {
        const G3DrawareaScope scope(tool.get());
        planViewOpen(*source);
        g3SetGridSpace(5.0);
        double x = 7.4, y = 2.2;
        toolSnapToGrid(x, y);
        EXPECT_DOUBLE_EQ(x, 5.0);
        EXPECT_DOUBLE_EQ(y, 0.0);
    }
    double x = 7.4, y = 2.2;
    toolSnapToGrid(x, y);
    EXPECT_DOUBLE_EQ(x, 7.0);
    EXPECT_DOUBLE_EQ(y, 2.0);
}

TEST_F(PlanViewTest, TheModelKeyFollowsFacesGroupsAndMoves) {
    D3Group* root = scene();
    const std::uint64_t first = viewModelKey();
    EXPECT_NE(first, 0u);
    EXPECT_EQ(viewModelKey(), first); // nothing changed

    D3Link* link = root->children.front().get();
    link->matrix[14] += 5; // the ground moved up: the revision does not count it
    const std::uint64_t moved = viewModelKey();
    EXPECT_NE(moved, first);

    square(d3FindGroup("roof"), 30, 30, 40, 40, 10);
    const std::uint64_t added = viewModelKey();
    EXPECT_NE(added, moved);

    g3SetGroups({});
    EXPECT_NE(viewModelKey(), added);
}

TEST_F(PlanViewTest, GroundFollowingReadsTheGroundImageMadeOncePerModel) {
    D3Group* root = scene();
    GroundImageHeights heights;
    G3GroundPixel reference;
    ASSERT_TRUE(g3AplGroundDepthNearFar(reference, -100, 100));

    // Under the roof the ground counts, not the roof (the highest face there, at 20).
    for (auto [x, y] : std::array<std::array<double, 2>, 3>{{{10, 10}, {-30, 25}, {42, -7}}}) {
        const std::optional<double> h = heights.heightAt(x, y);
        ASSERT_TRUE(h) << x << "," << y;
        const std::optional<double> expected = g3GetGroundHeight(reference, x, y);
        ASSERT_TRUE(expected);
        EXPECT_NEAR(*h, *expected, 0.05);
        EXPECT_NEAR(*h, 0.1 * x + 2, 0.2);
    }
    // Inside the scene but with no ground under it: nothing (the point keeps its height).
    EXPECT_FALSE(heights.heightAt(65, 65));
    EXPECT_EQ(heights.builds(), 1);

    // The ground moved up by 5: the image is made again.
    root->children.front()->matrix[14] += 5;
    const std::optional<double> raised = heights.heightAt(10, 10);
    ASSERT_TRUE(raised);
    EXPECT_NEAR(*raised, 3 + 5, 0.2);
    EXPECT_EQ(heights.builds(), 2);

    // The road window's hook reads the same heights.
    const RoadGroundHeight ground = roadImageGround();
    ASSERT_TRUE(ground(10, 10));
    EXPECT_NEAR(*ground(10, 10), *raised, 1e-9);
}

} // namespace
