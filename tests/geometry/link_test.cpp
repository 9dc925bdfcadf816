/*
 * Checks how parent-child links are created, relinked and deleted. A new link joins the parent's
 * child list and the child's parent list with an identity matrix. A link is refused with a message
 * box if it lacks an end, joins a group to itself, makes a cycle, or pushes a path past
 * D3_MAX_PATH_PAIRS groups. The LinkRefusals cases pair each refusal with its catalogue message,
 * chain builds straight lines of linked groups for the depth checks, and the last test shows that
 * serials let stale group and link handles be recognised.
 */
#include "geometry/model.h"

#include "geometry_fixture.h"

using Links = GeometryTest;

TEST_F(Links, NewLinkJoinsBothListsWithTheIdentity) {
    D3Group* p = d3CreateGroup("p", 0, "unknown");
    D3Group* c = d3CreateGroup("c", 0, "unknown");
    D3Link* link = d3CreateLink(p, c);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->parent, p);
    EXPECT_EQ(link->child, c);
    EXPECT_EQ(link->matrix, d3MatrixIdentity());
    EXPECT_EQ(p->childCount(), 1);
    EXPECT_EQ(c->parentCount(), 1);
    EXPECT_TRUE(p->isRoot());
    EXPECT_FALSE(c->isRoot());
    // The same pair may be linked twice: two placements of one child.
    EXPECT_NE(d3CreateLink(p, c), nullptr);
    EXPECT_EQ(c->parentCount(), 2);
}

// One refusal case: name selects the call to make and names the test, message is the number
// expected in the caption, and text is the expected box text.
struct RefusedLink {
    const char* name;
    int message;
    const char* text;
};

// Prints only the case name, so a failing parameter is shown by its name.
inline void PrintTo(const RefusedLink& c, std::ostream* os) {
    *os << c.name;
}

class LinkRefusals : public GeometryTest, public ::testing::WithParamInterface<RefusedLink> {};

