/*
 * Checks the three ways of removing groups from the model's slot table. A plain deletion refills
 * the freed slot with the last group. A cascading deletion takes a group and everything below it,
 * either all of it or only what no outside parent still holds. A marking deletion leaves holes in
 * the table. Each test builds a small graph with d3CreateGroup and d3CreateLink in the fixture's
 * fresh model, deletes, then reads back slot indexes, link counts and the groups liveGroups
 * returns. The Ghosts tests run DeleteGhosts and check which empty groups go and what message box
 * is recorded.
 */
#include "geometry/model.h"

#include "geometry_fixture.h"

using Deletion = GeometryTest;

TEST_F(Deletion, TheLastGroupMovesIntoTheFreedSlot) {
    D3Group* a = d3CreateGroup("a", 0, "unknown");
    D3Group* b = d3CreateGroup("b", 0, "unknown");
    D3Group* c = d3CreateGroup("c", 0, "unknown");
    D3Group* d = d3CreateGroup("d", 0, "unknown");
    // Deleting b from slot 1 of a four-slot table moves d, the last group at slot 3, into slot 1,
    // so the table shrinks to 3 while a and c keep their slots.
    EXPECT_EQ(d3DeleteGroup(b), 1);
    EXPECT_EQ(d3GroupTableSize(), 3);
    EXPECT_EQ(d->index, 1);
    EXPECT_EQ(d3GetGroupAt(1), d);
    EXPECT_EQ(a->index, 0);
    EXPECT_EQ(c->index, 2);
    // Slot 2 now holds c, the last occupant, so removing it shrinks the table to 2 without moving
    // d.
    EXPECT_EQ(d3DeleteGroup(d3GetGroupAt(2)), 1); // the last one: nothing moves
    EXPECT_EQ(d3GroupTableSize(), 2);
    EXPECT_EQ(d3GetGroupAt(1), d);
}

TEST_F(Deletion, AGroupWithChildrenStaysAsARoot) {
    D3Group* p = d3CreateGroup("p", 0, "unknown");
    D3Group* q = d3CreateGroup("q", 0, "unknown");
    D3Group* g = d3CreateGroup("g", 0, "unknown");
    D3Group* c = d3CreateGroup("c", 0, "unknown");
    d3CreateLink(p, g);
    d3CreateLink(q, g);
    d3CreateLink(g, c);
    // g has two parents and one child; as the checks below show, deleting it only cuts it from its
    // parents, so it stays findable by name as a root that still owns its link to c.
    EXPECT_EQ(d3DeleteGroup(g), 1);
    EXPECT_EQ(d3FindGroup("g"), g);
    EXPECT_TRUE(g->isRoot());
    EXPECT_EQ(g->childCount(), 1);
    EXPECT_EQ(p->childCount(), 0);
    EXPECT_EQ(q->childCount(), 0);
    EXPECT_EQ(c->parentCount(), 1);
    // No slot was freed: all four groups are still counted.
    EXPECT_EQ(d3CountGroups(), 4);
}

