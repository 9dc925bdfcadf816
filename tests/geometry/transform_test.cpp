/*
 * Tests link matrices, group traversal and moving the last link of a path. Link matrices compose
 * with D3_LOAD, D3_PRE or D3_POST. d3TraverseGroup visits children before their parent, passes
 * each group's accumulated matrix and exposes the current path through d3GetPath. A kept path is
 * checked against serials, and d3AddTravMatrixToTailLink rewrites only the last link so that a
 * world-space move lands as asked.
 */
#include "geometry/transform.h"

#include "geometry_fixture.h"

#include <map>

using LinkMatrices = GeometryTest;

// One case for composing onto a link that already holds a translation by (1,0,0).
struct Composition {
    const char* name;
    int mode;
    D3Matrix matrix;
    D3Vector point;    // in the child's frame
    D3Vector expected; // in the parent's frame
};

// Lets gtest print a case by its name in failure messages.
inline void PrintTo(const Composition& c, std::ostream* os) {
    *os << c.name;
}

class LinkMatrixModes : public GeometryTest, public ::testing::WithParamInterface<Composition> {};

TEST_P(LinkMatrixModes, ComposeOntoATranslatedLink) {
    D3Link* link = d3CreateLink(d3CreateGroup("p", 0, "unknown"), d3CreateGroup("c", 0, "unknown"));
    ASSERT_EQ(d3SetLinkMatrix(link, d3MatrixTranslation(1, 0, 0), D3_LOAD), 1);
    // The second call composes with the given mode onto the translation loaded first.
    ASSERT_EQ(d3SetLinkMatrix(link, GetParam().matrix, GetParam().mode), 1);
    D3Matrix m;
    ASSERT_EQ(d3GetLinkMatrix(link, m), 1);
    const D3Vector e = GetParam().expected;
    EXPECT_VEC_NEAR(d3TransformPoint(GetParam().point, m), e.x, e.y, e.z);
}

