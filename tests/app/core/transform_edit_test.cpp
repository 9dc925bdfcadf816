/*
 * Tests the move editor. A MoveEdit opens on a path of (link, group) pairs at a level and edits
 * the matrix of the link above the current group. Each apply starts from the matrix saved at
 * opening, revert and cancel restore that matrix, and finish ends the edit and detaches a file
 * group above. A group directly under the summit can be given an intermediate ".ORG" group, chosen
 * by answers to queued message boxes, and the new group's link carries the move. Flipping faces,
 * stepping along the path and the description texts are tested as well.
 */
#include "app/core/transform_edit.h"

#include "app_core_fixture.h"

#include <algorithm>

namespace {

// chain() fills these members so the tests can reach each group and link directly.
struct TransformEdit : AppCoreTest {
    D3Group* summit = nullptr;
    D3Group* parent = nullptr;
    D3Group* child = nullptr;
    D3Link* upper = nullptr;
    D3Link* lower = nullptr;

    // summit -> parent (rotated 90 degrees about z, scaled by 2, moved) -> child (moved by 1, 2, 3).
    D3Path chain() {
        summit = group("summit");
        parent = group("parent");
        child = group("child");
        upper = d3CreateLink(summit, parent);
        lower = d3CreateLink(parent, child);
        d3SetLinkMatrix(upper, d3MatrixScale(2, 2, 2), D3_LOAD);
        d3SetLinkMatrix(upper, d3MatrixRotation(90, 0, 0, 1), D3_POST);
        d3SetLinkMatrix(upper, d3MatrixTranslation(10, 0, 0), D3_POST);
        d3SetLinkMatrix(lower, d3MatrixTranslation(1, 2, 3), D3_LOAD);
        // Each entry pairs a group with the link that reaches it from the entry above. The summit
        // has no such link, hence nullptr.
        return {{nullptr, summit}, {upper, parent}, {lower, child}};
    }

