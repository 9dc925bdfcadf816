#pragma once
// The matrix library of the geometry model. A matrix is 16 doubles in row-major order (row r, column c
// at index 4r + c); points are row vectors transformed as p' = p M, so the translation sits in
// elements 12 to 14. "A followed by B" is the product A B.

#include <array>
#include <cmath>

using D3Matrix = std::array<double, 16>;

struct D3Vector {
    double x = 0;
    double y = 0;
    double z = 0;
};

// Degrees to radians; the exact factor is part of the file format's meaning.
inline constexpr double D3_DEGREE = 0.017453292519943295;

D3Matrix d3MatrixIdentity();
void d3MatrixCopy(D3Matrix& out, const D3Matrix& in);
// a x b: a acts first, then b.
D3Matrix d3MatrixMultiply(const D3Matrix& a, const D3Matrix& b);
D3Matrix d3MatrixTranslation(double x, double y, double z);
D3Matrix d3MatrixScale(double sx, double sy, double sz);
// Rotation by `degrees` about the axis (x, y, z), which is normalised first; a positive angle about z
// turns x towards y. A zero axis gives the identity.
D3Matrix d3MatrixRotation(double degrees, double x, double y, double z);
// 1 and the inverse in `out`, or 0 for a singular matrix (then `out` is left as it was).
int d3MatrixInverse(const D3Matrix& m, D3Matrix& out);
// 1 with `v` scaled to unit length, or 0 for a zero vector (then `v` is left as it was).
int d3Normalize(D3Vector& v);
// p M for the point (x, y, z, 1); the fourth column is taken as (0, 0, 0, 1).
D3Vector d3TransformPoint(const D3Vector& p, const D3Matrix& m);
// v M for the direction (x, y, z, 0): no translation.
D3Vector d3TransformVector(const D3Vector& v, const D3Matrix& m);

D3Vector d3Cross(const D3Vector& a, const D3Vector& b);
double d3Dot(const D3Vector& a, const D3Vector& b);

inline D3Vector d3Add(const D3Vector& a, const D3Vector& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline D3Vector d3Sub(const D3Vector& a, const D3Vector& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline D3Vector d3Scale(const D3Vector& v, double s) {
    return {v.x * s, v.y * s, v.z * s};
}
inline double d3Length(const D3Vector& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
inline bool d3IsFinite(const D3Vector& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