// PostRotation moves (0,0,0) to (1,0,0) and then turns it to (0,1,0); PreRotationPoint turns
// (1,0,0) to (0,1,0) and then moves it to (1,1,0); PreScale doubles (1,1,1) to (2,1,1) and then
// moves it to (3,1,1); LoadReplaces drops the translation so that only the scale acts.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkMatrixModes,
    ::testing::Values(
        // POST acts last, in the parent's frame: the translated origin turns about the parent's origin.
        Composition{"PostRotation", D3_POST, d3MatrixRotation(90, 0, 0, 1), {0, 0, 0}, {0, 1, 0}},
        // PRE acts first, in the child's frame: the origin stays where the translation put it.
        Composition{"PreRotationOrigin", D3_PRE, d3MatrixRotation(90, 0, 0, 1), {0, 0, 0}, {1, 0, 0}},
        Composition{"PreRotationPoint", D3_PRE, d3MatrixRotation(90, 0, 0, 1), {1, 0, 0}, {1, 1, 0}},
        Composition{"PostScale", D3_POST, d3MatrixScale(2, 1, 1), {0, 0, 0}, {2, 0, 0}},
        Composition{"PreScale", D3_PRE, d3MatrixScale(2, 1, 1), {1, 1, 1}, {3, 1, 1}},
        Composition{"LoadReplaces", D3_LOAD, d3MatrixScale(2, 1, 1), {1, 1, 1}, {2, 1, 1}},
        Composition{"LoadMatrixTranslation",
                    D3_LOAD,
                    D3Matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1},
                    {0, 0, 0},
                    {5, 6, 7}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each refused call returns 0, shows one box and leaves the new link at the identity;
// d3GetLinkMatrix refuses a null link as well.
TEST_F(LinkMatrices, NullLinkAndUnknownModeAreRefusedWithABox) {
    D3Link* link = d3CreateLink(d3CreateGroup("p", 0, "unknown"), d3CreateGroup("c", 0, "unknown"));
    EXPECT_EQ(d3SetLinkMatrix(nullptr, d3MatrixIdentity(), D3_LOAD), 0);
    EXPECT_EQ(d3SetLinkMatrix(link, d3MatrixScale(3, 3, 3), 4), 0);
    EXPECT_EQ(d3SetLinkMatrix(link, d3MatrixScale(3, 3, 3), 0), 0);
    EXPECT_EQ(link->matrix, d3MatrixIdentity());
    ASSERT_EQ(boxes().size(), 3u);
    EXPECT_EQ(boxes()[0].text, "存在しないリンクにマトリックス設定不可");
    EXPECT_EQ(boxes()[1].text, "未定義モードでマトリックス設定不可");
    for (const auto& box : boxes())
        EXPECT_EQ(box.caption, "D3dml : d3SetLinkMatrix()");
    D3Matrix out = d3MatrixScale(9, 9, 9);
    EXPECT_EQ(d3GetLinkMatrix(nullptr, out), 0);
}

// ---------------------------------------------------------------------------------------------------

class Traversal : public GeometryTest {
protected:
    // What one callback saw: the group's name, the names along the path, and the matrix both as
    // passed and as rebuilt from the path.
    struct Visit {
        std::string name;
        D3Vector origin; // the group's origin in world space
        std::vector<std::string> path;
        D3Matrix pathMatrix;
        D3Matrix matrix;
    };

    // A stopAfter of -1 never matches a visit count, so the walk runs to its end; any other value
    // makes the callback return 0 at that visit.
    std::vector<Visit> traverse(D3Group* root, int stopAfter = -1) {
        std::vector<Visit> visits;
        d3TraverseGroup(root, [&](D3Group* g, const D3Matrix& m) {
            Visit v{g->name, d3TransformPoint({0, 0, 0}, m), {}, d3PathMatrix(d3GetPath()), m};
            for (const D3PathPair& pair : d3GetPath())
                v.path.push_back(pair.group->name);
            visits.push_back(v);
            return static_cast<int>(visits.size()) != stopAfter;
        });
        return visits;
    }
};

TEST_F(Traversal, SharedGroupIsVisitedOncePerPathWithItsOwnMatrix) {
    // r -> a (1,0,0) -> s (0,0,3);  r -> b (0,2,0) -> s (identity)
    D3Group* r = d3CreateGroup("r", 0, "unknown");
    D3Group* a = d3CreateGroup("a", 0, "unknown");
    D3Group* b = d3CreateGroup("b", 0, "unknown");
    D3Group* s = d3CreateGroup("s", 0, "unknown");
    d3SetLinkMatrix(d3CreateLink(r, a), d3MatrixTranslation(1, 0, 0), D3_LOAD);
    d3SetLinkMatrix(d3CreateLink(r, b), d3MatrixTranslation(0, 2, 0), D3_LOAD);
    d3SetLinkMatrix(d3CreateLink(a, s), d3MatrixTranslation(0, 0, 3), D3_LOAD);
    d3CreateLink(b, s);

    const auto visits = traverse(r);
    // Five visits: s once for each path, every child before its parent, and r last.
    ASSERT_EQ(visits.size(), 5u);
    const std::vector<std::string> order{"s", "a", "s", "b", "r"};
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(visits[i].name, order[i]) << i;
    // Through a, s's origin (0,0,3) moves by (1,0,0) to (1,0,3); through b the identity link
    // leaves only (0,2,0).
    EXPECT_VEC_NEAR(visits[0].origin, 1, 0, 3);
    EXPECT_VEC_NEAR(visits[2].origin, 0, 2, 0);
    EXPECT_EQ(visits[0].path, (std::vector<std::string>{"r", "a", "s"}));
    EXPECT_EQ(visits[2].path, (std::vector<std::string>{"r", "b", "s"}));
    EXPECT_EQ(visits[4].path, (std::vector<std::string>{"r"}));
    // The matrix handed to the callback must equal d3PathMatrix of the path at that moment.
    for (const Visit& v : visits)
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(v.pathMatrix[i], v.matrix[i], 1e-12) << v.name;
    EXPECT_TRUE(d3GetPath().empty());
}

TEST_F(Traversal, ChildLinkActsBeforeTheParentsLink) {
    // r -(rotate 90 about z)-> a -(translate 1,0,0)-> c: c's origin is turned onto the y axis.
    D3Group* r = d3CreateGroup("r", 0, "unknown");
    D3Group* a = d3CreateGroup("a", 0, "unknown");
    D3Group* c = d3CreateGroup("c", 0, "unknown");
    d3SetLinkMatrix(d3CreateLink(r, a), d3MatrixRotation(90, 0, 0, 1), D3_LOAD);
    d3SetLinkMatrix(d3CreateLink(a, c), d3MatrixTranslation(1, 0, 0), D3_LOAD);
    const auto visits = traverse(r);
    ASSERT_EQ(visits.size(), 3u);
    EXPECT_EQ(visits[0].name, "c");
    // (0,0,0) moves to (1,0,0) through c's link, and then r's 90 degree turn takes it to (0,1,0).
    EXPECT_VEC_NEAR(visits[0].origin, 0, 1, 0);
}

TEST_F(Traversal, ACallbackResultOfZeroEndsTheWholeWalk) {
    D3Group* r = d3CreateGroup("r", 0, "unknown");
    for (int i = 0; i < 4; ++i)
        d3CreateLink(r, d3CreateGroup("c" + std::to_string(i), 0, "unknown"));
    int calls = 0;
    // The second call returns 0, which stops the walk before the other children and r, and 0 is
    // the traversal's result.
    EXPECT_EQ(d3TraverseGroup(r,
                              [&](D3Group*, const D3Matrix&) {
                                  ++calls;
                                  return calls < 2 ? 1 : 0;
                              }),
              0);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(d3GetPath().empty());
    // A nonzero callback result comes back from the traversal unchanged.
    EXPECT_EQ(d3TraverseGroup(r, [](D3Group*, const D3Matrix&) { return 7; }), 7);
}

TEST_F(Traversal, NullGroupShowsMessage1062) {
    loadCatalogue();
    // With the catalogue loaded, a null group returns 0 and shows message 1062 with its catalogue
    // text.
    EXPECT_EQ(d3TraverseGroup(nullptr, [](D3Group*, const D3Matrix&) { return 1; }), 0);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].caption, "エラー (1062)");
    EXPECT_EQ(boxes()[0].text, "グループが見つかりません(d3TraverseGroupRec())");
}

