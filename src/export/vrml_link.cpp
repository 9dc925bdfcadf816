// A link matrix as scale, rotation and translation in the file's frame.
#include "export/vrml.h"

#include <cmath>

namespace {

// Residuals below this are rounding: matrices read from files written with six significant digits
// are orthogonal only to about 1e-6, and a real shear or skew leaves residuals of a percent or more.
constexpr double kCheckTolerance = 1e-5;
// Scales this close to 1 and angles this close to 0 are the identity's rounding noise.
constexpr double kUnitTolerance = 1e-12;

using Mat3 = std::array<std::array<double, 3>, 3>;

double det3(const Mat3& a) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

// The rotation of the column-vector matrix `c` as a unit quaternion (w >= 0), by the largest of the
// four diagonal combinations so that no division loses precision near half turns.
std::array<double, 4> quaternionOf(const Mat3& c) {
    const double trace = c[0][0] + c[1][1] + c[2][2];
    double w, x, y, z;
    if (trace > 0) {
        const double s = std::sqrt(trace + 1.0) * 2;
        w = s / 4;
        x = (c[2][1] - c[1][2]) / s;
        y = (c[0][2] - c[2][0]) / s;
        z = (c[1][0] - c[0][1]) / s;
    } else if (c[0][0] > c[1][1] && c[0][0] > c[2][2]) {
        const double s = std::sqrt(std::max(0.0, 1.0 + c[0][0] - c[1][1] - c[2][2])) * 2;
        w = (c[2][1] - c[1][2]) / s;
        x = s / 4;
        y = (c[0][1] + c[1][0]) / s;
        z = (c[0][2] + c[2][0]) / s;
    } else if (c[1][1] > c[2][2]) {
        const double s = std::sqrt(std::max(0.0, 1.0 + c[1][1] - c[0][0] - c[2][2])) * 2;
        w = (c[0][2] - c[2][0]) / s;
        x = (c[0][1] + c[1][0]) / s;
        y = s / 4;
        z = (c[1][2] + c[2][1]) / s;
    } else {
        const double s = std::sqrt(std::max(0.0, 1.0 + c[2][2] - c[0][0] - c[1][1])) * 2;
        w = (c[1][0] - c[0][1]) / s;
        x = (c[0][2] + c[2][0]) / s;
        y = (c[1][2] + c[2][1]) / s;
        z = s / 4;
    }
    if (w < 0) w = -w, x = -x, y = -y, z = -z;
    return {w, x, y, z};
}

} // namespace

VrmlLinkInfo vrmlDecomposeLink(const D3Matrix& m) {
    VrmlLinkInfo info;
    // Rows 0 to 2 are the images of the x, y and z axes: their lengths are the scales.
    Mat3 rows{};
    std::array<double, 3> s{};
    for (int i = 0; i < 3; ++i) {
        const double* r = &m[static_cast<std::size_t>(4 * i)];
        s[i] = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
        for (int j = 0; j < 3; ++j)
            rows[i][j] = s[i] > 0 ? r[j] / s[i] : (i == j ? 1.0 : 0.0);
    }
    // A mirroring is no rotation: carry it as a negative x scale.
    if (det3(rows) < 0) {
        s[0] = -s[0];
        for (double& v : rows[0])
            v = -v;
    }

    // Row vectors: the matrix as it acts on column vectors is the transpose.
    Mat3 col{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            col[i][j] = rows[j][i];
    const auto [w, x, y, z] = quaternionOf(col);
    const double sine = std::sqrt(x * x + y * y + z * z);
    const double angle = 2 * std::atan2(sine, w);
    if (sine > 0 && angle > kUnitTolerance) {
        const std::array<double, 3> n{x / sine, y / sine, z / sine};
        // The checks of the decomposition: for a true rotation the axis is fixed (n . R e_k = n_k)
        // and the part of e_k across the axis keeps its length.
        int k = 0;
        for (int i = 1; i < 3; ++i)
            if (n[i] * n[i] < n[k] * n[k]) k = i;
        const std::array<double, 3> u{rows[0][k], rows[1][k], rows[2][k]};
        const double axisResidual = n[k] - (n[0] * u[0] + n[1] * u[1] + n[2] * u[2]);
        if (std::fabs(axisResidual) > kCheckTolerance) info.failed.push_back({"AXIS SISA", axisResidual});
        double ww = 0, uu = 0;
        for (int i = 0; i < 3; ++i) {
            const double p = n[k] * n[i];
            const double wi = (i == k ? 1.0 : 0.0) - p;
            const double ui = u[i] - p;
            ww += wi * wi;
            uu += ui * ui;
        }
        if (std::fabs(ww - uu) > kCheckTolerance) info.failed.push_back({"PUTAR SISA", ww - uu});
        info.hasRotation = true;
        info.rotation = {n[0], n[2], -n[1], angle};
    }

    info.scale = {s[0], s[2], s[1]};
    for (double v : s)
        if (std::fabs(v - 1) > kUnitTolerance) info.hasScale = true;
    info.translation = {m[12], m[14], -m[13]};
    info.hasTranslation = m[12] != 0 || m[13] != 0 || m[14] != 0;
    return info;
}
