// Cutting a footprint out of the ground: only faces near it are clipped (by the ground groups' boxes,
// the faces' boxes and the marked pixels), faces wholly inside go without clipping, and the pieces
// replace their faces in the model, in every ground group and in its own frame.
#include "road_body.h"

#include "geomalg/trace.h"

#include "ground_support.h"

#include <algorithm>
#include <cmath>
#include <map>

using namespace render_test;

namespace {

using GroundCut = GroundTest;

// A footprint on a grid of 1 m pixels over [0, width] x [0, height]: its mask, the ground image it is
// read from, and its outline traced and carried into the world as g3Road does.
struct Footprint {
    G3GroundPixel ground;
    std::vector<unsigned char> mask;
    std::vector<U3Point> outline;

    Footprint(int width, int height) : mask(static_cast<std::size_t>(width) * height, 0) {
        ground.left = 0, ground.right = width, ground.bottom = 0, ground.top = height;
        ground.high = 10, ground.low = -10;
        ground.width = width, ground.height = height;
        ground.depth.assign(static_cast<std::size_t>(width + 1) * (height + 1), 0.5f);
    }
    void mark(int i, int j) { mask[static_cast<std::size_t>(j) * ground.width + i] = 1; }
    bool marked(int i, int j) const {
        return i >= 0 && j >= 0 && i < ground.width && j < ground.height &&
               mask[static_cast<std::size_t>(j) * ground.width + i];
    }
    int cut() {
        std::vector<U3GridCorner> corners;
        u3TraceOutline(ground.width, ground.height, mask, corners);
        u3TransGrid(ground.width, ground.height, ground.left, ground.right, ground.bottom, ground.top,
                    ground.high, ground.low, corners, ground.depth, outline);
        G3RoadPhases phases;
        return g3detail::cutGround(outline, mask, ground, phases);
    }
};

double planArea(const D3Face& f) {
    double twice = 0;
    const std::size_t n = f.points.size();
    for (std::size_t i = 0; i < n; ++i) {
        const D3Point &a = f.points[i], &b = f.points[(i + 1) % n];
        twice += a.x * b.y - b.x * a.y; // seam edges are walked both ways and cancel
    }
    return twice / 2;
}

double planArea(const D3Group* g) {
    double sum = 0;
    for (const D3Face& f : g->faces)
        sum += planArea(f);
    return sum;
}

D3Face* square(D3Group* g, double x0, double y0, double x1, double y1) {
    auto z = [](double x, double y) { return 0.1 * x + 0.2 * y; };
    return addFace(g, {point(x0, y0, z(x0, y0)), point(x1, y0, z(x1, y0)), point(x1, y1, z(x1, y1)),
                       point(x0, y1, z(x0, y1))});
}

// A root marked as ground holding two tiles: one in place, one moved by `dx` along x by its link.
struct TwoTiles {
    D3Group* root;
    D3Group* here;
    D3Group* moved;
    explicit TwoTiles(double dx) {
        root = group("site", {"&GROUND"});
        here = group("here");
        moved = group("moved");
        link(root, here);
        D3Link* l = link(root, moved);
        l->matrix[12] = dx;
        g3SetGroups(std::vector<D3Group*>{root});
    }
};

} // namespace

