/*
 * Tests picking and the selection built on it. g3Pick takes a device point and a mode, and
 * g3SelectAtWindow takes a window pixel; both fill the current draw area's candidate list, nearest
 * hit first. g3SelectNext, g3SelectParent and g3SelectChild then move the current candidate and
 * its highlight. Most cases use a draw area without a rendering context and project world points
 * through the area's own matrices, so the expected hits follow from geometry. The last two draw on
 * a 64×64 surface to check the highlight.
 */
#include "render/pick.h"

#include "render/selection.h"
#include "render/view.h"
#include "scene_support.h"

#include <cmath>
#include <string>
#include <vector>

using render_test::addFace;
using render_test::addSquare;
using render_test::group;
using render_test::link;
using render_test::point;
using render_test::RenderTest;

namespace {

// Calling d3Initialize on both sides of each test gives it a fresh model and leaves none behind
// for the next.
struct PickTest : RenderTest {
    void SetUp() override {
        RenderTest::SetUp();
        d3Initialize();
    }
    void TearDown() override {
        RenderTest::TearDown();
        d3Initialize();
    }
    G3Drawarea& area() { return *g3CurrentDrawareaRecord(); }

    // A draw area without a rendering context, showing the roots in the given view.
    void showPlain(std::vector<D3Group*> roots, int view = G3_VIEW_PLAN) {
        // showPlain asserts index 0, so any earlier draw area must be removed before it is called
        // again; NearerHitsComeFirstUnderScaledLinks does this.
        ASSERT_EQ(g3CreateDrawarea(), 0);
        g3SetWindowSize(100, 100);
        g3SetGroups(roots);
        ASSERT_EQ(g3SetViewMode(view), 1);
    }
    // lookFrom makes the calls in this order: camera, then near and far, then the view matrices
    // that device() reads.
    void lookFrom(const D3Vector& eye, const D3Vector& centre) {
        G3Camera c = g3DefaultCamera();
        c.eye = eye;
        c.centre = centre;
        g3SetCameraPers(&c);
        g3SetPersNearFar();
        g3SetViewMatrices();
    }

    // The device point (-1..1) at which the current view shows a world point.
    std::array<double, 2> device(double x, double y, double z) {
        // The matrices are 16 doubles in column-major order, so element (r, c) is at index c × 4 +
        // r. The point goes to eye space, then to clip space, and is then divided by w.
        const auto& m = area().modelview;
        const auto& p = area().projection;
        double eye[4] = {0, 0, 0, 0}, clip[4] = {0, 0, 0, 0};
        const double in[4] = {x, y, z, 1};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                eye[r] += m[static_cast<std::size_t>(c * 4 + r)] * in[c];
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                clip[r] += p[static_cast<std::size_t>(c * 4 + r)] * eye[c];
        return {clip[0] / clip[3], clip[1] / clip[3]};
    }
    int pickAt(double x, double y, double z, int mode) {
        const auto d = device(x, y, z);
        return g3Pick(d[0], d[1], mode);
    }
    // A click at the window pixel (rows counted downwards) where a world point is shown.
    int clickAt(double x, double y, double z) {
        const auto d = device(x, y, z);
        return g3SelectAtWindow((d[0] + 1) / 2 * area().width,
                                area().height - (d[1] + 1) / 2 * area().height);
    }
    const G3SelectionEntry& candidate(int k) { return area().candidates.at(static_cast<std::size_t>(k)); }
    std::string candidateGroup(int k) { return g3GetSelGroup(candidate(k))->name; }
};

// colouredSquare sets both the colour and the D3_FACE_COLOR flag on the face. The colour selection
// mode compares these colours.
D3Face* colouredSquare(D3Group* g, double x0, double y0, double x1, double y1, double z,
                       std::array<float, 4> colour) {
    D3Face* f = addSquare(g, x0, y0, x1, y1, z);
    f->color = colour;
    f->flags |= D3_FACE_COLOR;
    return f;
}

D3Path pathOf(std::initializer_list<D3PathPair> pairs) {
    return D3Path(pairs);
}

// Two paths match only if they have the same length and the same link and group pointer at each
// step. The root step carries a null link.
bool samePath(const D3Path& a, const D3Path& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].link != b[i].link || a[i].group != b[i].group) return false;
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Window points