TEST_P(LinkRefusals, RefusedLinksShowTheirMessageAndChangeNothing) {
    loadCatalogue();
    // r -> a -> b
    D3Group* r = d3CreateGroup("r", 0, "unknown");
    D3Group* a = d3CreateGroup("a", 0, "unknown");
    D3Group* b = d3CreateGroup("b", 0, "unknown");
    d3CreateLink(r, a);
    d3CreateLink(a, b);
    const std::string which = GetParam().name;
    D3Link* link = nullptr;
    // Exactly one of these calls runs, chosen by the case name.
    if (which == "no parent") link = d3CreateLink(nullptr, a);
    if (which == "no child") link = d3CreateLink(a, nullptr);
    if (which == "itself") link = d3CreateLink(a, a);
    if (which == "parent of its parent") link = d3CreateLink(a, r);
    if (which == "grandparent") link = d3CreateLink(b, r);
    EXPECT_EQ(link, nullptr);
    ASSERT_EQ(boxes().size(), 1u);
    // The caption carries the message number, and the text comes from the loaded catalogue with
    // group names filled in.
    EXPECT_EQ(boxes()[0].caption, "エラー (" + std::to_string(GetParam().message) + ")");
    EXPECT_EQ(boxes()[0].text, GetParam().text);
    // The counts still match the r -> a -> b chain, so the refused call left no link behind.
    EXPECT_EQ(r->childCount(), 1);
    EXPECT_EQ(r->parentCount(), 0);
    EXPECT_EQ(a->childCount(), 1);
    EXPECT_EQ(a->parentCount(), 1);
    EXPECT_EQ(b->childCount(), 0);
    EXPECT_EQ(b->parentCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkRefusals,
                         ::testing::Values(RefusedLink{"no parent", 1351, "親なし"},
                                           RefusedLink{"no child", 1352, "子なし"},
                                           RefusedLink{"itself", 1353, "親と子が同じ"},
                                           RefusedLink{"parent of its parent", 1354, "子(r)は親(a)の上位"},
                                           RefusedLink{"grandparent", 1354, "子(r)は親(b)の上位"}),
                         [](const auto& info) {
                             // Spaces in a case name become underscores in its test name, for
                             // example parent_of_its_parent.
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (ch == ' ') ch = '_';
                             return n;
                         });

TEST_F(Links, CycleCheckFindsTheParentThroughSharedGroups) {
    // A diamond below r, then an attempt to hang r under the bottom of the diamond.
    D3Group* r = d3CreateGroup("r", 0, "unknown");
    D3Group* left = d3CreateGroup("left", 0, "unknown");
    D3Group* right = d3CreateGroup("right", 0, "unknown");
    D3Group* bottom = d3CreateGroup("bottom", 0, "unknown");
    d3CreateLink(r, left);
    d3CreateLink(r, right);
    d3CreateLink(left, bottom);
    d3CreateLink(right, bottom);
    // bottom lies below r through both sides of the diamond, so hanging r or left under bottom
    // would close a cycle.
    EXPECT_EQ(d3CreateLink(bottom, r), nullptr);
    EXPECT_EQ(d3CreateLink(bottom, left), nullptr);
    EXPECT_NE(d3CreateLink(left, right), nullptr); // no cycle: right is not above left
}

namespace {

// Builds length groups named prefix0, prefix1 and so on, each linked under the one before, giving
// length-1 links; each link is expected to succeed.
std::vector<D3Group*> chain(const std::string& prefix, int length) {
    std::vector<D3Group*> groups;
    for (int i = 0; i < length; ++i) {
        groups.push_back(d3CreateGroup(prefix + std::to_string(i), 0, "unknown"));
        if (i > 0) {
            EXPECT_NE(d3CreateLink(groups[i - 1], groups[i]), nullptr) << i;
        }
    }
    return groups;
}

} // namespace

TEST_F(Links, PathsAreLimitedToAHundredPairs) {
    std::vector<D3Group*> full = chain("f", D3_MAX_PATH_PAIRS);
    D3Group* extra = d3CreateGroup("extra", 0, "unknown");
    // A path counts one pair per group on it. The chain already holds D3_MAX_PATH_PAIRS groups, so
    // hanging extra below its end would make one more and is refused.
    EXPECT_EQ(d3CreateLink(full.back(), extra), nullptr);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].caption, "D3dml : d3CreateLink()");
    EXPECT_EQ(extra->parentCount(), 0);
    EXPECT_EQ(full.back()->childCount(), 0);
    // The limit counts the deepest path through the new link, above the parent and below the child.
    std::vector<D3Group*> upper = chain("u", 60);
    std::vector<D3Group*> lower = chain("l", 40);
    EXPECT_NE(d3CreateLink(upper[59], lower[1]), nullptr); // 60 + 39 pairs
    EXPECT_NE(d3CreateLink(upper[59], lower[0]), nullptr); // 60 + 40 pairs: exactly the limit
    D3Group* top = d3CreateGroup("top", 0, "unknown");
    EXPECT_EQ(d3CreateLink(top, upper[0]), nullptr); // would make 101
    // Only the two refused links, below the first chain and above upper, showed a box.
    EXPECT_EQ(boxes().size(), 2u);
    // Traversal of the deepest graph keeps its path within the limit.
    std::size_t deepest = 0;
    // During the traversal d3GetPath holds the path from upper[0] to the current group; the
    // longest one runs through lower[0] to lower[39], which is 100 groups.
    d3TraverseGroup(upper[0], [&](D3Group*, const D3Matrix&) {
        deepest = std::max(deepest, d3GetPath().size());
        return 1;
    });
    EXPECT_EQ(deepest, static_cast<std::size_t>(D3_MAX_PATH_PAIRS));
}

TEST_F(Links, ALinkLedToAnotherChildKeepsItsPlaceAndMatrixAndIsRefusedAsANewLinkWouldBe) {
    loadCatalogue();
    D3Group* p = d3CreateGroup("p", 0, "unknown");
    D3Group* a = d3CreateGroup("a", 0, "unknown");
    D3Group* b = d3CreateGroup("b", 0, "unknown");
    D3Group* c = d3CreateGroup("c", 0, "unknown");
    D3Link* pa = d3CreateLink(p, a);
    D3Link* pb = d3CreateLink(p, b);
    d3SetLinkMatrix(pa, d3MatrixTranslation(1, 2, 3), D3_LOAD);
    const std::uint64_t serial = pa->serial;

    // Relinking moves pa from a's parent list to c's, and pa keeps its serial, its matrix and its
    // place in p's child list.
    ASSERT_EQ(d3SetLinkChild(pa, c), 1);
    EXPECT_EQ(pa->child, c);
    EXPECT_EQ(pa->serial, serial);
    EXPECT_EQ(pa->matrix, d3MatrixTranslation(1, 2, 3));
    EXPECT_EQ(d3FirstChildLink(p), pa); // still the first of p's children
    EXPECT_EQ(a->parentCount(), 0);
    EXPECT_EQ(d3FirstParentLink(c), pa);

    // A cycle: c above p is refused with the new link's message, and nothing changes.
    D3Link* cq = d3CreateLink(c, d3CreateGroup("q", 0, "unknown"));
    ASSERT_NE(cq, nullptr);
    // p is above c through pa, so making p the child of cq would close a cycle; the call returns 0
    // and cq still leads to q.
    EXPECT_EQ(d3SetLinkChild(cq, p), 0);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].caption, "エラー (1354)");
    EXPECT_EQ(p->parentCount(), 0);
    EXPECT_EQ(cq->child->parentCount(), 1);
    // A path past the bound is refused too.
    std::vector<D3Group*> deep = chain("d", D3_MAX_PATH_PAIRS);
    // Hanging the 100-group chain under p would put 101 groups on one path, so pb keeps b as its
    // child.
    EXPECT_EQ(d3SetLinkChild(pb, deep[0]), 0);
    EXPECT_EQ(pb->child, b);
    EXPECT_EQ(boxes().size(), 2u);
    // A deleted link is not in the model.
    EXPECT_EQ(d3DeleteLink(pb), 1);
    // pb is no longer in the model, so the call is refused without a new message box.
    EXPECT_EQ(d3SetLinkChild(pb, a), 0);
    EXPECT_EQ(boxes().size(), 2u);
}

