// The road, river and plane windows' work with the document: centre lines in path files, the face
// edits and the plane's executes as steps of the document's history (which must stay replayable
// across them), the group a build is linked under, and the section files written.
#include "app/core/road_tool.h"

#include "app/core/document.h"
#include "app/core/undo_stack.h"

#include "main_commands_fixture.h"
#include "render/drawarea.h"

#include <array>
#include <span>

namespace {

struct RoadTool : MainCommandTest {
    Document doc;
    testing_support::TempDir dir;

    // A square face of side 10 at the origin, counter-clockwise, in `g`.
    static D3Face* square(D3Group* g) {
        D3FaceRecord rec;
        for (auto [x, y] : std::array<std::array<double, 2>, 4>{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}) {
            D3Point p;
            p.x = x;
            p.y = y;
            rec.points.push_back(p);
        }
        rec.normal = {0, 0, 1};
        return d3AddFace(g, rec);
    }
    static std::vector<std::array<double, 2>> outline(const D3Face& f) {
        std::vector<std::array<double, 2>> out;
        for (const D3Point& p : f.points)
            out.push_back({p.x, p.y});
        return out;
    }
};

TEST_F(RoadTool, ACentreLineIsSavedWithItsKindAndReadBackWithoutTheUnplacedMovingPoint) {
    RoadWindow w;
    const RoadGroundHeight none;
    for (double x : {0.0, 10.0, 20.0, 30.0, 40.0}) {
        roadPick(w, x, x / 2, none);
        roadNextInput(w);
    }
    roadSetPathType(w, ROAD_PATH_SPLINE, none);
    ASSERT_EQ(w.controls.size(), 6u); // the last is the moving point, not placed
    const std::string file = dir.file("centre.geo");
    ASSERT_TRUE(roadSaveCentreLine(w, file));
    const std::string text = testing_support::readWhole(file);
    EXPECT_NE(text.find("#JALAN(5)"), std::string::npos);
    EXPECT_NE(text.find("#SPLINE"), std::string::npos);

    RoadWindow back;
    ASSERT_TRUE(roadLoadCentreLine(back, file, none));
    EXPECT_EQ(back.pathType, ROAD_PATH_SPLINE);
    ASSERT_EQ(back.controls.size(), 5u);
    EXPECT_EQ(back.controls[4].x, 40.0);
    EXPECT_EQ(back.controls[4].y, 20.0);
    EXPECT_TRUE(back.placed);
    // Five points in the curve: the build follows (5 - 1) * 5 + 1 points.
    EXPECT_EQ(roadCentreLine(back).size(), 21u);

    // A polyline is written as such; a file that is no path file leaves the line and says so.
    roadSetPathType(back, ROAD_PATH_POLYLINE, none);
    ASSERT_TRUE(roadSaveCentreLine(back, file));
    EXPECT_NE(testing_support::readWhole(file).find("#BIASA"), std::string::npos);
    const std::string bad = dir.write("bad.geo", "G=GROUP();\n");
    EXPECT_FALSE(roadLoadCentreLine(back, bad, none));
    EXPECT_EQ(back.controls.size(), 5u);
    EXPECT_TRUE(shown(1365));
}

TEST_F(RoadTool, ABuildIsLinkedUnderTheDrawAreasFirstRoot) {
    D3Group* a = group("a");
    D3Group* b = group("b");
    std::array<D3Group*, 2> roots{a, b};
    g3SetGroups(std::span<D3Group* const>(roots));
    EXPECT_EQ(toolTargetRoot(doc), a);
    g3SetGroups({});
    EXPECT_EQ(toolTargetRoot(doc), nullptr);
}

TEST_F(RoadTool, ReversingAFaceIsAStepThatTurnsItBackAndAgain) {
    D3Group* g = group("g");
    D3Face* f = square(g);
    const auto before = outline(*f);
    std::unique_ptr<UndoStep> step = planeReverseFace(g, f);
    ASSERT_TRUE(step);
    EXPECT_LT(f->normal[2], 0);
    EXPECT_EQ(outline(*f).front(), before.back());
    ASSERT_TRUE(step->undo());
    EXPECT_EQ(outline(*f), before);
    EXPECT_GT(f->normal[2], 0);
    ASSERT_TRUE(step->redo());
    EXPECT_LT(f->normal[2], 0);
    // A face of another group is not touched.
    EXPECT_FALSE(planeReverseFace(group("other"), f));
}

// A hole cut through the document: one step that undo takes back, and the steps recorded before it
// stay replayable (no face was freed behind the history's back).
TEST_F(RoadTool, AHoleCutIsUndoneByTheDocumentAndEarlierStepsStillUndo) {
    D3Group* root = group("root");
    D3Group* slab = group("slab");
    d3CreateLink(root, slab);
    D3Face* face = square(slab);
    const auto before = outline(*face);

    // An earlier step: a group made and linked.
    doc.beginChange();
    d3CreateLink(root, group("earlier"));
    doc.endChange("earlier");

    PlaneDrawing d;
    d.name = PLANE_HOLE_NAME;
    d.points = {{2, 2, 0}, {4, 2, 0}, {4, 4, 0}, {2, 4, 0}};
    PlaneTarget t;
    t.root = root;
    t.selectedGroup = slab;
    t.selectedFace = face;
    t.anythingSelected = true;
    doc.beginChange();
    ASSERT_TRUE(planeExecute(d, t));
    doc.record("hole", planeExecuteStep(d));
    doc.endChange("hole");
    ASSERT_EQ(slab->faces.size(), 1);
    EXPECT_EQ(slab->faces.front()->points.size(), 4u + 4u + 2u);
    EXPECT_EQ(slab->faces.front(), face); // the face took its hole in place

    ASSERT_TRUE(doc.undo());
    ASSERT_EQ(slab->faces.size(), 1);
    EXPECT_EQ(outline(*slab->faces.front()), before);
    ASSERT_TRUE(doc.redo());
    EXPECT_EQ(slab->faces.front()->points.size(), 10u);
    ASSERT_TRUE(doc.undo());
    // The earlier step is still there to undo.
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(d3FindGroup("earlier"), nullptr);
}

TEST_F(RoadTool, FacesMergedIntoAGroupAreTakenOutByTheStepAndPutBackByRedo) {
    D3Group* root = group("root");
    D3Group* named = group("pond");
    d3CreateLink(root, named);
    square(named);
    PlaneDrawing d;
    d.name = "pond";
    d.points = {{20, 0, 0}, {30, 0, 0}, {30, 10, 0}};
    PlaneTarget t;
    t.root = root;
    clean.ui.queueAnswer(MbAnswer::Yes); // question 7324: add to the existing group
    ASSERT_TRUE(planeExecute(d, t));
    ASSERT_EQ(named->faces.size(), 2);
    std::unique_ptr<UndoStep> step = planeExecuteStep(d);
    ASSERT_TRUE(step);
    ASSERT_TRUE(step->undo());
    EXPECT_EQ(named->faces.size(), 1);
    ASSERT_TRUE(step->redo());
    EXPECT_EQ(named->faces.size(), 2);
}

TEST_F(RoadTool, AFaceDeletedOrMovedToAGroupOfItsOwnComesBackOnUndo) {
    D3Group* g = group("g");
    D3Face* f = square(g);
    std::unique_ptr<UndoStep> step = planeDeleteFace(g, f);
    ASSERT_TRUE(step);
    EXPECT_EQ(g->faces.size(), 0);
    ASSERT_TRUE(step->undo());
    ASSERT_EQ(g->faces.size(), 1);

    std::unique_ptr<UndoStep> move;
    D3Group* own = planeFaceToOwnGroup(g, g->faces.front(), move);
    ASSERT_TRUE(own);
    ASSERT_TRUE(move);
    EXPECT_EQ(g->faces.size(), 0);
    EXPECT_EQ(own->faces.size(), 1);
    ASSERT_EQ(g->children.size(), 1u);
    EXPECT_EQ(g->children.front()->child, own);
    ASSERT_TRUE(move->undo());
    EXPECT_EQ(g->faces.size(), 1);
}

TEST_F(RoadTool, ASelectedFaceIsWrittenAsAClosedSectionAndAPlainSectionJoinsNoList) {
    D3Group* g = group("g");
    D3Face* f = square(g);
    const std::string text = planeFaceSectionText(*f);
    EXPECT_EQ(text.rfind("#ROADSECTION, CREATED BY PLANEWND FROM FACE", 0), 0u);
    EXPECT_NE(text.find("L3=LINE(V3,V0);"), std::string::npos);
    const std::string file = dir.file("square.geo");
    ASSERT_TRUE(planeWriteSection(file, text, SectionKind::Plain));
    EXPECT_EQ(testing_support::readWhole(file), text);
    // A file that cannot be written says so and reports failure.
    EXPECT_FALSE(planeWriteSection(dir.file("no/such/dir/x.geo"), text, SectionKind::Plain));
    ASSERT_FALSE(clean.ui.boxes.empty());
    EXPECT_EQ(clean.ui.boxes.back().caption, "FILE開かず");
}

} // namespace