    // Counts the groups whose name contains part. It is used to count ".ORG" intermediate groups.
    static int countNamed(const std::string& part) {
        int n = 0;
        d3ForEachGroup([&](D3Group* g) {
            if (g->name.find(part) != std::string::npos) ++n;
            return 1;
        });
        return n;
    }
};

TEST_F(TransformEdit, WorldMoveUnderRotatedAndScaledParentIsExact) {
    const D3Path path = chain();
    MoveEdit edit;
    ASSERT_EQ(moveEditOpen(edit, path, 2, SELECT_GROUP), MoveOpenResult::Opened);
    const D3Matrix before = d3PathMatrix(path);
    D3Matrix upperBefore;
    d3GetLinkMatrix(upper, upperBefore);
    MoveValues values;
    // The parent link turns 90 degrees about z and scales by 2. Written straight into the child's
    // link, (1, 0, 0) would move the world by (0, 2, 0), so an exact (1, 0, 0) shows that apply
    // maps the world move into the parent's frame.
    values.translate = {1, 0, 0};
    ASSERT_EQ(moveEditApply(edit, values), 1);
    const D3Matrix after = d3PathMatrix(path);
    // Every point of the group moves by exactly (1, 0, 0) in the world.
    for (const D3Vector p : {D3Vector{0, 0, 0}, D3Vector{1, 2, 3}, D3Vector{-4, 0.5, 7}}) {
        const D3Vector a = d3TransformPoint(p, before);
        const D3Vector b = d3TransformPoint(p, after);
        EXPECT_NEAR(b.x - a.x, 1.0, 1e-9);
        EXPECT_NEAR(b.y - a.y, 0.0, 1e-9);
        EXPECT_NEAR(b.z - a.z, 0.0, 1e-9);
    }
    // Only the tail link changed.
    D3Matrix upperNow;
    d3GetLinkMatrix(upper, upperNow);
    // A tolerance of 0 requires the parent's link to be unchanged bit for bit.
    expectMatrixNear(upperNow, upperBefore, 0);
    EXPECT_EQ(boxCount(), 0);
}

TEST_F(TransformEdit, ApplyStartsFromTheSavedMatrixAndRevertRestoresIt) {
    const D3Path path = chain();
    D3Matrix original;
    d3GetLinkMatrix(lower, original);
    MoveEdit edit;
    ASSERT_EQ(moveEditOpen(edit, path, 2, SELECT_GROUP), MoveOpenResult::Opened);
    MoveValues values;
    values.rotate = {0, 0, 30};
    values.scale = {1.5, 1, 1};
    values.translate = {0, 4, 0};
    ASSERT_EQ(moveEditApply(edit, values), 1);
    D3Matrix once;
    d3GetLinkMatrix(lower, once);
    // The second apply with the same values gives the same matrix because each apply starts from
    // the matrix saved when the edit opened.
    ASSERT_EQ(moveEditApply(edit, values), 1);
    D3Matrix twice;
    d3GetLinkMatrix(lower, twice);
    expectMatrixNear(twice, once); // not compounded
    values.translate = {0, 0, 9};
    ASSERT_EQ(moveEditApply(edit, values), 1);
    ASSERT_EQ(moveEditRevert(edit), 1);
    D3Matrix reverted;
    d3GetLinkMatrix(lower, reverted);
    // After three applies, revert brings back the opening matrix exactly.
    expectMatrixNear(reverted, original, 0);
}

TEST_F(TransformEdit, CancelRestoresAndEnds) {
    const D3Path path = chain();
    D3Matrix original;
    d3GetLinkMatrix(lower, original);
    MoveEdit edit;
    ASSERT_EQ(moveEditOpen(edit, path, 2, SELECT_GROUP), MoveOpenResult::Opened);
    MoveValues values;
    values.translate = {3, 3, 3};
    moveEditApply(edit, values);
    ASSERT_EQ(moveEditCancel(edit), 1);
    EXPECT_FALSE(edit.active);
    D3Matrix now;
    d3GetLinkMatrix(lower, now);
    expectMatrixNear(now, original, 0);
    // Once cancel has ended the edit, revert has nothing to act on and returns 0.
    EXPECT_EQ(moveEditRevert(edit), 0);
}

TEST_F(TransformEdit, IntermediateGroupAppearsOnceWithUniqueNameAndKeepsPlacement) {
    D3Group* top = group("top");
    D3Group* tree = group("tree");
    D3Group* other = group("other");
    group("tree.ORG"); // a name already taken
    D3Link* summitLink = d3CreateLink(top, tree);
    D3Link* otherLink = d3CreateLink(other, tree);
    d3SetLinkMatrix(summitLink, d3MatrixTranslation(5, 6, 7), D3_LOAD);
    const D3Path path{{nullptr, top}, {summitLink, tree}};
    const D3Matrix world = d3PathMatrix(path);

    // The Yes answer accepts the intermediate group offered while the edit opens.
    clean.ui.queueAnswer(MbAnswer::Yes);
    MoveEdit edit;
    ASSERT_EQ(moveEditOpen(edit, path, 1, SELECT_GROUP), MoveOpenResult::Opened);
    EXPECT_EQ(clean.ui.boxes.front().caption, "問題発生");
    EXPECT_TRUE(shown(5313));

    // "tree.ORG" is taken, so the new group gets the next name, "tree.ORG2".
    D3Group* middle = d3FindGroup("tree.ORG2");
    ASSERT_NE(middle, nullptr);
    EXPECT_EQ(middle->source, "unknown");
    // The summit's link now leads to the new group, which leads to the tree.
    EXPECT_EQ(summitLink->child, middle);
    EXPECT_EQ(top->children.front().get(), summitLink);
    ASSERT_EQ(middle->parentCount(), 1);
    ASSERT_EQ(middle->childCount(), 1);
    EXPECT_EQ(middle->children.front()->child, tree);
    // The tree keeps its other parent and loses only the summit's link.
    EXPECT_EQ(tree->parentCount(), 2);
    EXPECT_NE(std::find(tree->parents.begin(), tree->parents.end(), otherLink), tree->parents.end());
    EXPECT_EQ(std::find(tree->parents.begin(), tree->parents.end(), summitLink), tree->parents.end());
    // The path has the new entry, the tree stays current, and nothing moved.
    ASSERT_EQ(edit.path.size(), 3u);
    // The level moves from 1 to 2 so the tree stays current below the new group, and the world
    // placement is unchanged.
    EXPECT_EQ(edit.level, 2);
    EXPECT_EQ(edit.path[1].group, middle);
    EXPECT_EQ(moveEditGroup(edit), tree);
    expectMatrixNear(d3PathMatrix(edit.path), world);

    // Applying asks nothing more and inserts nothing more.
    const int boxes = boxCount();
    MoveValues values;
    values.translate = {1, 0, 0};
    ASSERT_EQ(moveEditApply(edit, values), 1);
    ASSERT_EQ(moveEditApply(edit, values), 1);
    EXPECT_EQ(boxCount(), boxes);
    // The two groups are the pre-made "tree.ORG" and the inserted "tree.ORG2"; the two applies
    // added none.
    EXPECT_EQ(countNamed(".ORG"), 2);
    // Element 12 of the path matrix holds the x translation, so the world moved by exactly 1 along
    // x.
    EXPECT_NEAR(d3PathMatrix(edit.path)[12], world[12] + 1, 1e-9);
}

TEST_F(TransformEdit, AnIntermediateGroupPastThePathBoundIsRefusedAndLeavesNothingBehind) {
    // top -> tree -> a chain as deep as a path may be: one more group in between is one too many.
    D3Group* top = group("top");
    D3Group* tree = group("tree");
    D3Link* summitLink = d3CreateLink(top, tree);
    D3Group* last = tree;
    // From top down, this chain holds D3_MAX_PATH_PAIRS groups (top, tree, g2 and onward), so one
    // more group between top and tree would pass the bound.
    for (int i = 2; i < D3_MAX_PATH_PAIRS; ++i) {
        D3Group* next = group("g" + std::to_string(i));
        ASSERT_NE(d3CreateLink(last, next), nullptr) << i;
        last = next;
    }
    MoveEdit edit;
    // The path and level are set by hand, so moveInsertIntermediate runs on its own without the
    // opening question.
    edit.path = {{nullptr, top}, {summitLink, tree}};
    edit.level = 1;
    EXPECT_EQ(moveInsertIntermediate(edit), 0);
    EXPECT_TRUE(shown(1339));
    EXPECT_EQ(countNamed(".ORG"), 0);
    EXPECT_EQ(summitLink->child, tree);
    EXPECT_EQ(tree->parentCount(), 1);
    EXPECT_EQ(edit.path.size(), 2u);
    EXPECT_EQ(edit.level, 1);
}

TEST_F(TransformEdit, AnswersToTheIntermediateQuestion) {
    struct Case {
        MbAnswer answer;
        MoveOpenResult result;
        int message;
    };
    // No opens without an intermediate group. Cancel, or closing the box, ends the command. Each
    // choice shows its own message, and none inserts a group.
    for (const Case c : {Case{MbAnswer::No, MoveOpenResult::Opened, 5314},
                         Case{MbAnswer::Cancel, MoveOpenResult::Cancelled, 5312},
                         Case{MbAnswer::Closed, MoveOpenResult::Cancelled, 5312}}) {
        SCOPED_TRACE(answerName(c.answer));
        // The model and UI are reset for each case, so no group or box carries over between
        // answers.
        d3Initialize();
        clean.ui.clear();
        D3Group* top = group("top");
        D3Group* tree = group("tree");
        D3Link* link = d3CreateLink(top, tree);
        clean.ui.queueAnswer(c.answer);
        MoveEdit edit;
        EXPECT_EQ(moveEditOpen(edit, {{nullptr, top}, {link, tree}}, 1, SELECT_GROUP), c.result);
        EXPECT_TRUE(shown(c.message));
        EXPECT_EQ(countNamed(".ORG"), 0);
        EXPECT_EQ(link->child, tree);
        EXPECT_EQ(edit.active, c.result == MoveOpenResult::Opened);
    }
}

TEST_F(TransformEdit, ApplyUnderTheSummitOffersTheIntermediateGroupAgain) {
    D3Group* top = group("top");
    D3Group* tree = group("tree");
    D3Link* link = d3CreateLink(top, tree);
    clean.ui.queueAnswer(MbAnswer::No);
    MoveEdit edit;
    ASSERT_EQ(moveEditOpen(edit, {{nullptr, top}, {link, tree}}, 1, SELECT_GROUP), MoveOpenResult::Opened);
    clean.ui.queueAnswer(MbAnswer::Yes); // question 7309
    clean.ui.queueAnswer(MbAnswer::Yes); // the insertion box
    MoveValues values;
    values.translate = {0, 1, 0};
    // Declining at opening does not stop apply from asking again under the summit. The two Yes
    // answers insert the group, and the y translation in element 13 becomes 1.
    ASSERT_EQ(moveEditApply(edit, values), 1);
    EXPECT_TRUE(shown(7309));
    EXPECT_TRUE(shown(5313));
    EXPECT_EQ(countNamed(".ORG"), 1);
    EXPECT_EQ(moveEditGroup(edit), tree);
    EXPECT_NEAR(d3PathMatrix(edit.path)[13], 1, 1e-12);
    // Revert goes back to the placement the tree had: the new link's identity.
    ASSERT_EQ(moveEditRevert(edit), 1);
    // Revert returns to the new link's starting matrix, which puts the tree back where it was.
    EXPECT_NEAR(d3PathMatrix(edit.path)[13], 0, 1e-12);
}

// The first apply moves y by 1 on the original link. Inserting at the second apply must not add
// another 1 on top, and cancel must return y to 0.
TEST_F(TransformEdit, InsertingAtASecondApplyMovesTheGroupOnlyOnce) {
    D3Group* top = group("top");
    D3Group* tree = group("tree");
    D3Link* link = d3CreateLink(top, tree);
    clean.ui.queueAnswer(MbAnswer::No); // no intermediate group at opening
    MoveEdit edit;
    ASSERT_EQ(moveEditOpen(edit, {{nullptr, top}, {link, tree}}, 1, SELECT_GROUP), MoveOpenResult::Opened);
    MoveValues values;
    values.translate = {0, 1, 0};
    clean.ui.queueAnswer(MbAnswer::No); // question 7309: not yet
    ASSERT_EQ(moveEditApply(edit, values), 1);
    EXPECT_NEAR(d3PathMatrix(edit.path)[13], 1, 1e-12);
    clean.ui.queueAnswer(MbAnswer::Yes); // question 7309
    clean.ui.queueAnswer(MbAnswer::Yes); // the insertion box
    ASSERT_EQ(moveEditApply(edit, values), 1);
    ASSERT_EQ(edit.path.size(), 3u);
    EXPECT_NEAR(d3PathMatrix(edit.path)[13], 1, 1e-12);
    ASSERT_EQ(moveEditCancel(edit), 1);
    EXPECT_NEAR(d3PathMatrix(edit.path)[13], 0, 1e-12);
}

TEST_F(TransformEdit, ARootHasNoLinkToMove) {
    D3Group* root = group("root");
    triangle(root);
    MoveEdit edit;
    clean.ui.queueAnswer(MbAnswer::Yes);
    // The Yes answer lets the root selection open the edit, but a root has no link above it to
    // write.
    ASSERT_EQ(moveEditOpen(edit, {{nullptr, root}}, 0, SELECT_GROUP), MoveOpenResult::Opened);
    clean.ui.clear();
    MoveValues values;
    values.translate = {1, 0, 0};
    EXPECT_EQ(moveEditApply(edit, values), 0);
    EXPECT_TRUE(shown(1326));
    // Apply fails and the root's triangle keeps its second point at x = 1.
    EXPECT_EQ(root->faces.front()->points[1].x, 1);
}

// Face and same-colour selections are refused with a single information box. An empty path is also
// refused.
TEST_F(TransformEdit, OnlyAGroupSelectionOpens) {
    const D3Path path = chain();
    for (int mode : {SELECT_FACE, SELECT_SAME_COLOUR}) {
        clean.ui.clear();
        MoveEdit edit;
        EXPECT_EQ(moveEditOpen(edit, path, 2, mode), MoveOpenResult::NotSelected);
        ASSERT_EQ(boxCount(), 1);
        EXPECT_EQ(clean.ui.boxes[0].caption, "インフォメーション");
        EXPECT_FALSE(edit.active);
    }
    MoveEdit edit;
    EXPECT_EQ(moveEditOpen(edit, {}, 0, SELECT_GROUP), MoveOpenResult::NotSelected);
}

TEST_F(TransformEdit, RootSelectionAsksAndNoEndsTheCommand) {
    D3Group* root = group("root");
    MoveEdit edit;
    clean.ui.queueAnswer(MbAnswer::No);
    // Selecting a root asks first, and No ends the command.
    EXPECT_EQ(moveEditOpen(edit, {{nullptr, root}}, 0, SELECT_GROUP), MoveOpenResult::Cancelled);
    EXPECT_TRUE(shown(7300));
}

TEST_F(TransformEdit, GroupInsideAFileRootIsEditedThroughTheFileGroup) {
    D3Group* summit = group("scene");
    D3Group* file = group("house", D3_GROUP_FILE);
    D3Group* inner = group("house.ROOT");
    D3Link* a = d3CreateLink(summit, file);
    D3Link* b = d3CreateLink(file, inner);
    clean.ui.queueAnswer(MbAnswer::No);
    MoveEdit edit;
    ASSERT_EQ(moveEditOpen(edit, {{nullptr, summit}, {a, file}, {b, inner}}, 2, SELECT_GROUP),
              MoveOpenResult::Opened);
    // A group inside a file group is edited through the file group, one level up.
    EXPECT_EQ(edit.level, 1);
    EXPECT_EQ(moveEditGroup(edit), file);
}

TEST_F(TransformEdit, FinishDetachesTheFileGroupAboveAndKeepsTheMatrix) {
    D3Group* summit = group("scene");
    D3Group* file = group("house", D3_GROUP_FILE);
    D3Group* unrelated = group("shed", D3_GROUP_FILE);
    D3Group* door = group("door");
    D3Link* a = d3CreateLink(summit, file);
    D3Link* b = d3CreateLink(file, door);
    MoveEdit edit;
    ASSERT_EQ(moveEditOpen(edit, {{nullptr, summit}, {a, file}, {b, door}}, 2, SELECT_GROUP),
              MoveOpenResult::Opened);
    MoveValues values;
    values.translate = {0, 0, 2};
    ASSERT_EQ(moveEditApply(edit, values), 1);
    ASSERT_EQ(moveEditFinish(edit), 1);
    // Finish detaches only the file group on the edited path, and the door's link keeps the z
    // translation of 2 in element 14.
    EXPECT_EQ(file->type, D3_GROUP_DETACHED);
    EXPECT_EQ(unrelated->type, D3_GROUP_FILE);
    EXPECT_FALSE(edit.active);
    D3Matrix now;
    d3GetLinkMatrix(b, now);
    EXPECT_DOUBLE_EQ(now[14], 2);
}

TEST_F(TransformEdit, FlipTurnsASharedGroupOnce) {
    D3Group* top = group("top");
    D3Group* left = group("left");
    D3Group* right = group("right");
    D3Group* shared = group("shared");
    d3CreateLink(top, left);
    d3CreateLink(top, right);
    d3CreateLink(left, shared);
    d3CreateLink(right, shared);
    D3Face* face = triangle(shared);
    triangle(top);
    // "shared" is reached through both "left" and "right", yet its face must be reversed only
    // once. Reversing once puts the old last point first.
    const std::vector<D3Point> before = face->points;
    const auto revision = d3GetModelRevision();
    MoveEdit edit;
    edit.path = {{nullptr, top}};
    EXPECT_EQ(moveEditFlip(edit), 4);
    ASSERT_EQ(face->points.size(), 3u);
    EXPECT_EQ(face->points[0].x, before[2].x);
    EXPECT_EQ(face->points[0].y, before[2].y);
    EXPECT_EQ(face->points[2].x, before[0].x);
    EXPECT_GT(d3GetModelRevision(), revision);
    MoveEdit none;
    // An edit with an empty path has nothing to flip and returns -1.
    EXPECT_EQ(moveEditFlip(none), -1);
}

TEST_F(TransformEdit, FlippedFaceKeepsItsCutEdgesAndTurnsItsNormals) {
    D3Face face;
    face.points.resize(5);
    for (int i = 0; i < 5; ++i)
        face.points[static_cast<std::size_t>(i)].x = i;
    // A point's seam flag marks the edge that starts at that point.
    face.points[1].flags = D3_POINT_SEAM;                   // the edge 1 -> 2
    face.points[4].flags = D3_POINT_SEAM | D3_POINT_NORMAL; // the closing edge 4 -> 0
    face.points[4].setNormal(0, 0, 1);
    face.flags = D3_FACE_NORMAL;
    face.normal = {0, 0, 1};
    const D3Face original = face;
    flipFace(face);
    // Reversed: 4 3 2 1 0. The edge 2 -> 1 starts at index 2, the closing edge 0 -> 4 at index 4.
    for (int j = 0; j < 5; ++j) {
        const bool seam = face.points[static_cast<std::size_t>(j)].flags & D3_POINT_SEAM;
        EXPECT_EQ(seam, j == 2 || j == 4) << j;
    }
    EXPECT_EQ(face.points[0].x, 4);
    // The old point 4, now first, has its normal turned from +z to -z, and the face normal is
    // turned too.
    EXPECT_EQ(face.points[0].nz(), -1);
    EXPECT_EQ(face.normal[2], -1);
    // Flipping twice restores the original x values and flags.
    flipFace(face);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(face.points[i].x, original.points[i].x);
        EXPECT_EQ(face.points[i].flags, original.points[i].flags);
    }
}

