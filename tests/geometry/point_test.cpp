#include "geometry/model.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

D3PointAttributes full(float base) {
    return {base, base + 1, base + 2, base + 3, base + 4, base + 5, base + 6, base + 7, base + 8};
}

} // namespace

// A point's attributes are its own value: copies, moves and assignments never share or lose them.
TEST(PointAttributes, CopiesAreIndependentAndMovesCarryThem) {
    D3Point a;
    a.x = 1, a.y = 2, a.z = 3;
    a.setAttributes(full(10));
    D3Point copy = a;
    copy.setNormal(-1, -2, -3);
    EXPECT_EQ(a.attributes(), full(10));
    EXPECT_EQ(copy.nx(), -1.f);
    EXPECT_EQ(copy.u(), 13.f); // the other attributes came along

    D3Point moved = std::move(copy);
    EXPECT_EQ(moved.nz(), -3.f);
    EXPECT_FALSE(copy.hasAttributes()); // NOLINT(bugprone-use-after-move): a moved-from point is plain

    D3Point plain;
    plain.x = 7;
    moved = plain; // an attributed point assigned a plain one becomes plain
    EXPECT_FALSE(moved.hasAttributes());
    EXPECT_EQ(moved.attributes(), D3PointAttributes{});
    EXPECT_EQ(moved.x, 7);

    plain = a; // and the other way round
    EXPECT_EQ(plain.attributes(), full(10));
    plain = plain;
    EXPECT_EQ(plain.attributes(), full(10));
    a = std::move(a);
    EXPECT_EQ(a.attributes(), full(10));
}

TEST(PointAttributes, EachSetterKeepsTheOthersAndZeroesNeedNoRecord) {
    D3Point p;
    p.setNormal(0, 0, 0);
    p.setTexture(0, 0);
    p.setColor(0, 0, 0, 0);
    EXPECT_FALSE(p.hasAttributes());
    p.setNormal(0, 0, 1);
    p.setTexture(0.25f, 0.5f);
    p.setColor(1, 0.5f, 0, 1);
    EXPECT_EQ(p.attributes(), (D3PointAttributes{0, 0, 1, 0.25f, 0.5f, 1, 0.5f, 0, 1}));
    EXPECT_EQ(p.flags, 0u); // values only: the flags say which ones mean something
}

// Many points made, copied and dropped in vectors: slots are reused and every point keeps its own
// values (a slot shared by two points would show as a wrong value here).
TEST(PointAttributes, VectorsOfPointsKeepEveryValueThroughGrowthCopiesAndErasure) {
    std::vector<D3Point> points;
    for (int i = 0; i < 1000; ++i) {
        D3Point p;
        p.x = i;
        if (i % 3 == 0) p.setAttributes(full(static_cast<float>(i)));
        points.push_back(p);
    }
    std::vector<D3Point> copy = points;
    points.erase(points.begin(), points.begin() + 500);
    for (D3Point& p : copy)
        if (p.hasAttributes()) p.setTexture(-1, -1);
    for (const D3Point& p : points) {
        const int i = static_cast<int>(p.x);
        EXPECT_EQ(p.hasAttributes(), i % 3 == 0);
        if (i % 3 == 0) {
            EXPECT_EQ(p.attributes(), full(static_cast<float>(i))) << i;
        }
    }
    for (const D3Point& p : copy)
        if (static_cast<int>(p.x) % 3 == 0) {
            EXPECT_EQ(p.u(), -1.f);
        }
}

// Points are compared by value, bit for bit, never by where their attributes are kept.
TEST(PointAttributes, SamePointComparesValues) {
    D3Point a, b;
    a.x = b.x = 1;
    a.setColor(1, 0, 0, 1);
    b.setColor(1, 0, 0, 1);
    EXPECT_TRUE(d3SamePoint(a, b));
    b.setColor(1, 0, 0, 0.5f);
    EXPECT_FALSE(d3SamePoint(a, b));
    D3Point c, d;
    c.z = 0.0, d.z = -0.0;
    EXPECT_FALSE(d3SamePoint(c, d));
    d.z = 0.0;
    d.flags = D3_POINT_SEAM;
    EXPECT_FALSE(d3SamePoint(c, d));
}
