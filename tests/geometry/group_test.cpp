/*
 * Checks the group table. Groups fill slots in creation order and keep their handles as the table
 * grows, while lookups and iterations see only live slots. A slot can be switched between live and
 * regenerating. Further tests cover generated and renumbered names, walks over the parent and
 * child link lists, and the attribute slots a group owns, where Tracked counts how often a stored
 * value is destroyed.
 */
#include "geometry/model.h"

#include "geometry_fixture.h"

using GroupTable = GeometryTest;

TEST_F(GroupTable, CreatedGroupsAreAppendedWithCopiedNames) {
    std::string name = "tree";
    D3Group* a = d3CreateGroup(name, D3_GROUP_FILE, "tree.geo");
    // Changing name after the call leaves a's name as it was, so the group holds its own copy.
    name = "changed";
    D3Group* b = d3CreateGroup("house", D3_GROUP_ORDINARY, "unknown");
    EXPECT_EQ(a->name, "tree");
    EXPECT_EQ(a->source, "tree.geo");
    EXPECT_EQ(a->type, D3_GROUP_FILE);
    EXPECT_EQ(a->index, 0);
    EXPECT_EQ(b->index, 1);
    EXPECT_EQ(d3GetGroupAt(1), b);
    EXPECT_EQ(a->material, 0);
    EXPECT_FALSE(a->box.valid);
    EXPECT_EQ(d3CountGroups(), 2);
    EXPECT_STREQ(d3GetGroupName(b), "house");
    // A null group gives a null name.
    EXPECT_EQ(d3GetGroupName(nullptr), nullptr);
}

TEST_F(GroupTable, TableGrowsPastItsFirstHundredSlotsKeepingHandles) {
    std::vector<D3Group*> groups;
    // 250 groups take the table well past a hundred slots, and every pointer created before the
    // growth must still match its slot.
    for (int i = 0; i < 250; ++i)
        groups.push_back(d3CreateGroup("g" + std::to_string(i), 0, "unknown"));
    for (int i = 0; i < 250; ++i) {
        EXPECT_EQ(groups[i]->index, i);
        EXPECT_EQ(d3GetGroupAt(i), groups[i]);
    }
    EXPECT_EQ(d3FindGroup("g249"), groups[249]);
}

TEST_F(GroupTable, FindReturnsTheFirstLiveGroupInTableOrder) {
    D3Group* first = d3CreateGroup("twin", 0, "unknown");
    D3Group* second = d3CreateGroup("twin", 0, "unknown");
    EXPECT_EQ(d3FindGroup("twin"), first);
    // A regenerating slot is skipped by lookup and count, so the second twin is found and only one
    // group is counted.
    d3SetGroupSlotState(first->index, D3_SLOT_REGENERATING);
    EXPECT_EQ(d3FindGroup("twin"), second);
    // Name lookup is case-sensitive.
    EXPECT_EQ(d3FindGroup("Twin"), nullptr);
    EXPECT_EQ(d3CountGroups(), 1);
}

TEST_F(GroupTable, IterationsStopWhenTheCallbackSaysSoAndVisitOnlyRoots) {
    D3Group* a = d3CreateGroup("a", 0, "unknown");
    D3Group* b = d3CreateGroup("b", 0, "unknown");
    D3Group* c = d3CreateGroup("c", 0, "unknown");
    d3CreateLink(a, b);
    std::vector<std::string> seen;
    // The callback returns false on b, which stops the walk before c and makes d3ForEachGroup
    // return 0.
    EXPECT_EQ(d3ForEachGroup([&](D3Group* g) {
                  seen.push_back(g->name);
                  return g != b;
              }),
              0);
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
    seen.clear();
    // b has a parent, so the root walk sees only a and c, and returns 1 because it was never
    // stopped.
    EXPECT_EQ(d3ForEachRootGroup([&](D3Group* g) {
                  seen.push_back(g->name);
                  return 1;
              }),
              1);
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(d3GetRootGroups(), (std::vector<D3Group*>{a, c}));
}

