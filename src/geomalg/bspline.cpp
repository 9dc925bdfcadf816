/*
 * Samples a cubic B-spline one segment at a time; each sample is a weighted sum of four control
 * points, with the weights taken from basis. The closed curve uses the uniform weights throughout
 * and takes indices cyclically. The open curve uses special weights on its first two and its last
 * two segments: at t = 0 the first segment's weights are 1, 0, 0, 0, so the curve starts exactly
 * on the first control point.
 */
#include "geomalg/bspline.h"

namespace {

// The weights of the four control points A, B, C and D. The uniform weights sum to 1 for every t.
struct Weights {
    double w0, w1, w2, w3;
};

// The five bases: 0 uniform, 1 and 2 the first two segments of the clamped open curve, 3 and 4 their
// mirror images at the end.
Weights basis(int type, double t) {
    // Types 3 and 4 are types 2 and 1 with t replaced by u and their weights in reverse order.
    const double u = 1 - t;
    switch (type) {
    case 1:
        return {u * u * u, 3 * t - 4.5 * t * t + 1.75 * t * t * t, (1.5 - (11.0 / 12.0) * t) * t * t, t * t * t / 6};
    case 2:
        return {u * u * u / 4, 0.25 * t - 1.25 * t * t + (7.0 / 12.0) * t * t * t + 7.0 / 12.0,
                ((0.5 - 0.5 * t) * t + 0.5) * t + 1.0 / 6.0, t * t * t / 6};
    case 3:
        return {u * u * u / 6, ((0.5 - 0.5 * u) * u + 0.5) * u + 1.0 / 6.0,
                0.25 * u - 1.25 * u * u + (7.0 / 12.0) * u * u * u + 7.0 / 12.0, t * t * t / 4};
    case 4:
        return {u * u * u / 6, (1.5 - (11.0 / 12.0) * u) * u * u, 3 * u - 4.5 * u * u + 1.75 * u * u * u, t * t * t};
    default:
        // At t = 0 these are 1/6, 2/3, 1/6 and 0.
        return {u * u * u / 6, (3 * t * t * t - 6 * t * t + 4) / 6, (3 * (t + t * t - t * t * t) + 1) / 6,
                t * t * t / 6};
    }
}

// Index i taken cyclically over n points, for any i (never a negative remainder).
int wrap(int i, int n) {
    // C++ % keeps the sign of i, so e.g. wrap(-1, 5) first gives -1, then 4.
    const int r = i % n;
    return r < 0 ? r + n : r;
}

} // namespace

int u3B3Spline(int mode, std::span<const D3Vector> controls, int divisions, std::vector<D3Vector>& out) {
    const int n = static_cast<int>(controls.size());
    // At least 5 points are needed so that the open curve's two start segments (0 and 1) and two
    // end segments (n - 3 and n - 2) are four distinct segments.
    if (n < 5 || divisions < 1 || (mode != U3_SPLINE_OPEN && mode != U3_SPLINE_CLOSED)) return 0;
    const bool closed = mode == U3_SPLINE_CLOSED;
    // The closed curve has one more segment, from point n - 1 back to point 0.
    const int segments = closed ? n : n - 1;
    std::vector<D3Vector> result;
    result.reserve(static_cast<std::size_t>(segments) * divisions + 1);
    for (int i = 0; i < segments; ++i) {
        int a, b, c, d, type = 0;
        if (closed) {
            a = wrap(i - 1, n);
            b = wrap(i, n);
            c = wrap(i + 1, n);
            d = wrap(i + 2, n);
        } else if (i == n - 2) {
            // The last control point is repeated as d, and type 4 weights it fully at the
            // segment's end.
            a = n - 3, b = n - 2, c = n - 1, d = n - 1, type = 4;
        } else if (i == n - 3) {
            a = n - 4, b = n - 3, c = n - 2, d = n - 1, type = 3;
        } else if (i == 0) {
            // The first control point is repeated as a.
            a = 0, b = 0, c = 1, d = 2, type = 1;
        } else if (i == 1) {
            a = 0, b = 1, c = 2, d = 3, type = 2;
        } else {
            a = i - 1, b = i, c = i + 1, d = i + 2;
        }
        const D3Vector &A = controls[a], &B = controls[b], &C = controls[c], &D = controls[d];
        for (int j = 0; j < divisions; ++j) {
            // t runs over 0, 1/d, ..., (d - 1)/d; e.g. with 4 divisions it takes 0, 0.25, 0.5 and
            // 0.75, so no segment's end is sampled.
            const Weights w = basis(type, static_cast<double>(j) / divisions);
            result.push_back({w.w0 * A.x + w.w1 * B.x + w.w2 * C.x + w.w3 * D.x,
                              w.w0 * A.y + w.w1 * B.y + w.w2 * C.y + w.w3 * D.y,
                              w.w0 * A.z + w.w1 * B.z + w.w2 * C.z + w.w3 * D.z});
        }
    }
    // The open curve's end point is therefore added on its own.
    if (!closed) result.push_back(controls[n - 1]);
    // out is replaced only here, on success.
    out = std::move(result);
    return 1;
}