TEST_F(TransformEdit, ParentAndChildStepsStayWithinThePath) {
    const D3Path path = chain();
    MoveEdit edit;
    ASSERT_EQ(moveEditOpen(edit, path, 2, SELECT_GROUP), MoveOpenResult::Opened);
    EXPECT_FALSE(moveEditToChild(edit));
    EXPECT_TRUE(moveEditToParent(edit));
    EXPECT_EQ(moveEditGroup(edit), parent);
    // At the deepest entry there is no child to step to. Stepping up reaches the parent at level
    // 1, but not the summit at level 0.
    EXPECT_FALSE(moveEditToParent(edit)); // the summit itself is never the current entry
    EXPECT_TRUE(moveEditToChild(edit));
    EXPECT_EQ(moveEditGroup(edit), child);
    // The selection text gives the current group's name, then its level and the count of links
    // above it.
    EXPECT_EQ(moveSelectionText(edit), "child\r\n階層：2  上からの参照：1");
}

TEST_F(TransformEdit, EffectTextNamesWhatTheMoveReaches) {
    D3Group* summit = group("scene");
    D3Group* file = group("house", D3_GROUP_FILE);
    D3Group* many = group("row");
    D3Group* moved = group("tree.ORG");
    D3Link* toFile = d3CreateLink(summit, file);
    D3Link* toMany = d3CreateLink(summit, many);
    D3Link* toMoved = d3CreateLink(file, moved);
    d3CreateLink(many, group("a"));
    d3CreateLink(many, group("b"));
    d3CreateLink(many, group("c"));
    struct Case {
        D3Path path;
        int level;
        std::string text;
    };
    // The expected text depends on what the current group is. A group with several children ("row"
    // has three, hence the 3) gets one text. A file group directly under the summit gets another.
    // A group under a file group gets a text saying the file attribute above will be released.
    const Case cases[] = {
        {{{nullptr, summit}, {toMany, many}}, 1, "一括配置された3の物体を団体移動する\r\nサミット直下\r\n"},
        {{{nullptr, summit}, {toFile, file}}, 1, "単体への操作として妥当\r\nサミット直下\r\n"},
        {{{nullptr, summit}, {toFile, file}, {toMoved, moved}},
         2,
         "既に移動された単数物体の親グループを移動する不思議な処理\r\n上位グループのファイル属性が解除される"
         "\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(moveEffectText(c.path, c.level), c.text);
}

} // namespace
