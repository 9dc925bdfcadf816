// The road, river and plane windows' work with the document: centre lines in path files, the face
// edits and the plane's executes as steps of the document's history (which must stay replayable
// across them), the group a build is linked under, and the section files written.
#include "app/core/road_tool.h"

#include "app/core/document.h"
#include "app/core/undo_stack.h"

#include "main_commands_fixture.h"
#include "render/drawarea.h"

#include <algorithm>
#include <array>
#include <set>
#include <tuple>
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

TEST_F(RoadTool, ReversingAFaceIsAChangeThatTheDocumentTurnsBackAndAgain) {
    D3Group* g = group("g");
    D3Face* f = square(g);
    const auto before = outline(*f);
    doc.beginChange();
    ASSERT_TRUE(planeReverseFace(g, f));
    doc.endChange("面を裏返す");
    EXPECT_EQ(doc.history().undoLabel(), "面を裏返す");
    EXPECT_LT(f->normal[2], 0);
    EXPECT_EQ(outline(*f).front(), before.back());
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(g->faces.front(), f);
    EXPECT_EQ(outline(*f), before);
    EXPECT_GT(f->normal[2], 0);
    ASSERT_TRUE(doc.redo());
    EXPECT_LT(f->normal[2], 0);
    // A face of another group is not touched.
    EXPECT_FALSE(planeReverseFace(group("other"), f));
}

