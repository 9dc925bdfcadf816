#pragma once
// Small vector helpers and the projection of a face into its own plane, shared by the algorithms of
// this library (not part of its interface).

#include "geometry/model.h"

#include <cmath>
#include <span>
#include <vector>

inline D3Vector at(const D3Point& p) {
    return {p.x, p.y, p.z};
}
inline D3Vector sub(const D3Vector& a, const D3Vector& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline D3Vector add(const D3Vector& a, const D3Vector& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

// Sum of (Pi - P0) x (Pi+1 - P0) over i = 1..n-2: twice the vector area of the polygon.
inline D3Vector fanNormalSum(std::span<const D3Point> points) {
    D3Vector sum;
    if (points.size() < 3) return sum;
    const D3Vector p0 = at(points[0]);
    for (std::size_t i = 1; i + 1 < points.size(); ++i)
        sum = add(sum, d3Cross(sub(at(points[i]), p0), sub(at(points[i + 1]), p0)));
    return sum;
}

struct Vec2 {
    double x = 0, y = 0;
};

// Axes of the plane with unit normal n: u = unit(n.y, -n.x, 0), or (1, 0, 0) for a horizontal plane;
// v = unit(n x u). A polygon wound counter-clockwise about n is counter-clockwise in (u, v).
struct PlaneAxes {
    D3Vector u, v;
};
inline PlaneAxes planeAxes(const D3Vector& n) {
    PlaneAxes axes;
    axes.u = {n.y, -n.x, 0};
    const double len = std::sqrt(axes.u.x * axes.u.x + axes.u.y * axes.u.y);
    if (len < 1e-99)
        axes.u = {1, 0, 0};
    else
        axes.u = {axes.u.x / len, axes.u.y / len, 0};
    axes.v = d3Cross(n, axes.u);
    d3Normalize(axes.v);
    return axes;
}
inline Vec2 project(const PlaneAxes& axes, const D3Point& p) {
    return {p.x * axes.u.x + p.y * axes.u.y + p.z * axes.u.z, p.x * axes.v.x + p.y * axes.v.y + p.z * axes.v.z};
}
inline std::vector<Vec2> projectAll(const PlaneAxes& axes, std::span<const D3Point> points) {
    std::vector<Vec2> out(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        out[i] = project(axes, points[i]);
    return out;
}

// Twice the signed area of a closed 2-D ring (positive counter-clockwise).
inline double signedArea2(std::span<const Vec2> ring) {
    double sum = 0;
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2& a = ring[i];
        const Vec2& b = ring[(i + 1) % n];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum;
}

// Even-odd test of a point against a closed ring (a seam run there and back crosses a ray twice).
inline bool insideRing(std::span<const Vec2> ring, const Vec2& p) {
    bool inside = false;
    const std::size_t n = ring.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vec2& a = ring[i];
        const Vec2& b = ring[j];
        if ((a.y > p.y) != (b.y > p.y)) {
            const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (p.x < x) inside = !inside;
        }
    }
    return inside;
}