TEST_F(Links, DeletedLinkLeavesBothListsAndUnknownLinksAreRefused) {
    D3Group* p = d3CreateGroup("p", 0, "unknown");
    D3Group* c = d3CreateGroup("c", 0, "unknown");
    D3Link* first = d3CreateLink(p, c);
    D3Link* second = d3CreateLink(p, c);
    // Deleting the first of two identical links leaves the second at the head of both lists.
    EXPECT_EQ(d3DeleteLink(first), 1);
    EXPECT_EQ(p->childCount(), 1);
    EXPECT_EQ(c->parentCount(), 1);
    EXPECT_EQ(d3FirstChildLink(p), second);
    EXPECT_EQ(d3FirstParentLink(c), second);
    EXPECT_EQ(d3DeleteLink(nullptr), 0);
    D3Link stray;
    stray.parent = p;
    stray.child = c;
    // A link made outside the model is refused even though both its ends are real groups.
    EXPECT_EQ(d3DeleteLink(&stray), 0);
    EXPECT_EQ(c->parentCount(), 1);
}

TEST_F(Links, HandlesOfDeletedGroupsAndLinksAreRecognisedAsDead) {
    D3Group* p = d3CreateGroup("p", 0, "unknown");
    D3Group* c = d3CreateGroup("c", 0, "unknown");
    D3Group* d = d3CreateGroup("d", 0, "unknown");
    D3Link* pc = d3CreateLink(p, c);
    D3Link* pd = d3CreateLink(p, d);
    // Serials are unique across groups and links alike.
    EXPECT_NE(p->serial, c->serial);
    EXPECT_NE(pc->serial, pd->serial);
    EXPECT_NE(pc->serial, c->serial);
    const std::uint64_t cSerial = c->serial, pcSerial = pc->serial, pdSerial = pd->serial;
    EXPECT_TRUE(d3IsGroupAlive(c, cSerial));
    EXPECT_TRUE(d3IsLinkAlive(pc, pcSerial));
    EXPECT_FALSE(d3IsGroupAlive(c, cSerial + 1000));

    EXPECT_EQ(d3DeleteGroup(c), 1); // takes the link p -> c with it
    EXPECT_FALSE(d3IsGroupAlive(c, cSerial));
    EXPECT_FALSE(d3IsLinkAlive(pc, pcSerial));
    EXPECT_TRUE(d3IsLinkAlive(pd, pdSerial));
    // Stale handles are refused without being read.
    EXPECT_EQ(d3DeleteGroup(c), 0);
    EXPECT_EQ(d3DeleteLink(pc), 0);
    // A link to a deleted group is refused too, so p keeps only its link to d.
    EXPECT_EQ(d3CreateLink(p, c), nullptr);
    EXPECT_EQ(p->childCount(), 1);

    const std::uint64_t pSerial = p->serial;
    // Reinitialising the model makes every earlier handle dead.
    d3Initialize();
    EXPECT_FALSE(d3IsGroupAlive(p, pSerial));
    EXPECT_FALSE(d3IsLinkAlive(pd, pdSerial));
    // Serials keep counting across a reset, so an old handle never matches a new record.
    EXPECT_GT(d3CreateGroup("new", 0, "unknown")->serial, pdSerial);
    // A null handle is never alive.
    EXPECT_FALSE(d3IsGroupAlive(nullptr, 0));
}