// The footprint is pixels 5..11 x 6..9: the rectangle (5, 6)-(12, 10).
TEST_F(GroundCut, FacesNearTheFootprintAreCutAndTheOthersLeftAlone) {
    Footprint fp(20, 20);
    for (int j = 6; j <= 9; ++j)
        for (int i = 5; i <= 11; ++i)
            fp.mark(i, j);
    TwoTiles tiles(10);
    // A third tile whose own coordinates lie far off the image: only its link brings it over the
    // footprint.
    D3Group* far = group("far");
    link(tiles.root, far)->matrix[12] = -50;
    struct Case {
        const char* name;
        D3Group* group;
        double x0, y0, x1, y1; // in the group's own frame
        double area;           // left of it after the cut; < 0: left as it was
    };
    const std::vector<Case> cases{
        {"far", tiles.here, 15, 15, 17, 17, -1},
        {"within a pixel but clear", tiles.here, 13, 7, 14, 9, -1},
        {"wholly inside", tiles.here, 7, 7, 9, 9, 0},
        {"across the east edge", tiles.here, 11, 7, 13, 9, 2},
        {"touching a corner only", tiles.here, 12, 10, 14, 12, -1},
        {"over a corner", tiles.here, 11.5, 9.5, 13, 11, 2},
        {"along the north edge outside", tiles.here, 5, 10, 12, 11, -1},
        {"moved: wholly inside", tiles.moved, -3, 7, -1, 9, 0},
        {"moved: across the east edge", tiles.moved, 1, 7, 3, 9, 2},
        {"moved: far", tiles.moved, 5, 15, 7, 17, -1},
        {"far tile: across the west edge", far, 54, 7, 56, 9, 2},
    };
    std::map<const D3Group*, std::vector<const D3Face*>> kept;
    for (const Case& c : cases) {
        D3Face* f = square(c.group, c.x0, c.y0, c.x1, c.y1);
        if (c.area < 0) kept[c.group].push_back(f);
    }
    EXPECT_EQ(fp.cut(), 6);
    for (D3Group* g : {tiles.here, tiles.moved, far}) {
        // The faces left alone are the very faces, unchanged; every other face is a piece.
        std::vector<const D3Face*> whole;
        double area = 0;
        for (const D3Face& f : g->faces) {
            if (f.shape != D3_SHAPE_CONCAVE) {
                whole.push_back(&f);
                EXPECT_EQ(f.count(), 4);
                continue;
            }
            area += planArea(f);
            for (const D3Point& p : f.points)
                EXPECT_NEAR(p.z, 0.1 * p.x + 0.2 * p.y, 1e-9); // on the old face's plane, own frame
        }
        std::sort(whole.begin(), whole.end());
        std::sort(kept[g].begin(), kept[g].end());
        EXPECT_EQ(whole, kept[g]) << g->name;
        double expected = 0;
        for (const Case& c : cases)
            if (c.group == g && c.area > 0) expected += c.area;
        EXPECT_NEAR(area, expected, 1e-9) << g->name;
    }
    // The moved tile's piece lies where the world's x 12..13 is in its own frame.
    for (const D3Face& f : tiles.moved->faces)
        if (f.shape == D3_SHAPE_CONCAVE)
            for (const D3Point& p : f.points) {
                EXPECT_GE(p.x, 2 - 1e-9);
                EXPECT_LE(p.x, 3 + 1e-9);
            }
    // The group's box follows its faces (the face at -3 went, the piece starts at 2).
    EXPECT_DOUBLE_EQ(tiles.moved->box.xmin, 2);
}

// A winding band of pixels over faces of 2.5 m (their borders in the middle of pixels as often as on
// their edges) split between two tiles: the ground loses exactly the band's pixels, and nothing that
// is left lies on a marked pixel.
TEST_F(GroundCut, AWindingFootprintOverTwoTilesTakesExactlyItsPixels) {
    Footprint fp(60, 40);
    int marked = 0;
    for (int i = 2; i < 58; ++i) {
        const int mid = 20 + static_cast<int>(std::lround(12 * std::sin(i / 6.0)));
        for (int j = mid - 3; j < mid + 3; ++j, ++marked)
            fp.mark(i, j);
    }
    TwoTiles tiles(30);
    for (double y = 0; y < 40; y += 2.5)
        for (double x = 0; x < 60; x += 2.5) {
            if (x < 30)
                square(tiles.here, x, y, x + 2.5, y + 2.5);
            else
                square(tiles.moved, x - 30, y, x - 27.5, y + 2.5);
        }
    const int cut = fp.cut();
    EXPECT_GT(cut, 80);
    EXPECT_NEAR(planArea(tiles.here) + planArea(tiles.moved), 60 * 40 - marked, 1e-6 * 2400);
    for (D3Group* g : {tiles.here, tiles.moved}) {
        const double dx = g == tiles.moved ? 30 : 0;
        for (const D3Face& f : g->faces) {
            EXPECT_GE(planArea(f), 0) << "a piece turned over";
            // Each edge's midpoint and each corner: on a pixel's border, or in an unmarked pixel.
            for (std::size_t k = 0; k < f.points.size(); ++k) {
                const D3Point &a = f.points[k], &b = f.points[(k + 1) % f.points.size()];
                for (const auto& [x, y] : {std::pair{a.x + dx, a.y}, {(a.x + b.x) / 2 + dx, (a.y + b.y) / 2}}) {
                    const bool onBorder = std::fabs(x - std::round(x)) < 1e-9 || std::fabs(y - std::round(y)) < 1e-9;
                    EXPECT_TRUE(onBorder || !fp.marked(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))))
                        << g->name << " " << x << "," << y;
                }
            }
        }
    }
}

// Marked pixels at the image's edge: a face reaching beyond the image over them is clipped, not taken
// as wholly inside (beyond the image the footprint is not known to go on).
TEST_F(GroundCut, AFaceReachingBeyondTheImageOverTheFootprintIsClippedNotRemoved) {
    Footprint fp(20, 20);
    for (int j = 4; j <= 15; ++j)
        for (int i = 0; i <= 9; ++i)
            fp.mark(i, j);
    D3Group* g = group("ground", {"&GROUND"});
    g3SetGroups(std::vector<D3Group*>{g});
    square(g, -3, 8, 2, 10); // x -3..0 beyond the image
    square(g, 3, 8, 5, 10);  // wholly inside
    EXPECT_EQ(fp.cut(), 2);
    ASSERT_EQ(g->faces.size(), 1);
    EXPECT_NEAR(planArea(*g->faces.front()), 3 * 2, 1e-9);
}