TEST_F(Deletion, DeleteAllTakesSharedDescendantsFromTheirOtherParentsToo) {
    // r -> a -> c, r -> b -> c, x -> c
    D3Group* r = d3CreateGroup("r", 0, "unknown");
    D3Group* a = d3CreateGroup("a", 0, "unknown");
    D3Group* b = d3CreateGroup("b", 0, "unknown");
    D3Group* c = d3CreateGroup("c", 0, "unknown");
    D3Group* x = d3CreateGroup("x", 0, "unknown");
    d3CreateLink(r, a);
    d3CreateLink(r, b);
    d3CreateLink(a, c);
    d3CreateLink(b, c);
    d3CreateLink(x, c);
    d3AddFace(c, faceWith({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    // Deleting r takes a, b and c along with c's face, even though c is also a child of x; x
    // survives with its link to c gone.
    EXPECT_EQ(d3DeleteGroupAll(r), 1);
    ASSERT_EQ(liveGroups(), std::vector<D3Group*>{x});
    // x was created fifth but ends in slot 0, because the table was compacted around it.
    EXPECT_EQ(x->index, 0);
    EXPECT_EQ(x->childCount(), 0);
}

TEST_F(Deletion, DeleteUnsharedKeepsGroupsThatHaveAnotherParent) {
    // r -> a -> c, x -> c, r -> b, a -> d
    D3Group* r = d3CreateGroup("r", 0, "unknown");
    D3Group* a = d3CreateGroup("a", 0, "unknown");
    D3Group* b = d3CreateGroup("b", 0, "unknown");
    D3Group* c = d3CreateGroup("c", 0, "unknown");
    D3Group* d = d3CreateGroup("d", 0, "unknown");
    D3Group* x = d3CreateGroup("x", 0, "unknown");
    d3CreateLink(r, a);
    d3CreateLink(r, b);
    d3CreateLink(a, c);
    d3CreateLink(a, d);
    d3CreateLink(x, c);
    (void)b;
    (void)d;
    // r, a, b and d have no parent outside the deleted part and go; c still has its link from x,
    // so c stays along with x.
    EXPECT_EQ(d3DeleteGroupUnshared(r), 1);
    std::vector<std::string> names;
    for (D3Group* g : liveGroups())
        names.push_back(g->name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"c", "x"}));
    EXPECT_EQ(c->parentCount(), 1);
    // The only parent link left on c is the one from x; the link from a went with a.
    EXPECT_EQ(d3FirstParentLink(c)->parent, x);
}

TEST_F(Deletion, MarkingDeletionLeavesHolesThatIterationsSkip) {
    D3Group* r = d3CreateGroup("r", 0, "unknown");
    D3Group* a = d3CreateGroup("a", 0, "unknown");
    D3Group* z = d3CreateGroup("z", 0, "unknown");
    D3Group* b = d3CreateGroup("b", 0, "unknown");
    d3CreateLink(r, a);
    d3CreateLink(r, b);
    // Marking deletion removes r, a and b but leaves their slots as holes, so the table size stays
    // 4 and z keeps slot 2.
    EXPECT_EQ(d3MarkDeleteGroupAll(r), 1);
    EXPECT_EQ(d3GroupTableSize(), 4);
    for (int slot : {0, 1, 3}) {
        EXPECT_EQ(d3GetGroupSlotState(slot), D3_SLOT_HOLE) << slot;
        EXPECT_EQ(d3GetGroupAt(slot), nullptr) << slot;
    }
    EXPECT_EQ(z->index, 2);
    // Counting and iteration skip the holes, so z is the only group seen.
    EXPECT_EQ(d3CountGroups(), 1);
    EXPECT_EQ(liveGroups(), std::vector<D3Group*>{z});
    // A later plain deletion may move a hole; the live group keeps a correct index.
    D3Group* w = d3CreateGroup("w", 0, "unknown");
    // Whatever slot w ends in after this deletion, it is read back through w->index, which checks
    // that the index followed any move.
    EXPECT_EQ(d3DeleteGroup(z), 1);
    EXPECT_EQ(d3GetGroupAt(w->index), w);
    EXPECT_EQ(liveGroups(), std::vector<D3Group*>{w});
}

TEST_F(Deletion, MarkingDeletionIsSafeInsideAnIteration) {
    // Three trees; each visited root deletes its tree and the next one's.
    std::vector<D3Group*> roots;
    for (int i = 0; i < 3; ++i) {
        D3Group* root = d3CreateGroup("root" + std::to_string(i), 0, "unknown");
        d3CreateLink(root, d3CreateGroup("leaf" + std::to_string(i), 0, "unknown"));
        roots.push_back(root);
    }
    std::vector<std::string> visited;
    // The callback deletes during the root walk. From root0 it marks root1's tree and then its
    // own, so the walk skips root1's hole and visits root2 next, which then deletes its own tree.
    d3ForEachRootGroup([&](D3Group* g) {
        visited.push_back(g->name);
        if (g == roots[0]) d3MarkDeleteGroupAll(roots[1]);
        d3MarkDeleteGroupAll(g);
        return 1;
    });
    EXPECT_EQ(visited, (std::vector<std::string>{"root0", "root2"}));
    // Every tree was deleted, so no live group is left.
    EXPECT_EQ(d3CountGroups(), 0);
}

TEST_F(Deletion, GroupsNotInTheTableAreRefused) {
    D3Group outsider;
    outsider.index = 0;
    d3CreateGroup("a", 0, "unknown");
    // Although its index names slot 0, the outsider is not the group held in that slot, and the
    // call returns 0.
    EXPECT_EQ(d3DeleteGroup(&outsider), 0);
    // A null group is refused by the cascading deletion as well, and group a is left in place.
    EXPECT_EQ(d3DeleteGroupAll(nullptr), 0);
    EXPECT_EQ(d3CountGroups(), 1);
}

using Ghosts = GeometryTest;

namespace {

// Creates a file-type group whose source is args[0], so args needs at least one element. It
// attaches a FILE statement labelled with the group's name that carries each argument as text with
// zero numbers.
D3Group* fileGroup(const std::string& name, std::vector<std::string> args) {
    D3Group* g = d3CreateGroup(name, D3_GROUP_FILE, args[0]);
    auto statement = std::make_unique<D3StatementCopy>();
    statement->label = name;
    statement->keyword = "FILE";
    for (auto& a : args)
        statement->args.push_back({a, 0, 0});
    // The group's statement slot takes ownership of the statement.
    d3SetGroupAttribute(g, D3_SLOT_STATEMENT, std::move(statement));
    return g;
}

} // namespace

TEST_F(Ghosts, AnEmptyChildOfAFileGroupIsRemovedAndReported) {
    D3Group* file = fileGroup("trees", {"trees.geo", "10", "abc"});
    D3Group* ghost = d3CreateGroup("trees.G", 0, "unknown");
    d3CreateLink(file, ghost);
    // The empty child is the only group removed, so the call returns 1.
    EXPECT_EQ(DeleteGhosts(file), 1);
    EXPECT_EQ(d3FindGroup("trees.G"), nullptr);
    EXPECT_EQ(d3FindGroup("trees"), file); // a root stays even when empty
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].caption, "DeleteGhosts");
    // The text lists the file group's arguments, numbered from 1, and the count of ghosts found
    // inside it, with CR LF before the second sentence.
    EXPECT_EQ(boxes()[0].text,
              "ファイル(1[trees.geo] [2]10; [3]abc;)の中に(1)の幽霊がいます。\r\n別途削除して下さい。");
}