TEST_F(Traversal, ATraversalInsideACallbackLeavesTheOuterPathIntact) {
    D3Group* r = d3CreateGroup("r", 0, "unknown");
    D3Group* a = d3CreateGroup("a", 0, "unknown");
    D3Group* other = d3CreateGroup("other", 0, "unknown");
    d3CreateLink(r, a);
    std::vector<std::size_t> depths;
    d3TraverseGroup(r, [&](D3Group* g, const D3Matrix&) {
        if (g == a) d3TraverseGroup(other, [](D3Group*, const D3Matrix&) { return 1; });
        depths.push_back(d3GetPath().size());
        return 1;
    });
    // a still sees depth 2 after the inner walk has run, so the inner walk leaves the outer path
    // as it was; r then sees depth 1.
    EXPECT_EQ(depths, (std::vector<std::size_t>{2, 1}));
}

TEST_F(Traversal, APathKeptElsewhereStandsUntilOneOfItsLinksOrGroupsGoes) {
    D3Group* r = d3CreateGroup("r", 0, "unknown");
    D3Group* a = d3CreateGroup("a", 0, "unknown");
    D3Group* b = d3CreateGroup("b", 0, "unknown");
    D3Link* ra = d3CreateLink(r, a);
    D3Link* ab = d3CreateLink(a, b);
    // Each pair holds a link and the group it reaches; the root's pair has no link.
    const D3Path path{{nullptr, r}, {ra, a}, {ab, b}};
    const D3Path upper(path.begin(), path.begin() + 2);
    const D3PathSerials serials = d3PathSerials(path);
    const D3PathSerials upperSerials = d3PathSerials(upper);
    EXPECT_TRUE(d3IsPathAlive(path, serials));
    // Serials taken from the two-pair path do not match the three-pair path.
    EXPECT_FALSE(d3IsPathAlive(path, upperSerials)); // serials of another path

    // Deleting b's link ends the full path but not the upper one, which lacks that link; deleting
    // a then ends the upper path too.
    ASSERT_EQ(d3DeleteLink(ab), 1);
    EXPECT_FALSE(d3IsPathAlive(path, serials));
    EXPECT_TRUE(d3IsPathAlive(upper, upperSerials));
    ASSERT_EQ(d3DeleteGroup(a), 1);
    EXPECT_FALSE(d3IsPathAlive(upper, upperSerials));
}