TEST(WindowToDevice, MapsTheWindowOntoMinusOneToOne) {
    // Values from 0 to size inclusive map linearly; for example, 25 of 100 gives -0.5. A value
    // outside that range, or a size of zero or less, returns 0 and leaves out at its starting 7.
    struct Case {
        double v, size;
        int ok;
        double out;
    } cases[] = {{0, 100, 1, -1}, {50, 100, 1, 0},  {100, 100, 1, 1}, {25, 100, 1, -0.5},
                 {-1, 100, 0, 0}, {101, 100, 0, 0}, {10, 0, 0, 0},    {0, -5, 0, 0}};
    for (const Case& c : cases) {
        double out = 7;
        EXPECT_EQ(g3WindowToDevice(c.v, c.size, out), c.ok) << c.v << " of " << c.size;
        if (c.ok)
            EXPECT_DOUBLE_EQ(out, c.out) << c.v << " of " << c.size;
        else
            EXPECT_EQ(out, 7) << "left alone";
    }
}

// ---------------------------------------------------------------------------------------------------
// Picking

TEST_F(PickTest, KnownPointsInPerspectiveAndPlanGiveTheirGroupAndFace) {
    // The east group is shifted by 4, so its square covers x 3..5 and sits next to the west square
    // at x -3..-1. The point (1, 0, 0) falls in the gap between them.
    D3Group* root = group("root");
    D3Group* west = group("west");
    D3Group* east = group("east");
    link(root, west);
    D3Link* toEast = link(root, east);
    d3SetLinkMatrix(toEast, d3MatrixTranslation(4, 0, 0), D3_LOAD);
    D3Face* westFace = addSquare(west, -3, -1, -1, 1);
    D3Face* eastFace = addSquare(east, -1, -1, 1, 1); // at x 3..5 in the world
    showPlain({root});
    for (const int view : {G3_VIEW_PLAN, G3_VIEW_PERSPECTIVE}) {
        SCOPED_TRACE(view);
        // The perspective camera looks at the middle of the gap from the south and above, so the
        // same three points must give the same answers in both views.
        if (view == G3_VIEW_PERSPECTIVE) lookFrom({1, -8, 10}, {1, 0, 0});
        struct Case {
            D3Vector at;
            const char* group;
            D3Face* face;
        } cases[] = {
            {{-2, 0, 0}, "west", westFace}, {{4, 0.5, 0}, "east", eastFace}, {{1, 0, 0}, nullptr, nullptr}};
        for (const Case& c : cases) {
            const int n = pickAt(c.at.x, c.at.y, c.at.z, G3_SELECT_FACE);
            if (!c.group) {
                EXPECT_EQ(n, 0) << "the gap between the squares";
                continue;
            }
            ASSERT_EQ(n, 1) << c.group;
            EXPECT_EQ(candidateGroup(0), c.group);
            EXPECT_EQ(candidate(0).face, c.face);
            EXPECT_EQ(candidate(0).mode, G3_SELECT_FACE);
            // Level 1 is the index in the path of the picked group, whose path starts at the root.
            EXPECT_EQ(candidate(0).level, 1);
            EXPECT_EQ(candidate(0).path.front().group, root);
        }
    }
}

// The shared group is reached through two links; the upper one is raised by 2. Group mode gives
// one candidate per path, with the upper path first because, seen from above, it is nearer.
TEST_F(PickTest, SharedGroupReachedTwiceIsListedOncePerPathNearestFirst) {
    D3Group* root = group("root");
    D3Group* upper = group("upper");
    D3Group* lower = group("lower");
    D3Group* shared = group("shared");
    D3Link* toUpper = link(root, upper);
    D3Link* toLower = link(root, lower);
    D3Link* upperShared = link(upper, shared);
    D3Link* lowerShared = link(lower, shared);
    d3SetLinkMatrix(toUpper, d3MatrixTranslation(0, 0, 2), D3_LOAD);
    addSquare(shared, -1, -1, 1, 1);
    addSquare(shared, -1, -1, 1, 1, 0.5); // a second face of the same group under the mouse
    showPlain({root});
    ASSERT_EQ(pickAt(0, 0, 0, G3_SELECT_GROUP), 2);
    EXPECT_TRUE(
        samePath(candidate(0).path, pathOf({{nullptr, root}, {toUpper, upper}, {upperShared, shared}})));
    EXPECT_TRUE(
        samePath(candidate(1).path, pathOf({{nullptr, root}, {toLower, lower}, {lowerShared, shared}})));
    // Face mode lists each face on each path.
    EXPECT_EQ(pickAt(0, 0, 0, G3_SELECT_FACE), 4);
    EXPECT_EQ(candidate(0).path[1].group, upper);
    EXPECT_EQ(candidate(3).path[1].group, lower);
}

