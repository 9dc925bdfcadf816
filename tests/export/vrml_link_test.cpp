// Link matrices as scale, rotation and translation: rebuilt in the file's frame they must give the
// link's matrix back.
#include "export/vrml.h"

#include "geometry/matrix.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The file's Transform (scale, then rotation about the axis by the right-hand rule, then
// translation) as a model matrix: from the y-up frame back to z-up, points as row vectors.
D3Matrix rebuild(const VrmlLinkInfo& info) {
    // Column-vector matrix in the file's frame.
    double x = info.rotation[0], y = info.rotation[1], z = info.rotation[2];
    const double len = std::sqrt(x * x + y * y + z * z);
    if (len > 0) x /= len, y /= len, z /= len;
    const double a = info.hasRotation ? info.rotation[3] : 0;
    const double c = std::cos(a), s = std::sin(a), k = 1 - c;
    const double r[3][3] = {{k * x * x + c, k * x * y - s * z, k * x * z + s * y},
                            {k * x * y + s * z, k * y * y + c, k * y * z - s * x},
                            {k * x * z - s * y, k * y * z + s * x, k * z * z + c}};
    double f[3][4];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            f[i][j] = r[i][j] * (info.hasScale ? info.scale[j] : 1.0);
        f[i][3] = info.hasTranslation ? info.translation[i] : 0.0;
    }
    // Model point p = (px, py, pz) is file point (px, pz, -py); file point (X, Y, Z) is model
    // point (X, -Z, Y).
    auto fileToModel = [](const double v[3]) { return D3Vector{v[0], -v[2], v[1]}; };
    auto apply = [&](D3Vector p, double w) {
        const double q[3] = {p.x, p.z, -p.y};
        double out[3];
        for (int i = 0; i < 3; ++i)
            out[i] = f[i][0] * q[0] + f[i][1] * q[1] + f[i][2] * q[2] + w * f[i][3];
        return fileToModel(out);
    };
    D3Matrix m = d3MatrixIdentity();
    const D3Vector axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i) {
        const D3Vector v = apply(axes[i], 0);
        m[4 * i] = v.x, m[4 * i + 1] = v.y, m[4 * i + 2] = v.z;
    }
    const D3Vector t = apply({0, 0, 0}, 1);
    m[12] = t.x, m[13] = t.y, m[14] = t.z;
    return m;
}

::testing::AssertionResult sameMatrix(const D3Matrix& a, const D3Matrix& b, double tolerance) {
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a[i] - b[i]) > tolerance * (1 + std::fabs(a[i])))
            return ::testing::AssertionFailure() << "element " << i << ": " << a[i] << " vs " << b[i];
    return ::testing::AssertionSuccess();
}

D3Matrix compose(std::initializer_list<D3Matrix> ms) {
    D3Matrix m = d3MatrixIdentity();
    for (const D3Matrix& x : ms)
        m = d3MatrixMultiply(m, x);
    return m;
}

} // namespace