// ---------------------------------------------------------------------------------------------------

class TailLinkMove : public GeometryTest {
protected:
    // r -(scale 2, then rotate 90 about z)-> p -(translate 1,0,0)-> g
    void SetUp() override {
        r = d3CreateGroup("r", 0, "unknown");
        p = d3CreateGroup("p", 0, "unknown");
        g = d3CreateGroup("g", 0, "unknown");
        rp = d3CreateLink(r, p);
        pg = d3CreateLink(p, g);
        // Left factor first: rp scales by 2 and then turns 90 degrees about z.
        d3SetLinkMatrix(rp, d3MatrixMultiply(d3MatrixScale(2, 2, 2), d3MatrixRotation(90, 0, 0, 1)), D3_LOAD);
        d3SetLinkMatrix(pg, d3MatrixTranslation(1, 0, 0), D3_LOAD);
        path = {{nullptr, r}, {rp, p}, {pg, g}};
    }
    // Maps a point in g's frame to world space through the whole path.
    D3Vector world(const D3Vector& local) { return d3TransformPoint(local, d3PathMatrix(path)); }

    D3Group *r = nullptr, *p = nullptr, *g = nullptr;
    D3Link *rp = nullptr, *pg = nullptr;
    D3Path path;
};

TEST_F(TailLinkMove, WorldPlacementBeforeTheMove) {
    // (0,0,0) -> (1,0,0) -> scaled (2,0,0) -> turned (0,2,0)
    EXPECT_VEC_NEAR(world({0, 0, 0}), 0, 2, 0);
    EXPECT_VEC_NEAR(world({1, 0, 0}), 0, 4, 0);
}

// A world-space move given to d3AddTravMatrixToTailLink as four vectors, with g's origin and its
// local (1,0,0) as they should be afterwards.
struct WorldMove {
    const char* name;
    D3Vector t, r, s, c;
    D3Vector origin; // g's origin in world space afterwards
    D3Vector unitX;  // g's local (1,0,0) in world space afterwards
};

inline void PrintTo(const WorldMove& c, std::ostream* os) {
    *os << c.name;
}

class TailLinkMoves : public TailLinkMove, public ::testing::WithParamInterface<WorldMove> {};

TEST_P(TailLinkMoves, MoveHappensInWorldSpace) {
    const WorldMove& w = GetParam();
    const D3Matrix parentLink = rp->matrix;
    // The move is given in world space, yet it must land entirely in pg's matrix.
    ASSERT_EQ(d3AddTravMatrixToTailLink(path, w.t, w.r, w.s, w.c), 1);
    EXPECT_VEC_NEAR(world({0, 0, 0}), w.origin.x, w.origin.y, w.origin.z);
    EXPECT_VEC_NEAR(world({1, 0, 0}), w.unitX.x, w.unitX.y, w.unitX.z);
    EXPECT_EQ(rp->matrix, parentLink); // only the last link changes
    EXPECT_TRUE(boxes().empty());
}