// Each square is built at 1 / scale inside its group and scaled back by its link, so in the world
// both cover ±1, with the near one at z 1. In the case {0.01, 100}, for instance, the near square
// sits at z 100 in its own group. The expected order is the world one.
TEST_F(PickTest, NearerHitsComeFirstUnderScaledLinks) {
    // The nearer square sits 1 above the farther one in the world; the scales make distances measured
    // inside each group disagree with the world.
    struct Case {
        double nearScale, farScale;
    } cases[] = {{0.1, 1}, {1, 10}, {0.5, 4}, {0.01, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nearScale);
        // The renderer and the model are reset for each case so that the draw area and the groups
        // start anew.
        g3Initialize();
        d3Initialize();
        D3Group* root = group("root");
        D3Group* nearGroup = group("near");
        D3Group* farGroup = group("far");
        // The farther one is linked first, so the walk meets it first.
        d3SetLinkMatrix(link(root, farGroup), d3MatrixScale(c.farScale, c.farScale, c.farScale), D3_LOAD);
        d3SetLinkMatrix(link(root, nearGroup), d3MatrixScale(c.nearScale, c.nearScale, c.nearScale), D3_LOAD);
        addSquare(farGroup, -1 / c.farScale, -1 / c.farScale, 1 / c.farScale, 1 / c.farScale, 0);
        addSquare(nearGroup, -1 / c.nearScale, -1 / c.nearScale, 1 / c.nearScale, 1 / c.nearScale,
                  1 / c.nearScale);
        for (const int view : {G3_VIEW_PLAN, G3_VIEW_PERSPECTIVE}) {
            showPlain({root}, G3_VIEW_PLAN);
            if (view == G3_VIEW_PERSPECTIVE) lookFrom({0.2, -0.3, 6}, {0, 0, 0});
            ASSERT_EQ(pickAt(0.1, 0.1, 0, G3_SELECT_GROUP), 2) << view;
            EXPECT_EQ(candidateGroup(0), "near") << view;
            EXPECT_EQ(candidateGroup(1), "far") << view;
            // Removing the area lets the next showPlain create index 0 again.
            g3RemoveDrawarea(0);
        }
    }
}

// The nearer root, high at z 3, comes first even though it is listed second among the roots.
TEST_F(PickTest, NearestOfAllRootsComesFirst) {
    D3Group* low = group("low");
    D3Group* high = group("high");
    addSquare(low, -1, -1, 1, 1, 0);
    addSquare(high, -1, -1, 1, 1, 3);
    showPlain({low, high});
    ASSERT_EQ(pickAt(0, 0, 0, G3_SELECT_GROUP), 2);
    EXPECT_EQ(candidateGroup(0), "high");
    EXPECT_EQ(candidateGroup(1), "low");
}

