#pragma once
// The ear clipping written plainly, step by step, as the reference for the order of the ears: look at
// the positions from the first on after every change.

#include "geomalg_support.h"

namespace geomalg_test {

// Works on 2-D points given as the x and y of the points (faces in the x-y plane, normal +z or -z).
// Returns false when no ear and no fallback ear is left.
inline bool plainEarClipping(const std::vector<D3Point>& pts, std::vector<std::array<int, 3>>& out) {
    double nz = 0;
    for (std::size_t i = 1; i + 1 < pts.size(); ++i)
        nz += (pts[i].x - pts[0].x) * (pts[i + 1].y - pts[0].y) - (pts[i].y - pts[0].y) * (pts[i + 1].x - pts[0].x);
    const double flip = nz < 0 ? -1 : 1; // the 2-D frame of a face whose normal points down is mirrored
    auto X = [&](int i) { return pts[i].x; };
    auto Y = [&](int i) { return flip * pts[i].y; };
    auto sign = [](double v) { return v > 1e-12 ? 1 : (v < -1e-12 ? -1 : 0); };
    auto cross = [&](int p, int i, int q) { return (X(i) - X(p)) * (Y(q) - Y(p)) - (Y(i) - Y(p)) * (X(q) - X(p)); };
    auto flat = [&](int p, int k, int q) {
        return std::fabs((Y(k) - Y(p)) * (X(q) - X(k)) - (Y(q) - Y(k)) * (X(k) - X(p))) <= 1e-6;
    };
    std::vector<int> idx(pts.size());
    for (std::size_t i = 0; i < idx.size(); ++i)
        idx[i] = static_cast<int>(i);
    for (std::size_t k = 0; k < idx.size() && idx.size() > 2;) {
        const std::size_t m = idx.size();
        if (flat(idx[(k + m - 1) % m], idx[k], idx[(k + 1) % m]))
            idx.erase(idx.begin() + static_cast<long>(k));
        else
            ++k;
    }
    while (idx.size() > 2) {
        const int m = static_cast<int>(idx.size());
        int ear = -1, fallback = -1;
        bool restart = false;
        for (int i = 0; i < m && ear < 0; ++i) {
            const int p = (i + m - 1) % m, q = (i + 1) % m;
            const int s = sign(cross(idx[p], idx[i], idx[q]));
            if (s == 0) {
                idx.erase(idx.begin() + i);
                restart = true;
                break;
            }
            if (s < 0) continue;
            bool inside = false, boundary = false;
            for (int t = (q + 1) % m; t != p && !inside; t = (t + 1) % m) {
                const int s1 = sign(cross(idx[p], idx[i], idx[t]));
                const int s2 = sign(cross(idx[i], idx[q], idx[t]));
                const int s3 = sign(cross(idx[q], idx[p], idx[t]));
                if (s1 > 0 && s2 > 0 && s3 > 0)
                    inside = true;
                else if (s1 >= 0 && s2 >= 0 && s3 >= 0)
                    boundary = true;
            }
            if (inside) continue;
            if (boundary)
                fallback = i;
            else
                ear = i;
        }
        if (restart) continue;
        if (ear < 0) ear = fallback;
        if (ear < 0) return false;
        const int p = (ear + m - 1) % m, q = (ear + 1) % m;
        out.push_back({idx[p], idx[ear], idx[q]});
        const int pi = idx[p], qi = idx[q];
        idx.erase(idx.begin() + ear);
        const int n = static_cast<int>(idx.size());
        if (n <= 2) break;
        auto at = [&](int v) { return static_cast<int>(std::find(idx.begin(), idx.end(), v) - idx.begin()); };
        const int a = at(pi), b = at(qi);
        const bool flatA = flat(idx[(a + n - 1) % n], idx[a], idx[(a + 1) % n]);
        const bool flatB = flat(idx[(b + n - 1) % n], idx[b], idx[(b + 1) % n]);
        if (flatA) idx.erase(idx.begin() + at(pi));
        if (flatB && idx.size() > 2) idx.erase(idx.begin() + at(qi));
    }
    return true;
}

} // namespace geomalg_test