TEST_F(GroupTable, TheWalkBelowAGroupMeetsEachGroupOnceParentsFirst) {
    // top -> left -> shared, top -> right -> shared, shared -> leaf; other stays outside.
    D3Group* top = d3CreateGroup("top", 0, "unknown");
    D3Group* left = d3CreateGroup("left", 0, "unknown");
    D3Group* right = d3CreateGroup("right", 0, "unknown");
    D3Group* shared = d3CreateGroup("shared", 0, "unknown");
    D3Group* leaf = d3CreateGroup("leaf", 0, "unknown");
    d3CreateGroup("other", 0, "unknown");
    d3CreateLink(top, left);
    d3CreateLink(top, right);
    d3CreateLink(left, shared);
    d3CreateLink(right, shared);
    d3CreateLink(shared, leaf);
    std::vector<std::string> seen;
    EXPECT_EQ(d3ForEachGroupBelow(top, [&](D3Group* g) {
                  seen.push_back(g->name);
                  return 1;
              }),
              1);
    // The walk goes depth first, parents before children: shared is reached through left and is
    // not visited again when right leads to it.
    EXPECT_EQ(seen, (std::vector<std::string>{"top", "left", "shared", "leaf", "right"}));
    seen.clear();
    // Returning false at shared ends the whole walk with 0, so leaf and right are never reached.
    EXPECT_EQ(d3ForEachGroupBelow(top, [&](D3Group* g) {
                  seen.push_back(g->name);
                  return g != shared;
              }),
              0);
    EXPECT_EQ(seen, (std::vector<std::string>{"top", "left", "shared"}));
    // A null start visits nothing and reports a full walk.
    EXPECT_EQ(d3ForEachGroupBelow(nullptr, [](D3Group*) { return 0; }), 1);
}

TEST_F(GroupTable, SlotStatesAcceptOnlyLiveAndRegeneratingOnOccupiedSlots) {
    D3Group* a = d3CreateGroup("a", 0, "unknown");
    EXPECT_EQ(d3GetGroupSlotState(a->index), D3_SLOT_LIVE);
    // A live slot cannot be made a hole, and slot 5 holds no group, so both calls return 0 and
    // slot 5 reports -1.
    EXPECT_EQ(d3SetGroupSlotState(a->index, D3_SLOT_HOLE), 0);
    EXPECT_EQ(d3SetGroupSlotState(5, D3_SLOT_LIVE), 0);
    EXPECT_EQ(d3GetGroupSlotState(5), -1);
    EXPECT_EQ(d3SetGroupSlotState(a->index, D3_SLOT_REGENERATING), 1);
    EXPECT_EQ(liveGroups().size(), 0u);
    EXPECT_EQ(d3SetGroupSlotState(a->index, D3_SLOT_LIVE), 1);
    EXPECT_EQ(liveGroups().size(), 1u);
}

TEST_F(GroupTable, NewNamesSkipUsedOnesAndCountEveryTry) {
    d3CreateGroup("GRP2", 0, "unknown");
    // Each call tries the next GRPn number and skips used names: GRP1 is free, but GRP2 exists, so
    // the second call goes on to GRP3.
    EXPECT_EQ(d3NewGroupName(), "GRP1");
    EXPECT_EQ(d3NewGroupName(), "GRP3"); // GRP2 was tried and skipped
    EXPECT_EQ(d3NewGroupName(), "GRP4");
    // Reinitialising restarts the numbering at 1.
    d3Initialize();
    EXPECT_EQ(d3NewGroupName(), "GRP1");
}

TEST_F(GroupTable, RenumberingNamesGroupsBySlotAndCountsSavedCharacters) {
    d3CreateGroup("alpha", 0, "unknown");
    D3Group* hole = d3CreateGroup("b", 0, "unknown");
    D3Group* c = d3CreateGroup("GRP12345", 0, "unknown");
    d3MarkDeleteGroupAll(hole);
    // alpha -> G0 saves 3, GRP12345 -> G2 saves 6.
    EXPECT_EQ(d3RenumberGroups(), 9);
    EXPECT_EQ(d3GetGroupAt(0)->name, "G0");
    EXPECT_EQ(c->name, "G2");
    d3CreateGroup("x", 0, "unknown");
    // alpha and c are already named G0 and G2 and stay as they are, so the total is x's change
    // alone.
    EXPECT_EQ(d3RenumberGroups(), -1); // x -> G3 costs one more character
}

