/*
 * Pins down the matrix conventions of the geometry library: a product applies its left factor
 * first, translation sits in elements 12 to 14, rotations take degrees about an axis that is
 * normalised first, and inverse and normalise report failure with 0.
 */
#include "geometry/matrix.h"

#include "geometry_fixture.h"

#include <cmath>

TEST(Matrix, ProductAppliesTheLeftMatrixFirst) {
    // Translate then scale: (0,0,0) moves to (1,0,0) and doubles to (2,0,0); (1,1,1) moves to
    // (2,1,1) and scales to (4,3,4).
    const D3Matrix m = d3MatrixMultiply(d3MatrixTranslation(1, 0, 0), d3MatrixScale(2, 3, 4));
    EXPECT_VEC_NEAR(d3TransformPoint({0, 0, 0}, m), 2, 0, 0);
    EXPECT_VEC_NEAR(d3TransformPoint({1, 1, 1}, m), 4, 3, 4);
    // Translation lives in the last row.
    const D3Matrix t = d3MatrixTranslation(5, 6, 7);
    EXPECT_EQ(t[12], 5);
    EXPECT_EQ(t[13], 6);
    EXPECT_EQ(t[14], 7);
    EXPECT_EQ(t[3], 0);
}

TEST(Matrix, PositiveRotationAboutZTurnsXTowardsY) {
    const D3Matrix r = d3MatrixRotation(90, 0, 0, 1);
    EXPECT_VEC_NEAR(d3TransformPoint({1, 0, 0}, r), 0, 1, 0);
    EXPECT_VEC_NEAR(d3TransformPoint({0, 1, 0}, r), -1, 0, 0);
    // Row 0 holds the image of the x axis, so sin sits at element 1 and minus sin at element 4.
    EXPECT_NEAR(r[1], 1, 1e-15);
    EXPECT_NEAR(r[4], -1, 1e-15);
}

TEST(Matrix, RotationUsesTheFixedDegreeFactorAndANormalisedAxis) {
    const D3Matrix r = d3MatrixRotation(1, 0, 0, 3);
    // The axis (0,0,3) acts as (0,0,1), and DOUBLE_EQ needs the exact radian value of one degree.
    EXPECT_DOUBLE_EQ(r[0], std::cos(0.017453292519943295));
    EXPECT_DOUBLE_EQ(r[1], std::sin(0.017453292519943295));
    // 120 degrees about the diagonal cycles the axes.
    const D3Matrix d = d3MatrixRotation(120, 1, 1, 1);
    EXPECT_VEC_NEAR(d3TransformPoint({1, 0, 0}, d), 0, 1, 0);
    EXPECT_VEC_NEAR(d3TransformPoint({0, 1, 0}, d), 0, 0, 1);
    EXPECT_VEC_NEAR(d3TransformPoint({2, 2, 2}, d), 2, 2, 2);
}

TEST(Matrix, RotationAboutNoAxisIsTheIdentity) {
    EXPECT_EQ(d3MatrixRotation(45, 0, 0, 0), d3MatrixIdentity());
}

TEST(Matrix, InverseUndoesAnAffineMatrix) {
    D3Matrix m = d3MatrixMultiply(d3MatrixScale(2, 0.5, 4), d3MatrixRotation(33, 1, 2, 3));
    m = d3MatrixMultiply(m, d3MatrixTranslation(-3, 7, 11));
    D3Matrix inv;
    ASSERT_EQ(d3MatrixInverse(m, inv), 1);
    const D3Matrix product = d3MatrixMultiply(m, inv);
    const D3Matrix identity = d3MatrixIdentity();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(product[i], identity[i], 1e-12) << i;
}

TEST(Matrix, SingularInverseFailsAndLeavesTheOutput) {
    D3Matrix out = d3MatrixTranslation(9, 9, 9);
    // A zero y scale makes the matrix singular, and the failed call must leave out untouched.
    EXPECT_EQ(d3MatrixInverse(d3MatrixScale(1, 0, 1), out), 0);
    EXPECT_EQ(out, d3MatrixTranslation(9, 9, 9));
    D3Matrix zero{};
    EXPECT_EQ(d3MatrixInverse(zero, out), 0);
}

TEST(Matrix, NormaliseFailsOnTheZeroVector) {
    D3Vector v{3, 0, 4};
    EXPECT_EQ(d3Normalize(v), 1);
    EXPECT_VEC_NEAR(v, 0.6, 0, 0.8);
    D3Vector zero;
    EXPECT_EQ(d3Normalize(zero), 0);
    EXPECT_VEC_NEAR(zero, 0, 0, 0);
}

TEST(Matrix, VectorsIgnoreTranslation) {
    const D3Matrix m = d3MatrixMultiply(d3MatrixScale(2, 2, 2), d3MatrixTranslation(5, 5, 5));
    EXPECT_VEC_NEAR(d3TransformVector({1, 0, 0}, m), 2, 0, 0);
    // (1,0,0) doubles to (2,0,0) and then moves by 5 to (7,5,5); as a vector it skips the move.
    EXPECT_VEC_NEAR(d3TransformPoint({1, 0, 0}, m), 7, 5, 5);
    D3Matrix copy{};
    d3MatrixCopy(copy, m);
    EXPECT_EQ(copy, m);
}