// D3_POINT_SEAM marks the points that end the outer loop and the inner loop, joined by the cut
// edge.
TEST_F(PickTest, OnlyPointsInsideTheWholeOutlineAreHits) {
    const std::uint32_t s = D3_POINT_SEAM;
    // An L whose first fan triangle spans the notch.
    const std::vector<D3Point> ell = {point(4, 1, 0), point(1, 1, 0), point(1, 4, 0),
                                      point(0, 4, 0), point(0, 0, 0), point(4, 0, 0)};
    // A square with a square hole, joined by a cut edge walked there and back.
    const std::vector<D3Point> holed = {point(0, 0, 0),    point(4, 0, 0),   point(4, 4, 0), point(0, 4, 0),
                                        point(0, 0, 0, s), point(1, 1, 0),   point(1, 3, 0), point(3, 3, 0),
                                        point(3, 1, 0),    point(1, 1, 0, s)};
    struct Case {
        const char* what;
        const std::vector<D3Point>* points;
        int shape;
        double x, y;
        bool hit;
    } cases[] = {
        {"notch", &ell, D3_SHAPE_CONCAVE, 2, 2.2, false},
        {"notch corner", &ell, D3_SHAPE_CONCAVE, 1.3, 1.3, false},
        {"L's foot", &ell, D3_SHAPE_CONCAVE, 3, 0.5, true},
        {"L's leg", &ell, D3_SHAPE_CONCAVE, 0.5, 3, true},
        {"hole", &holed, D3_SHAPE_CONCAVE, 2, 2.3, false},
        {"hole near cut", &holed, D3_SHAPE_CONCAVE, 1.2, 1.1, false},
        {"rim", &holed, D3_SHAPE_CONCAVE, 0.5, 2, true},
        {"rim by cut", &holed, D3_SHAPE_CONCAVE, 0.6, 0.4, true},
        {"outside", &holed, D3_SHAPE_CONCAVE, 5, 2, false},
    };
    for (const Case& c : cases) {
        g3Initialize();
        d3Initialize();
        D3Group* g = group("g");
        addFace(g, *c.points, {0, 0, 1}, c.shape);
        addSquare(g, -2, -2, -1, -1); // widens the view around the face
        addSquare(g, 6, 6, 7, 7);
        showPlain({g});
        EXPECT_EQ(pickAt(c.x, c.y, 0, G3_SELECT_FACE), c.hit ? 1 : 0) << c.what;
    }
}

// The squares step down from z 1000, so the first one added is the nearest when seen from above.
// If the bound kept the first hits met rather than the nearest, faces[0] would be lost.
TEST_F(PickTest, TheNearestHitsSurviveTheBound) {
    D3Group* g = group("stack");
    // The highest square is added first, so the walk, newest first, meets it last.
    std::vector<D3Face*> faces;
    for (int k = 0; k < 2 * G3_MAX_PICK_HITS + 50; ++k)
        faces.push_back(addSquare(g, -1, -1, 1, 1, 1000 - k));
    showPlain({g});
    // The candidate list stops at G3_MAX_SELECTION, holding the added faces in order. A raw
    // g3CastRay stops at G3_MAX_PICK_HITS.
    ASSERT_EQ(pickAt(0, 0, 0, G3_SELECT_FACE), G3_MAX_SELECTION);
    for (int k = 0; k < G3_MAX_SELECTION; ++k)
        EXPECT_EQ(candidate(k).face, faces[static_cast<std::size_t>(k)]) << k;
    EXPECT_EQ(g3CastRay(g, {0, 0, 2000}, {0, 0, 1999}).size(), static_cast<std::size_t>(G3_MAX_PICK_HITS));
    EXPECT_EQ(pickAt(0, 0, 0, G3_SELECT_GROUP), 1) << "one group, one path";
}

// Without a draw area, picking and clicking return 0. Afterwards, mode 4 and select mode 0 are
// both refused, and neither changes the list or the stored mode.
TEST_F(PickTest, NothingIsPickedWithoutADrawAreaOrAValidMode) {
    EXPECT_EQ(g3Pick(0, 0, G3_SELECT_GROUP), 0);
    EXPECT_EQ(g3SelectAtWindow(1, 1), 0);
    D3Group* g = group("g");
    addSquare(g, -1, -1, 1, 1);
    showPlain({g});
    ASSERT_EQ(pickAt(0, 0, 0, G3_SELECT_GROUP), 1);
    EXPECT_EQ(g3Pick(0, 0, 4), 0);
    EXPECT_EQ(g3GetCandidateCount(), 1) << "a refused mode leaves the list";
    EXPECT_EQ(g3SetSelectMode(0), 0);
    EXPECT_EQ(g3GetSelectMode(), G3_SELECT_GROUP);
    // A click outside the window picks nothing and keeps the candidates.
    EXPECT_EQ(g3SelectAtWindow(-1, 50), 0);
    EXPECT_EQ(g3SelectAtWindow(50, 101), 0);
    EXPECT_EQ(g3GetCandidateCount(), 1);
}

