/*
 * Implements the row-major, row-vector matrix and vector operations with plain loops over the 16
 * doubles; no function keeps or shares state. The builders start from the identity and fill only
 * the elements they need. The inverse and normalisation report failure with 0 and leave their
 * output as it was.
 */
#include "geometry/matrix.h"

#include <algorithm>
#include <cmath>
#include <utility>

D3Matrix d3MatrixIdentity() {
    D3Matrix m{};
    // The diagonal of a row-major 4x4 sits at indices 0, 5, 10 and 15.
    m[0] = m[5] = m[10] = m[15] = 1.0;
    return m;
}

void d3MatrixCopy(D3Matrix& out, const D3Matrix& in) {
    out = in;
}

D3Matrix d3MatrixMultiply(const D3Matrix& a, const D3Matrix& b) {
    D3Matrix r{};
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a[4 * row + k] * b[4 * k + col];
            r[4 * row + col] = sum;
        }
    return r;
}

D3Matrix d3MatrixTranslation(double x, double y, double z) {
    D3Matrix m = d3MatrixIdentity();
    // Translation lives in the last row because points are row vectors: (1, 2, 3) through a
    // translation of (10, 0, 0) gives (11, 2, 3).
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

D3Matrix d3MatrixScale(double sx, double sy, double sz) {
    D3Matrix m = d3MatrixIdentity();
    m[0] = sx;
    m[5] = sy;
    m[10] = sz;
    return m;
}

D3Matrix d3MatrixRotation(double degrees, double x, double y, double z) {
    D3Matrix m = d3MatrixIdentity();
    D3Vector axis{x, y, z};
    // Without a direction there is nothing to turn about; dividing by zero would fill the link with NaN.
    if (!d3Normalize(axis)) return m;
    x = axis.x;
    y = axis.y;
    z = axis.z;
    const double angle = degrees * D3_DEGREE;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double t = 1.0 - c;
    // The axis-angle formula laid out for row vectors. For 90 degrees about z, c is 0, s is 1 and
    // t is 1, so m[0] is 0 and m[1] is 1 and the x axis maps to (0, 1, 0).
    m[0] = t * x * x + c;
    m[1] = t * x * y + z * s;
    m[2] = t * x * z - y * s;
    m[4] = t * x * y - z * s;
    m[5] = t * y * y + c;
    m[6] = t * y * z + x * s;
    m[8] = t * x * z + y * s;
    m[9] = t * y * z - x * s;
    m[10] = t * z * z + c;
    return m;
}

int d3MatrixInverse(const D3Matrix& m, D3Matrix& out) {
    // Gauss-Jordan elimination with partial pivoting on [m | I].
    double a[4][8];
    double largest = 0;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = m[4 * r + c];
            a[r][c + 4] = (r == c) ? 1.0 : 0.0;
            largest = std::max(largest, std::fabs(m[4 * r + c]));
        }
    // The negated test also rejects NaN, so an all-zero matrix and one holding a NaN or an
    // infinity are refused before any elimination.
    if (!(largest > 0) || !std::isfinite(largest)) return 0;
    // A pivot this small against the matrix's own magnitude means the rows are dependent (for example
    // two parallel directions): the inverse would only amplify rounding noise.
    const double tiny = largest * 1e-12;
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        if (std::fabs(a[pivot][col]) <= tiny) return 0;
        if (pivot != col)
            for (int c = 0; c < 8; ++c)
                std::swap(a[pivot][c], a[col][c]);
        const double inv = 1.0 / a[col][col];
        for (int c = 0; c < 8; ++c)
            a[col][c] *= inv;
        for (int r = 0; r < 4; ++r) {
            // Rows whose entry in this column is already zero need no elimination.
            if (r == col || a[r][col] == 0) continue;
            const double f = a[r][col];
            for (int c = 0; c < 8; ++c)
                a[r][c] -= f * a[col][c];
        }
    }
    // The left half is now the identity, so the right half holds the inverse; out is written only
    // here, after every pivot passed.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[4 * r + c] = a[r][c + 4];
    return 1;
}

int d3Normalize(D3Vector& v) {
    const double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // The negated test rejects zero and NaN lengths. For (3, 4, 0) the length is 5 and the result
    // is (0.6, 0.8, 0).
    if (!(len > 0) || !std::isfinite(len)) return 0;
    v.x /= len;
    v.y /= len;
    v.z /= len;
    return 1;
}

D3Vector d3TransformPoint(const D3Vector& p, const D3Matrix& m) {
    // Each output coordinate takes one column of m, and the fourth row adds the translation.
    return {p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
            p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]};
}

D3Vector d3TransformVector(const D3Vector& v, const D3Matrix& m) {
    return {v.x * m[0] + v.y * m[4] + v.z * m[8], v.x * m[1] + v.y * m[5] + v.z * m[9],
            v.x * m[2] + v.y * m[6] + v.z * m[10]};
}

D3Vector d3Cross(const D3Vector& a, const D3Vector& b) {
    // Right-handed: the x axis crossed with the y axis gives the z axis.
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double d3Dot(const D3Vector& a, const D3Vector& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
