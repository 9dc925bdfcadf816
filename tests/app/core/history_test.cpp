// The document's history over the geometry model: what a change records, and that undo puts back the
// very records, in their places, so that the file written after undo is the file written before.
#include "app/core/document.h"
#include "app/core/material_assign.h"
#include "app/core/transform_edit.h"

#include "app_core_fixture.h"
#include "geometry/change_log.h"
#include "scenefile/writer.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <tuple>

namespace {

// The fixture builds five groups with leaf shared by house and tree, plus triangles. The
// root-to-house link gets translations of 0.1 and 1/3, values that show in the written text if
// undo loses any bits.
struct History : AppCoreTest {
    Document doc;
    testing_support::TempDir dir;
    D3Group *root = nullptr, *house = nullptr, *roof = nullptr, *tree = nullptr, *leaf = nullptr;

    // root -> house -> roof, root -> tree -> leaf, house -> leaf (leaf is shared).
    void SetUp() override {
        AppCoreTest::SetUp();
        root = group("root");
        house = group("house");
        roof = group("roof");
        tree = group("tree");
        leaf = group("leaf");
        triangle(roof);
        triangle(leaf);
        triangle(house, {0.1f, 0.2f, 0.3f, 1.0f}, D3_FACE_COLOR);
        d3CreateLink(root, house);
        d3CreateLink(root, tree);
        d3CreateLink(house, roof);
        d3CreateLink(tree, leaf);
        d3CreateLink(house, leaf);
        D3Matrix m = d3MatrixIdentity();
        m[12] = 0.1;
        m[13] = 1.0 / 3.0;
        // root->children[0] is the root-to-house link, the first link made from root.
        d3SetLinkMatrix(root->children[0].get(), m, D3_LOAD);
    }

