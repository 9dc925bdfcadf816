/*
 * Tests two grid routines. One traces the outline of the set cells of a row-major mask into a ring
 * of corner coordinates and returns how many corners it wrote. The other maps grid corners,
 * together with a per-corner depth image, into points inside an x/y/z box. The tests pin down the
 * corner order and winding of the trace, and the inputs both routines refuse by returning 0.
 */
#include "geomalg/trace.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

using testing_support::CleanState;

TEST(TraceOutline, SingleCellHasFourCorners) {
    std::vector<unsigned char> mask(3 * 3, 0);
    // The mask is indexed as row * width + column, so this sets the middle cell of the 3 by 3
    // grid.
    mask[1 * 3 + 1] = 1;
    std::vector<U3GridCorner> corners;
    EXPECT_EQ(u3TraceOutline(3, 3, mask, corners), 4);
    // From the lower-left corner, the cell on the right: up, across, down.
    EXPECT_EQ(corners, (std::vector<U3GridCorner>{{1, 1}, {1, 2}, {2, 2}, {2, 1}}));
}

TEST(TraceOutline, LShapeWalksItsBoundaryClockwise) {
    // Rows bottom first: an L of three cells touching the grid border.
    //   row 1: X .
    //   row 0: X X
    const std::vector<unsigned char> mask{1, 1, 1, 0};
    std::vector<U3GridCorner> corners;
    // The outline of the L has eight corners, including the two where it turns inward.
    ASSERT_EQ(u3TraceOutline(2, 2, mask, corners), 8);
    EXPECT_EQ(corners, (std::vector<U3GridCorner>{{0, 0}, {0, 1}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}, {1, 0}}));
    // Clockwise: negative signed area of the corner ring, |area| = 3 cells.
    long twice = 0;
    // The shoelace sum gives twice the signed area; the long casts keep the products of int corner
    // coordinates from overflowing.
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const auto& a = corners[i];
        const auto& b = corners[(i + 1) % corners.size()];
        twice += static_cast<long>(a[0]) * b[1] - static_cast<long>(b[0]) * a[1];
    }
    EXPECT_EQ(twice, -6);
}

TEST(TraceOutline, EmptyOrShortMaskGivesNothing) {
    // The output is seeded with a stale corner to check that a call which finds no cells still
    // clears it.
    std::vector<U3GridCorner> corners{{9, 9}};
    EXPECT_EQ(u3TraceOutline(2, 2, std::vector<unsigned char>(4, 0), corners), 0);
    EXPECT_TRUE(corners.empty());
    // A mask shorter than width * height is refused, here 3 bytes for a 2 by 2 grid.
    EXPECT_EQ(u3TraceOutline(2, 2, std::vector<unsigned char>(3, 1), corners), 0);
    EXPECT_EQ(u3TraceOutline(0, 2, std::vector<unsigned char>(4, 1), corners), 0);
}

TEST(TransGrid, MapsCornersAndDepthsIntoTheBox) {
    const int w = 4, h = 2;
    // The depth image holds one value per grid corner, (w + 1) * (h + 1) = 15, laid out row by
    // row.
    std::vector<float> depth((w + 1) * (h + 1), 1.0f);
    depth[1 * (w + 1) + 2] = 0.25f; // corner (2, 1)
    depth[0] = 0.0f;                // corner (0, 0)
    const std::vector<U3GridCorner> grid{{0, 0}, {2, 1}, {4, 2}};
    std::vector<U3Point> out;
    ASSERT_EQ(u3TransGrid(w, h, 100, 140, 50, 70, 30, 10, grid, depth, out), 3);
    EXPECT_DOUBLE_EQ(out[0].x, 100);
    EXPECT_DOUBLE_EQ(out[0].y, 50);
    EXPECT_DOUBLE_EQ(out[0].z, 30); // depth 0 is the high end
    // Corner (2, 1) maps to x = 100 + 2 / 4 * 40 = 120 and y = 50 + 1 / 2 * 20 = 60. Its depth of
    // 0.25 gives z = 30 + 0.25 * (10 - 30) = 25.
    EXPECT_DOUBLE_EQ(out[1].x, 120);
    EXPECT_DOUBLE_EQ(out[1].y, 60);
    EXPECT_DOUBLE_EQ(out[1].z, 25);
    EXPECT_DOUBLE_EQ(out[2].x, 140);
    EXPECT_DOUBLE_EQ(out[2].y, 70);
    EXPECT_DOUBLE_EQ(out[2].z, 10);
}

TEST(TransGrid, RefusesWhatItCannotMap) {
    std::vector<float> depth(9, 0.5f);
    std::vector<U3Point> out;
    const std::vector<U3GridCorner> grid{{1, 1}};
    EXPECT_EQ(u3TransGrid(0, 2, 0, 1, 0, 1, 1, 0, grid, depth, out), 0);
    EXPECT_EQ(u3TransGrid(2, -1, 0, 1, 0, 1, 1, 0, grid, depth, out), 0);
    EXPECT_EQ(u3TransGrid(2, 2, 0, 1, 0, 1, 1, 0, grid, {}, out), 0);
    // A 3 by 3 grid needs 16 corner depths, and only 9 are given.
    EXPECT_EQ(u3TransGrid(3, 3, 0, 1, 0, 1, 1, 0, grid, depth, out), 0); // depth image too small
    const std::vector<U3GridCorner> off{{3, 0}};
    // x = 3 lies outside a grid that is 2 wide, so no corner is mapped.
    EXPECT_EQ(u3TransGrid(2, 2, 0, 1, 0, 1, 1, 0, off, depth, out), 0);
    EXPECT_EQ(u3TransGrid(2, 2, 0, 1, 0, 1, 1, 0, grid, depth, out), 1);
}