TEST(VrmlLink, RebuildingTheWrittenTransformGivesTheMatrixBack) {
    struct Case {
        const char* what;
        D3Matrix m;
    } cases[] = {
        {"identity", d3MatrixIdentity()},
        {"translation", d3MatrixTranslation(1, 2, 3)},
        {"x 30", d3MatrixRotation(30, 1, 0, 0)},
        {"x -75", d3MatrixRotation(-75, 1, 0, 0)},
        {"y 45", d3MatrixRotation(45, 0, 1, 0)},
        {"y 120", d3MatrixRotation(120, 0, 1, 0)},
        {"z 90", d3MatrixRotation(90, 0, 0, 1)},
        {"z -90", d3MatrixRotation(-90, 0, 0, 1)},
        {"z 180", d3MatrixRotation(180, 0, 0, 1)},
        {"x 180", d3MatrixRotation(180, 1, 0, 0)},
        {"z 0.001", d3MatrixRotation(0.001, 0, 0, 1)},
        {"oblique 37", d3MatrixRotation(37, 1, 2, 3)},
        {"oblique -140", d3MatrixRotation(-140, -0.3, 0.5, 0.8)},
        {"oblique 179.9", d3MatrixRotation(179.9, 2, -1, 0.5)},
        {"oblique 180", d3MatrixRotation(180, 1, 1, 0)},
        {"scale", d3MatrixScale(2, 3, 0.5)},
        {"scale rotate translate",
         compose({d3MatrixScale(1.5, 0.7, 2.2), d3MatrixRotation(63, 0.2, -0.9, 0.4),
                  d3MatrixTranslation(35123.456, 12001.25, -7.5)})},
        {"mirror", d3MatrixScale(-1, 1, 1)},
        {"mirror rotated", compose({d3MatrixScale(1, -2, 1), d3MatrixRotation(25, 0, 0, 1)})},
        {"rotate z then x", compose({d3MatrixRotation(30, 0, 0, 1), d3MatrixRotation(50, 1, 0, 0)})},
    };
    for (const Case& c : cases) {
        const VrmlLinkInfo info = vrmlDecomposeLink(c.m);
        EXPECT_TRUE(info.failed.empty()) << c.what << ": " << info.failed.front().name;
        EXPECT_TRUE(sameMatrix(c.m, rebuild(info), 1e-12)) << c.what;
    }
}

TEST(VrmlLink, OnlyWhatTheMatrixHoldsIsWritten) {
    const VrmlLinkInfo identity = vrmlDecomposeLink(d3MatrixIdentity());
    EXPECT_FALSE(identity.hasScale || identity.hasRotation || identity.hasTranslation);
    // A full turn is rounding noise away from the identity.
    const VrmlLinkInfo turn = vrmlDecomposeLink(d3MatrixRotation(360, 0.3, 0.4, 0.5));
    EXPECT_FALSE(turn.hasScale || turn.hasRotation || turn.hasTranslation);

    const VrmlLinkInfo t = vrmlDecomposeLink(d3MatrixTranslation(1, 2, 3));
    EXPECT_FALSE(t.hasScale || t.hasRotation);
    ASSERT_TRUE(t.hasTranslation);
    EXPECT_EQ(t.translation, (std::array<double, 3>{1, 3, -2}));

    const VrmlLinkInfo s = vrmlDecomposeLink(d3MatrixScale(2, 3, 4));
    EXPECT_EQ(s.scale, (std::array<double, 3>{2, 4, 3}));
    EXPECT_FALSE(s.hasRotation || s.hasTranslation);

    // A quarter turn about the model's z (up) is a quarter turn about the file's y (up), same sense.
    const VrmlLinkInfo z = vrmlDecomposeLink(d3MatrixRotation(90, 0, 0, 1));
    ASSERT_TRUE(z.hasRotation);
    EXPECT_NEAR(z.rotation[0], 0, 1e-15);
    EXPECT_NEAR(z.rotation[1], 1, 1e-15);
    EXPECT_NEAR(z.rotation[2], 0, 1e-15);
    EXPECT_NEAR(z.rotation[3], std::acos(-1.0) / 2, 1e-15);
}

TEST(VrmlLink, RoundedRotationsPassTheChecksAndShearsFailThem) {
    // A rotation as files with six significant digits hold it.
    D3Matrix rounded = d3MatrixRotation(37, 1, 2, 3);
    for (double& v : rounded)
        v = std::round(v * 1e6) / 1e6;
    EXPECT_TRUE(vrmlDecomposeLink(rounded).failed.empty());

    // Rotate, then scale along the parent's x: no scale-rotation-translation gives that.
    const D3Matrix sheared = compose({d3MatrixRotation(30, 0, 0, 1), d3MatrixScale(2, 1, 1)});
    const VrmlLinkInfo info = vrmlDecomposeLink(sheared);
    ASSERT_FALSE(info.failed.empty());
    for (const VrmlLinkInfo::Check& c : info.failed) {
        EXPECT_TRUE(c.name == "AXIS SISA" || c.name == "PUTAR SISA") << c.name;
        EXPECT_GT(std::fabs(c.residual), 1e-3);
    }
}
