// Seam marking of faces read as one outline: the hashed search must mark exactly what the plain
// search over every earlier edge marks.
#include "geometry/seams.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// The plain search: every edge m -> m+1 against every earlier edge j -> j+1 with j <= m - 4.
std::vector<std::uint32_t> plainSeams(const std::vector<int>& v, std::uint32_t* any) {
    const std::size_t n = v.size();
    std::vector<std::uint32_t> flags(n, 0);
    *any = 0;
    if (n <= 7) return flags;
    for (std::size_t m = 4; m < n; ++m) {
        const std::size_t k = m + 1 == n ? 0 : m + 1;
        for (std::size_t j = 0; j + 4 <= m; ++j)
            if (v[j] == v[k] && v[j + 1] == v[m]) {
                flags[m] = flags[j] = D3_POINT_SEAM;
                *any = D3_POINT_SEAM;
            }
    }
    return flags;
}

std::vector<std::uint32_t> hashedSeams(const std::vector<int>& v, std::uint32_t* any) {
    std::vector<D3Point> points(v.size());
    for (D3Point& p : points)
        p.flags = D3_POINT_NORMAL; // flags already there are kept
    *any = d3MarkSeams(v, points);
    std::vector<std::uint32_t> flags;
    for (const D3Point& p : points) {
        EXPECT_TRUE(p.flags & D3_POINT_NORMAL);
        flags.push_back(p.flags & D3_POINT_SEAM);
    }
    return flags;
}

std::vector<std::uint32_t> seamsAt(std::size_t n, std::initializer_list<std::size_t> at) {
    std::vector<std::uint32_t> flags(n, 0);
    for (std::size_t i : at)
        flags[i] = D3_POINT_SEAM;
    return flags;
}

} // namespace

TEST(FaceSeams, TableOfOutlinesMarksTheCutsBothWays) {
    struct Case {
        const char* what;
        std::vector<int> vertices;
        std::vector<std::uint32_t> expected;
    };
    const Case cases[] = {
        // Square 0..3 with a square hole 10..13, cut from 0 to 10 and back.
        {"one hole", {0, 1, 2, 3, 0, 10, 13, 12, 11, 10}, seamsAt(10, {4, 9})},
        // Two holes through two cuts.
        {"two holes",
         {0, 1, 2, 3, 0, 10, 13, 12, 11, 10, 0, 20, 23, 22, 21, 20},
         seamsAt(16, {4, 9, 10, 15})},
        // The cut is the closing edge: 10 -> 0 retraces 0 -> 10.
        {"cut closes the outline", {0, 10, 13, 12, 11, 10, 0, 1, 2, 3}, seamsAt(10, {0, 5})},
        {"seven points never", {0, 1, 2, 0, 10, 11, 10}, seamsAt(7, {})},
        // A retrace only two edges later (a spike) is no seam.
        {"spike", {0, 1, 2, 1, 3, 4, 5, 6}, seamsAt(8, {})},
        {"all one vertex", std::vector<int>(9, 5), seamsAt(9, {0, 1, 2, 3, 4, 5, 6, 7, 8})},
        {"plain octagon", {0, 1, 2, 3, 4, 5, 6, 7}, seamsAt(8, {})},
        // The same cut walked three times: every retrace pairs with every earlier edge.
        {"cut walked again", {0, 9, 1, 2, 9, 0, 3, 4, 0, 9, 5, 9, 0}, {}},
    };
    for (const Case& c : cases) {
        std::uint32_t plainAny = 0, hashedAny = 0;
        const std::vector<std::uint32_t> plain = plainSeams(c.vertices, &plainAny);
        if (!c.expected.empty()) {
            EXPECT_EQ(plain, c.expected) << c.what; // the table itself is right
        }
        EXPECT_EQ(hashedSeams(c.vertices, &hashedAny), plain) << c.what;
        EXPECT_EQ(hashedAny, plainAny) << c.what;
    }
}

TEST(FaceSeams, RandomFacesOverFewVerticesMatchThePlainSearch) {
    // Few distinct vertices make many repeated and retraced edges, the hard cases for a hash.
    std::mt19937 random(12345);
    for (int trial = 0; trial < 3000; ++trial) {
        const int n = 1 + int(random() % 40);
        const int distinct = 1 + int(random() % 6);
        std::vector<int> v(n);
        for (int& x : v)
            x = int(random() % distinct) - 2; // negative identities too
        std::uint32_t plainAny = 0, hashedAny = 0;
        const std::vector<std::uint32_t> plain = plainSeams(v, &plainAny);
        ASSERT_EQ(hashedSeams(v, &hashedAny), plain) << "trial " << trial;
        ASSERT_EQ(hashedAny, plainAny) << "trial " << trial;
    }
}

TEST(FaceSeams, FewerPointRecordsThanVerticesMarkNothing) {
    std::vector<D3Point> points(4);
    const std::vector<int> v{0, 1, 2, 3, 0, 10, 13, 12, 11, 10};
    EXPECT_EQ(d3MarkSeams(v, points), 0u);
    for (const D3Point& p : points)
        EXPECT_EQ(p.flags, 0u);
}