// ---------------------------------------------------------------------------------------------------
// Selection

struct Tree {
    D3Group* root;
    D3Group* mid;
    D3Group* top;    // the nearer one, seen from above
    D3Group* bottom; // straight below it
};

// The tree is root → mid, then mid → top (raised by 1) and mid → bottom, and each leaf holds a
// unit square. A click at the origin gives two candidates, top first, each with a path of three
// and level 2.
Tree stackedTree() {
    Tree t{group("root"), group("mid"), group("top"), group("bottom")};
    link(t.root, t.mid);
    d3SetLinkMatrix(link(t.mid, t.top), d3MatrixTranslation(0, 0, 1), D3_LOAD);
    link(t.mid, t.bottom);
    addSquare(t.top, -1, -1, 1, 1);
    addSquare(t.bottom, -1, -1, 1, 1);
    return t;
}

TEST_F(PickTest, ClickNextParentAndChildMoveTheHighlight) {
    const Tree t = stackedTree();
    // The aside square lies at 4..5, so the point (3, 3) is empty ground that still falls inside
    // the view.
    D3Group* aside = group("aside"); // leaves empty ground between it and the tree
    addSquare(aside, 4, 4, 5, 5);
    showPlain({t.root, aside});
    g3SetFlag(G3_FLAG_HIGHLIGHT);
    // The lambda returns a group name only if exactly one highlight exists and it equals the
    // current candidate's path and level. Otherwise it returns a bracketed message, which no group
    // name can match.
    auto highlighted = [&]() -> std::string {
        if (area().highlights.size() != 1)
            return "(" + std::to_string(area().highlights.size()) + " highlights)";
        const G3SelectionEntry& h = area().highlights[0];
        G3SelectionEntry current;
        if (!g3GetSelPath(g3GetCurrentCandidate(), current) || current.level != h.level ||
            !samePath(current.path, h.path))
            return "(not the current candidate)";
        return g3GetSelGroup(h)->name;
    };
    ASSERT_EQ(clickAt(0, 0, 0), 1);
    EXPECT_EQ(g3GetCandidateCount(), 2);
    EXPECT_EQ(highlighted(), "top");
    // Next: the farther one, then the first again.
    struct Step {
        int (*command)();
        int result;
        const char* group;
    } steps[] = {{g3SelectNext, 1, "bottom"}, {g3SelectNext, 1, "top"},    {g3SelectParent, 1, "mid"},
                 {g3SelectParent, 1, "root"}, {g3SelectParent, 0, "root"}, {g3SelectChild, 1, "mid"},
                 {g3SelectNext, 1, "bottom"}, {g3SelectNext, 1, "mid"},    {g3SelectChild, 1, "top"},
                 {g3SelectChild, 0, "top"}};
    int k = 0;
    for (const Step& s : steps) {
        EXPECT_EQ(s.command(), s.result) << "step " << k;
        EXPECT_EQ(highlighted(), s.group) << "step " << k;
        ++k;
    }
    // Without flag 10 the selection moves but nothing is highlighted anew.
    g3ClearFlag(G3_FLAG_HIGHLIGHT);
    ASSERT_EQ(clickAt(0, 0, 0), 1);
    EXPECT_TRUE(area().highlights.empty());
    EXPECT_EQ(g3SelectNext(), 1);
    EXPECT_EQ(g3GetCurrentCandidate(), 1);
    EXPECT_TRUE(area().highlights.empty());
    // An empty click clears the highlight and selects nothing.
    g3SetFlag(G3_FLAG_HIGHLIGHT);
    ASSERT_EQ(clickAt(0, 0, 0), 1);
    EXPECT_EQ(clickAt(3, 3, 0), 0);
    EXPECT_TRUE(area().highlights.empty());
    EXPECT_EQ(g3GetCandidateCount(), 0);
    EXPECT_EQ(g3SelectNext(), 0);
    // Clearing the selection empties both lists.
    ASSERT_EQ(clickAt(0, 0, 0), 1);
    g3ClearSelection();
    EXPECT_TRUE(area().highlights.empty());
    EXPECT_EQ(g3GetCandidateCount(), 0);
    EXPECT_EQ(g3SelectParent(), 0);
}