// Before any move, g's origin is (0,2,0) and its (1,0,0) is (0,4,0). Translate adds (5,0,0) to
// both. ScaleAboutCentre keeps (0,2,0) and triples the offset (0,2,0) to (0,6,0), giving (0,8,0).
// ScaleThenTranslate halves y first, taking (0,2,0) to (0,1,0), and then adds (1,1,1).
INSTANTIATE_TEST_SUITE_P(
    Cases, TailLinkMoves,
    ::testing::Values(
        WorldMove{"Translate", {5, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {5, 2, 0}, {5, 4, 0}},
        // Turning 90 degrees about z around g's own world origin swings its x axis from +y to -x.
        WorldMove{"RotateAboutCentre", {0, 0, 0}, {0, 0, 90}, {1, 1, 1}, {0, 2, 0}, {0, 2, 0}, {-2, 2, 0}},
        // Turning about the world origin carries the origin along.
        WorldMove{
            "RotateAboutWorldOrigin", {0, 0, 0}, {0, 0, 90}, {1, 1, 1}, {0, 0, 0}, {-2, 0, 0}, {-4, 0, 0}},
        WorldMove{"ScaleAboutCentre", {0, 0, 0}, {0, 0, 0}, {3, 3, 3}, {0, 2, 0}, {0, 2, 0}, {0, 8, 0}},
        WorldMove{"ScaleThenTranslate", {1, 1, 1}, {0, 0, 0}, {1, 0.5, 1}, {0, 0, 0}, {1, 2, 1}, {1, 3, 1}},
        // Rotation about x after z: the x axis of g (world +y) goes to +z.
        WorldMove{"RotateAboutX", {0, 0, 0}, {90, 0, 0}, {1, 1, 1}, {0, 2, 0}, {0, 2, 0}, {0, 2, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TailLinkMove, RepeatedMovesAccumulate) {
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(d3AddTravMatrixToTailLink(path, {1, 0, 0}, {}, {1, 1, 1}, {}), 1);
    // Four moves of (1,0,0) add up, so (0,2,0) becomes (4,2,0).
    EXPECT_VEC_NEAR(world({0, 0, 0}), 4, 2, 0);
}

TEST_F(TailLinkMove, APathWithoutALinkIsReportedAsError21) {
    const D3Path rootOnly{{nullptr, r}};
    EXPECT_EQ(d3AddTravMatrixToTailLink(rootOnly, {1, 0, 0}, {}, {1, 1, 1}, {}), 0);
    EXPECT_EQ(d3AddTravMatrixToTailLink(D3Path{}, {1, 0, 0}, {}, {1, 1, 1}, {}), 0);
    // Each failed call shows two boxes, so the two calls leave four, and the second box carries
    // message number 1326.
    ASSERT_EQ(boxes().size(), 4u);
    EXPECT_EQ(boxes()[0].caption, "D3dml : d3SetLinkMatrix()");
    // Without a catalogue the report shows only its message number.
    EXPECT_NE(boxes()[1].text.find("1326"), std::string::npos) << boxes()[1].text;
    loadCatalogue();
    clean.ui.clear();
    d3AddTravMatrixToTailLink(rootOnly, {1, 0, 0}, {}, {1, 1, 1}, {});
    // With the record emptied and the catalogue loaded, one failure gives two boxes, and the
    // second is now captioned with 1326 and holds the catalogue text.
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_EQ(boxes()[1].caption, "エラー (1326)");
    EXPECT_NE(boxes()[1].text.find("Cannot Set Layout (d3AddTravMatrixToTailLink)"), std::string::npos)
        << boxes()[1].text;
}

TEST_F(TailLinkMove, SingularPathAppliesTheMoveAsGiven) {
    // A zero z scale on rp makes the path matrix singular; the move is then composed onto pg as
    // given, turning (1,0,0) into a translation by (1,0,7).
    d3SetLinkMatrix(rp, d3MatrixScale(1, 1, 0), D3_LOAD);
    ASSERT_EQ(d3AddTravMatrixToTailLink(path, {0, 0, 7}, {}, {1, 1, 1}, {}), 1);
    const D3Matrix expected = d3MatrixTranslation(1, 0, 7);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(pg->matrix[i], expected[i], 1e-12) << i;
}
