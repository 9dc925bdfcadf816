// The document's history over the geometry model: what a change records, and that undo puts back the
// very records, in their places, so that the file written after undo is the file written before.
#include "app/core/document.h"
#include "app/core/material_assign.h"

#include "app_core_fixture.h"
#include "geometry/change_log.h"
#include "scenefile/writer.h"

#include <cstring>
#include <fstream>
#include <sstream>

namespace {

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
        d3SetLinkMatrix(root->children[0].get(), m, D3_LOAD);
    }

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
    EXPECT_EQ(std::memcmp(&link->matrix, &before, sizeof(D3Matrix)), 0);
    ASSERT_TRUE(doc.redo());
    EXPECT_EQ(std::memcmp(&link->matrix, &moved, sizeof(D3Matrix)), 0);
}

TEST_F(History, UndoOfADeletionPutsBackTheSameGroupsInTheirPlaces) {
    const std::string original = written("before.geo");
    const std::uint64_t serial = house->serial;
    const std::vector<D3Link*> leafParents = leaf->parents;
    doc.beginChange();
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
    d3ForEachGroup([&](D3Group* g) { table.push_back(g); return 1; });
    const std::string original = written("before.geo");
    doc.beginChange();
    while (!root->children.empty())
        ASSERT_TRUE(d3DeleteGroupAll(root->children.front()->child));
    doc.endChange("削除");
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
    EXPECT_EQ(root->children.back()->child, added);
}

TEST_F(History, UndoOfColoursAndMaterialsRestoresEveryFace) {
    const std::string original = written("before.geo");
    doc.beginChange();
    AssignGroupColour(house, {1, 0, 0, 1}, nullptr);
    doc.endChange("色");
    doc.beginChange();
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
        doc.endChange("色", "colour");
    }
    EXPECT_EQ(doc.history().undoCount(), 1u);
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(house->faces.front()->color, (std::array<float, 4>{0.1f, 0.2f, 0.3f, 1.0f}));
}

TEST_F(History, TheChangedMarkFollowsUndoBackToTheSavedState) {
    doc.beginChange();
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

TEST_F(History, AChangeThatLeavesEverythingAsItWasIsNoStep) {
    D3Link* link = root->children[0].get();
    const D3Matrix before = link->matrix;
    doc.beginChange();
    D3Matrix m = d3MatrixIdentity();
    d3SetLinkMatrix(link, m, D3_LOAD);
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
    EXPECT_FALSE(doc.undo());
    EXPECT_EQ(d3CountGroups(), groups);
    EXPECT_FALSE(doc.history().canUndo());
    EXPECT_TRUE(doc.unsaved());
    EXPECT_EQ(boxCount(), 1);
}

TEST_F(History, ADocumentReplacedDuringAChangeRecordsNothing) {
    doc.beginChange();
    d3DeleteGroupUnshared(roof);
    doc.clear();
    doc.endChange("開く");
    EXPECT_FALSE(doc.history().canUndo());
    EXPECT_FALSE(d3ChangeLogOpen());
}

} // namespace