// Colour mode here gives the two squares, top and bottom. Indices 2 and -1 are out of range. From
// level 2, parent steps to 1 and then 0, and a third step fails and stays at 0. Child fails at the
// picked group itself.
TEST_F(PickTest, ParentAndChildOnEntries) {
    const Tree t = stackedTree();
    showPlain({t.root});
    ASSERT_EQ(pickAt(0, 0, 0, G3_SELECT_COLOR), 2);
    G3SelectionEntry e;
    ASSERT_EQ(g3GetSelPath(0, e), 1);
    EXPECT_EQ(g3GetSelPath(2, e), 0);
    EXPECT_EQ(g3GetSelPath(-1, e), 0);
    ASSERT_EQ(e.level, 2);
    EXPECT_EQ(g3ChildGroup(e), 0);
    EXPECT_EQ(g3ParentGroup(e), 1);
    EXPECT_EQ(g3ParentGroup(e), 1);
    EXPECT_EQ(g3ParentGroup(e), 0);
    EXPECT_EQ(e.level, 0) << "kept at the root";
    EXPECT_EQ(g3GetSelGroup(e), t.root);
    G3SelectionEntry empty;
    EXPECT_EQ(g3ChildGroup(empty), 0);
    EXPECT_EQ(g3SetSingleHilight(empty), 0);
    // A face entry moves neither way.
    ASSERT_EQ(pickAt(0, 0, 0, G3_SELECT_FACE), 2);
    ASSERT_EQ(g3GetSelPath(0, e), 1);
    EXPECT_EQ(g3ParentGroup(e), 0);
    EXPECT_EQ(g3ChildGroup(e), 0);
    EXPECT_EQ(e.level, 2);
}

// For the same click on the red square, group mode gives every face of g and of its child, face
// mode gives only the picked face, and colour mode gives the red faces in that tree. A red of
// 1.0005 still counts as red, but blue does not, and the red square in other never appears.
TEST_F(PickTest, SelectionModesStandForGroupFaceOrSameColour) {
    const std::array<float, 4> red{1, 0, 0, 1}, blue{0, 0, 1, 1}, reddish{1.0005f, 0, 0, 1};
    D3Group* root = group("root");
    D3Group* g = group("g");
    D3Group* child = group("child");
    D3Group* other = group("other");
    link(root, g);
    link(g, child);
    link(root, other);
    D3Face* picked = colouredSquare(g, -1, -1, 1, 1, 0, red);
    D3Face* blueFace = colouredSquare(g, 2, 2, 3, 3, 0, blue);
    D3Face* reddishFace = colouredSquare(g, -3, 2, -2, 3, 0, reddish);
    D3Face* childRed = colouredSquare(child, 2, -3, 3, -2, 0, red);
    colouredSquare(other, -3, -3, -2, -2, 0, red); // outside the picked group
    showPlain({root});
    struct Case {
        int mode;
        std::vector<D3Face*> faces;
    } cases[] = {{G3_SELECT_GROUP, {picked, blueFace, reddishFace, childRed}},
                 {G3_SELECT_FACE, {picked}},
                 {G3_SELECT_COLOR, {picked, reddishFace, childRed}}};
    for (const Case& c : cases) {
        ASSERT_EQ(g3SetSelectMode(c.mode), 1);
        ASSERT_EQ(clickAt(0, 0, 0), 1) << c.mode;
        G3SelectionEntry e;
        ASSERT_EQ(g3GetSelPath(0, e), 1);
        EXPECT_EQ(e.mode, c.mode);
        EXPECT_EQ(e.face, picked);
        EXPECT_EQ(g3GetSelGroup(e), g);
        std::vector<D3Face*> got = g3GetSelFaces(e);
        // Both lists are sorted, so the comparison ignores the order in which faces are returned.
        std::sort(got.begin(), got.end());
        std::vector<D3Face*> want = c.faces;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << "mode " << c.mode;
    }
}