TEST_F(GroupTable, LinkAccessorsWalkBothListsInCreationOrder) {
    D3Group* p = d3CreateGroup("p", 0, "unknown");
    D3Group* q = d3CreateGroup("q", 0, "unknown");
    D3Group* a = d3CreateGroup("a", 0, "unknown");
    D3Group* b = d3CreateGroup("b", 0, "unknown");
    D3Link* pa = d3CreateLink(p, a);
    D3Link* pb = d3CreateLink(p, b);
    D3Link* qa = d3CreateLink(q, a);
    EXPECT_EQ(d3FirstChildLink(p), pa);
    EXPECT_EQ(d3NextChildLink(p, pa), pb);
    EXPECT_EQ(d3NextChildLink(p, pb), nullptr);
    EXPECT_EQ(d3FirstParentLink(a), pa);
    EXPECT_EQ(d3NextParentLink(a, pa), qa);
    EXPECT_EQ(d3NextParentLink(a, qa), nullptr);
    EXPECT_EQ(d3FirstChildLink(a), nullptr);
    EXPECT_EQ(d3FirstChildLink(nullptr), nullptr);
}

namespace {

// Counts its own destruction through freed_, to show when an attribute slot drops its value.
struct Tracked : D3Attribute {
    explicit Tracked(int* freed) : freed_(freed) {}
    ~Tracked() override { ++*freed_; }
    int* freed_;
};

} // namespace

TEST_F(GroupTable, AttributeSlotsOwnTheirValuesAndRejectBadIndexes) {
    D3Group* g = d3CreateGroup("g", 0, "unknown");
    int freed = 0;
    // Slot 10 is out of range, so the call returns 0 and the value passed in is destroyed.
    EXPECT_EQ(d3SetGroupAttribute(g, 10, std::make_unique<Tracked>(&freed)), 0);
    EXPECT_EQ(freed, 1); // refused values are not kept
    EXPECT_EQ(d3SetGroupAttribute(g, -1, nullptr), 0);
    EXPECT_EQ(d3GetGroupAttribute(g, 10), nullptr);
    EXPECT_EQ(d3SetGroupAttribute(g, 9, std::make_unique<Tracked>(&freed)), 1);
    EXPECT_NE(d3GetGroupAttribute(g, 9), nullptr);
    EXPECT_EQ(d3SetGroupAttribute(g, 9, std::make_unique<Tracked>(&freed)), 1);
    EXPECT_EQ(freed, 2); // replacing frees the old value
    // Taking the value empties the slot and gives ownership to the caller, so it is destroyed only
    // when taken is reset.
    auto taken = d3TakeGroupAttribute(g, 9);
    EXPECT_EQ(d3GetGroupAttribute(g, 9), nullptr);
    taken.reset();
    EXPECT_EQ(freed, 3);
    d3SetGroupAttribute(g, 4, std::make_unique<Tracked>(&freed));
    // The value in slot 4 is destroyed together with the group.
    d3DeleteGroup(g);
    EXPECT_EQ(freed, 4); // deleting the group frees its slots
}

TEST_F(GroupTable, StatementAndStringSlotsAreTyped) {
    D3Group* g = d3CreateGroup("g", D3_GROUP_FILE, "a.geo");
    EXPECT_EQ(d3GetGroupStrings(g), nullptr);
    // The first append creates the string list, and an empty string is kept as an entry.
    EXPECT_EQ(d3AppendGroupString(g, "&GROUND"), 1);
    EXPECT_EQ(d3AppendGroupString(g, ""), 1);
    ASSERT_NE(d3GetGroupStrings(g), nullptr);
    EXPECT_EQ(d3GetGroupStrings(g)->strings, (std::vector<std::string>{"&GROUND", ""}));
    auto statement = std::make_unique<D3StatementCopy>();
    statement->keyword = "FILE";
    statement->args.push_back({"a.geo", 0, 0});
    d3SetGroupAttribute(g, D3_SLOT_STATEMENT, std::move(statement));
    ASSERT_NE(d3GetGroupStatement(g), nullptr);
    EXPECT_EQ(d3GetGroupStatement(g)->args[0].text, "a.geo");
    // A slot holding something else is not mistaken for a string list.
    d3SetGroupAttribute(g, D3_SLOT_STRINGS, std::make_unique<D3StatementCopy>());
    EXPECT_EQ(d3GetGroupStrings(g), nullptr);
    // With a statement in the string slot, appending is refused rather than replacing it.
    EXPECT_EQ(d3AppendGroupString(g, "x"), 0);
}