TEST_F(Ghosts, AnEmptyFileGroupUnderARootIsItselfRemovedWithoutAMessage) {
    D3Group* root = d3CreateGroup("root", 0, "unknown");
    D3Group* file = fileGroup("f", {"f.geo"});
    d3CreateLink(root, file);
    // Here the file group has no child at all and is itself the removed group; unlike a ghost
    // found inside a file group, it gives no message box.
    EXPECT_EQ(DeleteGhosts(root), 1);
    EXPECT_EQ(liveGroups(), std::vector<D3Group*>{root});
    EXPECT_EQ(root->childCount(), 0);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(Ghosts, GroupsWithFacesOrChildrenStayAndEmptiedParentsGoToo) {
    // root -> keep (faces), root -> mid -> a -> b (all empty), root -> file -> (empty), file -> solid (faces)
    D3Group* root = d3CreateGroup("root", 0, "unknown");
    D3Group* keep = d3CreateGroup("keep", 0, "unknown");
    D3Group* mid = d3CreateGroup("mid", 0, "unknown");
    D3Group* a = d3CreateGroup("a", 0, "unknown");
    D3Group* b = d3CreateGroup("b", 0, "unknown");
    D3Group* file = fileGroup("file", {"x.geo"});
    D3Group* empty = d3CreateGroup("empty", 0, "unknown");
    D3Group* solid = d3CreateGroup("solid", 0, "unknown");
    d3AddFace(keep, faceWith({{0, 0, 0}}));
    d3AddFace(solid, faceWith({{0, 0, 0}}));
    d3CreateLink(root, keep);
    d3CreateLink(root, mid);
    d3CreateLink(mid, a);
    d3CreateLink(a, b);
    d3CreateLink(root, file);
    d3CreateLink(file, empty);
    d3CreateLink(file, solid);
    // b, a and mid go one after the other; empty goes inside the file group.
    EXPECT_EQ(DeleteGhosts(root), 4);
    std::vector<std::string> names;
    for (D3Group* g : liveGroups())
        names.push_back(g->name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"file", "keep", "root", "solid"}));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].text.find("ファイル(1[x.geo])の中に(1)"), std::string::npos) << boxes()[0].text;
    // A second pass finds nothing left to remove and returns 0.
    EXPECT_EQ(DeleteGhosts(root), 0);
}