    // Saves every root group to a file in the temporary directory and returns its bytes, so two
    // states can be compared exactly as written.
    std::string written(const std::string& name) {
        const std::string path = dir.file(name);
        EXPECT_EQ(i3SaveFile(path, d3GetRootGroups(), 0, root), 1);
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(History, UndoOfAMovePutsTheMatrixBackBitForBit) {
    D3Link* link = root->children[0].get();
    const D3Matrix before = link->matrix;
    doc.beginChange();
    const D3Path path = {{nullptr, root}, {link, house}};
    ASSERT_TRUE(d3AddTravMatrixToTailLink(path, {1.1, 2.2, 3.3}, {10, 20, 30}, {1, 1, 1}, {0.5, 0.5, 0}));
    doc.endChange("移動");
    const D3Matrix moved = link->matrix;
    ASSERT_EQ(doc.history().undoLabel(), "移動");
    ASSERT_TRUE(doc.undo());
    // memcmp compares the matrix as raw bytes, so undo must restore the exact values, not close
    // ones.
    EXPECT_EQ(std::memcmp(&link->matrix, &before, sizeof(D3Matrix)), 0);
    ASSERT_TRUE(doc.redo());
    EXPECT_EQ(std::memcmp(&link->matrix, &moved, sizeof(D3Matrix)), 0);
}

TEST_F(History, UndoOfADeletionPutsBackTheSameGroupsInTheirPlaces) {
    const std::string original = written("before.geo");
    // The serial is taken before the deletion; checking it after undo shows the very same record
    // came back.
    const std::uint64_t serial = house->serial;
    const std::vector<D3Link*> leafParents = leaf->parents;
    doc.beginChange();
    // Deleting without shared groups removes house and roof, but leaf stays because tree still
    // holds it. leaf's parent list loses the house link and must come back in its old order.
    ASSERT_TRUE(d3DeleteGroupUnshared(house));
    doc.endChange("削除");
    EXPECT_EQ(d3FindGroup("house"), nullptr);
    EXPECT_EQ(d3FindGroup("roof"), nullptr);
    EXPECT_NE(written("deleted.geo"), original);

    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(d3FindGroup("house"), house);
    EXPECT_TRUE(d3IsGroupAlive(house, serial));
    EXPECT_EQ(root->children[0]->child, house);
    EXPECT_EQ(leaf->parents, leafParents);
    EXPECT_EQ(written("undone.geo"), original);

    ASSERT_TRUE(doc.redo());
    EXPECT_EQ(d3FindGroup("house"), nullptr);
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(written("again.geo"), original);
}

TEST_F(History, UndoOfDeletingARootsContentsRestoresTheTableOrder) {
    // d3DeleteGroupAll takes shared children from their other parents and moves table slots around.
    std::vector<D3Group*> table;
    // The group table order is recorded up front. After undo, both that order and each group's own
    // index must match.
    d3ForEachGroup([&](D3Group* g) { table.push_back(g); return 1; });
    const std::string original = written("before.geo");
    doc.beginChange();
    while (!root->children.empty())
        ASSERT_TRUE(d3DeleteGroupAll(root->children.front()->child));
    doc.endChange("削除");
    // Only root remains once all its contents are deleted.
    ASSERT_EQ(d3CountGroups(), 1);
    ASSERT_TRUE(doc.undo());
    std::vector<D3Group*> after;
    d3ForEachGroup([&](D3Group* g) { after.push_back(g); return 1; });
    EXPECT_EQ(after, table);
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i]->index, static_cast<int>(i));
    EXPECT_EQ(written("undone.geo"), original);
}

TEST_F(History, UndoOfGroupsReadInTakesThemOutAndRedoBringsTheSameBack) {
    const std::string original = written("before.geo");
    doc.beginChange();
    D3Group* added = group("added");
    triangle(added);
    d3CreateLink(root, added);
    doc.endChange("読み込み");
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(d3FindGroup("added"), nullptr);
    EXPECT_EQ(written("undone.geo"), original);
    ASSERT_TRUE(doc.redo());
    EXPECT_EQ(d3FindGroup("added"), added);
    // Redo restores the link from root at the end of root's children, where it was made.
    EXPECT_EQ(root->children.back()->child, added);
}

TEST_F(History, UndoOfColoursAndMaterialsRestoresEveryFace) {
    const std::string original = written("before.geo");
    doc.beginChange();
    AssignGroupColour(house, {1, 0, 0, 1}, nullptr);
    doc.endChange("色");
    doc.beginChange();
    // A second change appends a string to tree. Undoing both changes must bring the house colour
    // back and leave tree with no strings.
    d3AppendGroupString(tree, "&GROUND");
    doc.endChange("地面");
    ASSERT_TRUE(doc.undo());
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(written("undone.geo"), original);
    EXPECT_EQ(house->faces.front()->color, (std::array<float, 4>{0.1f, 0.2f, 0.3f, 1.0f}));
    EXPECT_EQ(d3GetGroupStrings(tree), nullptr);
}

TEST_F(History, SliderStepsMergeIntoOneChange) {
    for (float red : {0.2f, 0.4f, 0.6f}) {
        doc.beginChange();
        AssignGroupColour(house, {red, 0, 0, 1}, nullptr);
        // Consecutive changes with the same merge key, "colour", fold into one step. A single undo
        // therefore returns to the colour from before the first of them.
        doc.endChange("色", "colour");
    }
    EXPECT_EQ(doc.history().undoCount(), 1u);
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(house->faces.front()->color, (std::array<float, 4>{0.1f, 0.2f, 0.3f, 1.0f}));
}

TEST_F(History, TheChangedMarkFollowsUndoBackToTheSavedState) {
    doc.beginChange();
    // Two matrix sets happen within one change. Undo after markChanged(true) must clear the
    // unsaved flag, and redo must set it again.
    d3SetLinkMatrix(root->children[1].get(), d3MatrixIdentity(), D3_POST);
    D3Matrix m = d3MatrixIdentity();
    m[12] = 5;
    d3SetLinkMatrix(root->children[1].get(), m, D3_LOAD);
    doc.endChange("移動");
    doc.markChanged(true);
    ASSERT_TRUE(doc.unsaved());
    ASSERT_TRUE(doc.undo());
    EXPECT_FALSE(doc.unsaved());
    ASSERT_TRUE(doc.redo());
    EXPECT_TRUE(doc.unsaved());
}

// Points, their flags and normals, and the face's own normal: what a flip turns.
std::vector<std::tuple<double, double, double, std::uint32_t, float, float, float>> pointsOf(const D3Face& f) {
    // The face's own normal and flags follow the points as a last tuple with zero normal fields,
    // so a single comparison covers both points and face.
    std::vector<std::tuple<double, double, double, std::uint32_t, float, float, float>> points;
    for (const D3Point& p : f.points)
        points.emplace_back(p.x, p.y, p.z, p.flags, p.nx(), p.ny(), p.nz());
    points.emplace_back(f.normal[0], f.normal[1], f.normal[2], f.flags, 0.0f, 0.0f, 0.0f);
    return points;
}

TEST_F(History, UndoOfAFlipTurnsTheFacesBackAndRedoTurnsThemAgain) {
    // A face with stated normals and a cut edge, in a group below the flipped one and in the flipped one.
    D3FaceRecord rec;
    // A rectangle in the z = 0 plane. Point 1 is a seam and point 2 carries a stated normal, so a
    // flip must handle both kinds of point flag.
    rec.points.resize(4);
    rec.points[1].x = 1;
    rec.points[2].x = 1, rec.points[2].y = 2;
    rec.points[3].y = 2;
    rec.points[1].flags = D3_POINT_SEAM;
    rec.points[2].flags = D3_POINT_NORMAL;
    rec.points[2].setNormal(0, 0, 1);
    rec.flags = D3_FACE_NORMAL;
    rec.normal = {0, 0, 1};
    D3Face* own = d3AddFace(house, rec);
    D3Face* below = d3AddFace(roof, rec);
    const auto ownBefore = pointsOf(*own), belowBefore = pointsOf(*below);

    MoveEdit edit;
    edit.active = true;
    edit.path = {{nullptr, root}, {root->children[0].get(), house}};
    edit.level = 1;
    doc.beginChange();
    std::vector<FlippedGroup> turned;
    // The flip counts more than zero turned faces and fills turned. The flip step is recorded
    // inside the open change, and the face in roof, below house, is turned along with house's own
    // face.
    ASSERT_GT(moveEditFlip(edit, &turned), 0);
    doc.record("裏返す", flipStep(std::move(turned)));
    doc.endChange("移動/回転/スケール");
    const auto ownFlipped = pointsOf(*own);
    ASSERT_NE(ownFlipped, ownBefore);

    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(pointsOf(*own), ownBefore);
    EXPECT_EQ(pointsOf(*below), belowBefore);
    ASSERT_TRUE(doc.redo());
    EXPECT_EQ(pointsOf(*own), ownFlipped);
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(pointsOf(*below), belowBefore);
}

TEST_F(History, AFlipOfAGroupDeletedSinceFailsAndChangesNothing) {
    MoveEdit edit;
    edit.active = true;
    edit.path = {{nullptr, root}, {root->children[1].get(), tree}};
    edit.level = 1;
    std::vector<FlippedGroup> turned;
    ASSERT_GT(moveEditFlip(edit, &turned), 0);
    // The step is made outside any history. Once tree is deleted its undo returns false and leaves
    // the leaf's faces as they were flipped.
    std::unique_ptr<UndoStep> step = flipStep(std::move(turned));
    const auto leafFlipped = pointsOf(*leaf->faces.front());
    ASSERT_TRUE(d3DeleteGroupUnshared(tree));
    EXPECT_FALSE(step->undo());
    EXPECT_EQ(pointsOf(*leaf->faces.front()), leafFlipped);
}

TEST_F(History, AChangeThatLeavesEverythingAsItWasIsNoStep) {
    D3Link* link = root->children[0].get();
    const D3Matrix before = link->matrix;
    doc.beginChange();
    D3Matrix m = d3MatrixIdentity();
    d3SetLinkMatrix(link, m, D3_LOAD);
    // Setting the matrix and then putting it back leaves nothing different, so endChange records
    // no step.
    d3SetLinkMatrix(link, before, D3_LOAD);
    doc.endChange("移動");
    EXPECT_FALSE(doc.history().canUndo());
}

TEST_F(History, AStepWhoseRecordsWereFreedOutsideTheHistoryFailsSafely) {
    doc.beginChange();
    ASSERT_TRUE(d3DeleteGroupUnshared(roof));
    doc.endChange("削除");
    // Something freed a record without the history knowing: the step must not be replayed.
    ASSERT_TRUE(d3DeleteGroupAll(tree));
    const int groups = d3CountGroups();
    // The undo fails without changing the group count, the step is dropped, and the document stays
    // unsaved.
    EXPECT_FALSE(doc.undo());
    EXPECT_EQ(d3CountGroups(), groups);
    EXPECT_FALSE(doc.history().canUndo());
    EXPECT_TRUE(doc.unsaved());
    EXPECT_EQ(boxCount(), 1);
}

TEST_F(History, ADocumentReplacedDuringAChangeRecordsNothing) {
    doc.beginChange();
    d3DeleteGroupUnshared(roof);
    // Clearing inside an open change makes endChange record nothing and leaves the change log
    // closed.
    doc.clear();
    doc.endChange("開く");
    EXPECT_FALSE(doc.history().canUndo());
    EXPECT_FALSE(d3ChangeLogOpen());
}

} // namespace