// ---------------------------------------------------------------------------------------------------
// The highlight on screen

TEST_F(PickTest, HighlightIsDrawnAroundThePickedFaceAndGoesWithTheSelection) {
    ASSERT_EQ(open(64, 64), 0);
    D3Group* g = group("g");
    addSquare(g, -1, -1, 1, 1);
    addSquare(g, -4, -4, -3, -3); // widens the view so that the square's edges lie inside it
    addSquare(g, 3, 3, 4, 4);
    D3Group* roots[] = {g};
    g3SetGroups(roots);
    ASSERT_EQ(g3SetViewMode(G3_VIEW_PLAN), 1);
    g3SetColor(G3_COLOR_BACKGROUND, 0, 0, 0, 1);
    g3SetColor(G3_COLOR_HIGHLIGHT, 0, 1, 0, 1);
    g3SetFlag(G3_FLAG_HIGHLIGHT);
    g3SetSelectMode(G3_SELECT_FACE);
    const auto d = device(1, 0, 0); // the middle of the square's east edge
    // Device coordinates become the index of the nearest pixel centre: (d + 1) / 2 × 64 gives an
    // edge position in pixels, and subtracting 0.5 before rounding picks the pixel whose centre is
    // closest.
    const int ex = static_cast<int>(std::lround((d[0] + 1) / 2 * 64 - 0.5));
    const int ey = static_cast<int>(std::lround((d[1] + 1) / 2 * 64 - 0.5));
    // The highlight line may fall in the pixel on either side of the edge, so three columns are
    // checked.
    auto greenNearEdge = [&]() {
        for (int dx = -1; dx <= 1; ++dx)
            if (render_test::near(pixel(ex + dx, ey), 0, 255, 0, 8)) return true;
        return false;
    };
    ASSERT_EQ(wg3Redraw(surface.get()), 1);
    EXPECT_FALSE(greenNearEdge());
    ASSERT_EQ(clickAt(0, 0, 0), 1);
    ASSERT_EQ(wg3Redraw(surface.get()), 1);
    EXPECT_TRUE(greenNearEdge());
    g3ClearSelection();
    ASSERT_EQ(wg3Redraw(surface.get()), 1);
    EXPECT_FALSE(greenNearEdge());
}

TEST_F(PickTest, EntriesOfDeletedGroupsAndFacesAreNeitherGivenNorDrawn) {
    ASSERT_EQ(open(64, 64), 0);
    const Tree t = stackedTree();
    D3Group* roots[] = {t.root};
    g3SetGroups(roots);
    ASSERT_EQ(g3SetViewMode(G3_VIEW_PLAN), 1);
    g3SetFlag(G3_FLAG_HIGHLIGHT);
    ASSERT_EQ(g3SetSelectMode(G3_SELECT_FACE), 1);
    ASSERT_EQ(clickAt(0, 0, 0), 1);
    G3SelectionEntry e;
    // Entry 1 is the bottom square's face, because the top one is nearer when seen from above.
    ASSERT_EQ(g3GetSelPath(1, e), 1);
    EXPECT_TRUE(g3IsSelEntryAlive(e));
    // The bottom square's face goes; then the top group with the highlighted face.
    ASSERT_EQ(d3RemoveFace(t.bottom, d3FirstFace(t.bottom)), 1);
    EXPECT_EQ(g3GetSelPath(1, e), 0);
    EXPECT_EQ(g3GetSelPath(0, e), 1);
    ASSERT_EQ(d3DeleteGroup(t.top), 1);
    EXPECT_EQ(g3GetSelPath(0, e), 0);
    // The highlight entry stays in the list but is reported dead, gives no faces, and cannot be
    // made the single highlight.
    EXPECT_FALSE(g3IsSelEntryAlive(area().highlights.at(0)));
    EXPECT_TRUE(g3GetSelFaces(area().highlights.at(0)).empty());
    EXPECT_EQ(g3SetSingleHilight(area().highlights.at(0)), 0);
    EXPECT_EQ(wg3Redraw(surface.get()), 1) << "the stale highlight is skipped, not read";
}

} // namespace