// A face with a hole keeps its cut edges when it is turned over: the seam marks go with their edges.
TEST_F(RoadTool, ReversingAFaceWithAHoleKeepsItsCutEdges) {
    D3Group* slab = group("slab");
    D3Face* face = square(slab);
    PlaneDrawing d;
    d.name = PLANE_HOLE_NAME;
    d.points = {{2, 2, 0}, {4, 2, 0}, {4, 4, 0}, {2, 4, 0}};
    ASSERT_TRUE(planeExecute(d, PlaneTarget{nullptr, slab, face, true}));
    // Each edge by its two ends (either way round), and whether it is a cut.
    auto edges = [](const D3Face& f) {
        std::multiset<std::tuple<double, double, double, double, bool>> out;
        for (std::size_t i = 0; i < f.points.size(); ++i) {
            const D3Point& a = f.points[i];
            const D3Point& b = f.points[(i + 1) % f.points.size()];
            std::pair<double, double> lo{a.x, a.y}, hi{b.x, b.y};
            if (hi < lo) std::swap(lo, hi);
            out.insert({lo.first, lo.second, hi.first, hi.second, (a.flags & D3_POINT_SEAM) != 0});
        }
        return out;
    };
    const auto before = edges(*face);
    ASSERT_EQ(std::count_if(before.begin(), before.end(), [](const auto& e) { return std::get<4>(e); }), 2);
    doc.beginChange();
    ASSERT_TRUE(planeReverseFace(slab, face));
    doc.endChange("面を裏返す");
    EXPECT_EQ(edges(*face), before);
    EXPECT_LT(face->normal[2], 0);
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(edges(*face), before);
    EXPECT_GT(face->normal[2], 0);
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

// A hole with walls, then the window's own 取消 as a change of its own: the document takes back the
// 取消 (the holed face and its walls again, the very records) and then the cut, and a move of a
// building made before both still undoes and redoes.
TEST_F(RoadTool, AHoleWithWallsAndTheWindowsOwnUndoAreStepsOfTheDocumentOverTheVeryFaces) {
    D3Group* root = group("root");
    D3Group* slab = group("slab");
    D3Group* house = group("house");
    d3CreateLink(root, slab);
    D3Link* placed = d3CreateLink(root, house);
    D3Face* face = square(slab);
    const auto before = outline(*face);

    doc.beginChange();
    D3Matrix moved = d3MatrixIdentity();
    moved[12] = 7;
    d3SetLinkMatrix(placed, moved, D3_POST);
    doc.endChange("移動");

    PlaneDrawing d;
    d.name = PLANE_HOLE_NAME;
    d.makeSolid = true;
    d.height = 2;
    d.points = {{2, 2, 0}, {4, 2, 0}, {4, 4, 0}, {2, 4, 0}};
    PlaneTarget t{root, slab, face, true};
    doc.beginChange();
    ASSERT_TRUE(planeExecute(d, t));
    doc.endChange("平面作成");
    ASSERT_EQ(slab->faces.size(), 1 + 4);
    std::vector<const D3Face*> cut;
    for (const D3Face& f : slab->faces)
        cut.push_back(&f);
    EXPECT_EQ(slab->box.zmax, 2);

    doc.beginChange();
    ASSERT_TRUE(planeUndo(d));
    doc.endChange("平面作成の取消");
    ASSERT_EQ(slab->faces.size(), 1);
    EXPECT_EQ(outline(*face), before);
    EXPECT_EQ(slab->box.zmax, 0);

    ASSERT_TRUE(doc.undo()); // the 取消 taken back: the cut again, face by face
    std::vector<const D3Face*> again;
    for (const D3Face& f : slab->faces)
        again.push_back(&f);
    EXPECT_EQ(again, cut);
    EXPECT_EQ(face->points.size(), 10u);
    EXPECT_EQ(slab->box.zmax, 2);
    ASSERT_TRUE(doc.undo()); // the cut taken back
    ASSERT_EQ(slab->faces.size(), 1);
    EXPECT_EQ(outline(*face), before);
    EXPECT_EQ(slab->box.zmax, 0);
    ASSERT_TRUE(doc.undo()); // the earlier move
    EXPECT_EQ(placed->matrix[12], 0);
    ASSERT_TRUE(doc.redo());
    EXPECT_EQ(placed->matrix[12], 7);
    ASSERT_TRUE(doc.redo());
    EXPECT_EQ(slab->faces.size(), 5);
    ASSERT_TRUE(doc.redo());
    EXPECT_EQ(slab->faces.size(), 1);
}

TEST_F(RoadTool, FacesMergedIntoAGroupAreTakenOutByUndoAndPutBackByRedo) {
    D3Group* root = group("root");
    D3Group* named = group("pond");
    d3CreateLink(root, named);
    D3Face* old = square(named);
    // An earlier step, which must outlive the merge and its undo.
    doc.beginChange();
    d3CreateLink(root, group("earlier"));
    doc.endChange("earlier");
    PlaneDrawing d;
    d.name = "pond";
    d.points = {{20, 0, 0}, {30, 0, 0}, {30, 10, 0}};
    PlaneTarget t;
    t.root = root;
    clean.ui.queueAnswer(MbAnswer::Yes); // question 7324: add to the existing group
    doc.beginChange();
    ASSERT_TRUE(planeExecute(d, t));
    doc.endChange("平面作成");
    ASSERT_EQ(named->faces.size(), 2);
    const D3Face* merged = named->faces.front();
    EXPECT_EQ(named->box.xmax, 30);

    // The window's own 取消 takes the merged face out, as a change of its own.
    doc.beginChange();
    ASSERT_TRUE(planeUndo(d));
    doc.endChange("平面作成の取消");
    ASSERT_EQ(named->faces.size(), 1);
    EXPECT_EQ(named->box.xmax, 10);
    ASSERT_TRUE(doc.undo());
    ASSERT_EQ(named->faces.size(), 2);
    EXPECT_EQ(named->faces.front(), merged);
    EXPECT_EQ(named->box.xmax, 30);
    ASSERT_TRUE(doc.undo()); // the merge itself
    ASSERT_EQ(named->faces.size(), 1);
    EXPECT_EQ(named->faces.front(), old);
    EXPECT_EQ(named->box.xmax, 10);
    ASSERT_TRUE(doc.redo());
    ASSERT_EQ(named->faces.size(), 2);
    EXPECT_EQ(named->faces.front(), merged);
    EXPECT_EQ(named->faces.front()->next(), old);
    ASSERT_TRUE(doc.undo());
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(d3FindGroup("earlier"), nullptr);
}

TEST_F(RoadTool, AFaceDeletedOrMovedToAGroupOfItsOwnComesBackOnUndo) {
    D3Group* root = group("root");
    D3Group* g = group("g");
    D3Link* placed = d3CreateLink(root, g);
    D3Face* keep = square(g);
    D3Face* f = square(g);
    doc.beginChange();
    D3Matrix moved = d3MatrixIdentity();
    moved[13] = 3;
    d3SetLinkMatrix(placed, moved, D3_POST);
    doc.endChange("移動");

    doc.beginChange();
    ASSERT_TRUE(planeDeleteFace(g, f));
    doc.endChange("面の削除");
    EXPECT_EQ(g->faces.size(), 1);
    ASSERT_TRUE(doc.undo());
    ASSERT_EQ(g->faces.size(), 2);
    EXPECT_EQ(g->faces.front(), f);
    EXPECT_EQ(g->faces.front()->next(), keep);

    doc.beginChange();
    D3Group* own = planeFaceToOwnGroup(g, f);
    doc.endChange("面を別グループにする");
    ASSERT_TRUE(own);
    EXPECT_EQ(g->faces.size(), 1);
    EXPECT_EQ(own->faces.size(), 1);
    ASSERT_EQ(g->children.size(), 1u);
    EXPECT_EQ(g->children.front()->child, own);
    ASSERT_TRUE(doc.undo());
    ASSERT_EQ(g->faces.size(), 2);
    EXPECT_EQ(g->faces.front(), f);
    EXPECT_TRUE(g->children.empty());
    ASSERT_TRUE(doc.redo());
    EXPECT_EQ(g->faces.front(), keep);
    EXPECT_EQ(own->faces.size(), 1);
    ASSERT_TRUE(doc.undo());
    // The move made before both is still there to undo.
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(placed->matrix[13], 0);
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
