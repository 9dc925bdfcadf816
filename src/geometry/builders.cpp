#include "geometry/builders.h"

#include "platform/ui.h"

#include <algorithm>
#include <cmath>

namespace {

D3Vector at(const D3Point& p) {
    return {p.x, p.y, p.z};
}

D3Vector minus(const D3Vector& a, const D3Vector& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

D3Vector plus(const D3Vector& a, const D3Vector& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

// Sum of (p_k - p_0) x (p_k+1 - p_0) for k = 1 to last.
D3Vector fanNormal(std::span<const D3Point> points, std::size_t last) {
    D3Vector sum;
    const D3Vector p0 = at(points[0]);
    for (std::size_t k = 1; k <= last && k + 1 < points.size(); ++k)
        sum = plus(sum, d3Cross(minus(at(points[k]), p0), minus(at(points[k + 1]), p0)));
    return sum;
}

// Twice the signed area of the triangle (a, b, c) in the projection plane.
double orient(double ax, double ay, double bx, double by, double cx, double cy) {
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

struct Planar {
    double x, y;
};

bool onSegment(const Planar& a, const Planar& b, const Planar& p) {
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

// Whether the segments (a, b) and (c, d) share a point; `eps` absorbs rounding in the orientations.
bool segmentsMeet(const Planar& a, const Planar& b, const Planar& c, const Planar& d, double eps) {
    auto sign = [eps](double v) { return v > eps ? 1 : (v < -eps ? -1 : 0); };
    const int o1 = sign(orient(a.x, a.y, b.x, b.y, c.x, c.y));
    const int o2 = sign(orient(a.x, a.y, b.x, b.y, d.x, d.y));
    const int o3 = sign(orient(c.x, c.y, d.x, d.y, a.x, a.y));
    const int o4 = sign(orient(c.x, c.y, d.x, d.y, b.x, b.y));
    if (o1 * o2 < 0 && o3 * o4 < 0) return true;
    if (o1 == 0 && onSegment(a, b, c)) return true;
    if (o2 == 0 && onSegment(a, b, d)) return true;
    if (o3 == 0 && onSegment(c, d, a)) return true;
    if (o4 == 0 && onSegment(c, d, b)) return true;
    return false;
}

} // namespace

bool d3PolygonSelfIntersects(std::span<const D3Point> points) {
    const std::size_t n = points.size();
    if (n < 4) return false;
    // Project onto the coordinate plane most nearly parallel to the polygon.
    const D3Vector normal = fanNormal(points, n - 2);
    const double ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
    std::vector<Planar> flat(n);
    double extent = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const D3Point& p = points[i];
        if (az >= ax && az >= ay)
            flat[i] = {p.x, p.y};
        else if (ay >= ax)
            flat[i] = {p.z, p.x};
        else
            flat[i] = {p.y, p.z};
        extent = std::max({extent, std::fabs(flat[i].x - flat[0].x), std::fabs(flat[i].y - flat[0].y)});
    }
    const double eps = extent * extent * 1e-12;
    for (std::size_t k = 2; k < n; ++k) {
        const Planar& c = flat[k];
        const Planar& d = flat[(k + 1) % n];
        for (std::size_t j = 0; j + 1 < k; ++j) {
            if (k == n - 1 && j == 0) continue; // the closing edge and the first edge share p_0
            if (segmentsMeet(flat[j], flat[j + 1], c, d, eps)) return true;
        }
    }
    return false;
}

bool d3PolygonIsConcave(std::span<const D3Point> points) {
    const std::size_t n = points.size();
    if (n < 4) return false;
    // The reference orientation comes from the first n-3 fan triangles. When those cancel out (a
    // polygon whose opening triangles turn opposite ways), every corner would look neither convex nor
    // concave; the full fan then gives the orientation.
    D3Vector reference = fanNormal(points, n - 3);
    if (d3Dot(reference, reference) == 0) reference = fanNormal(points, n - 2);
    for (std::size_t i = 0; i < n; ++i) {
        const D3Vector prev = at(points[(i + n - 1) % n]);
        const D3Vector here = at(points[i]);
        const D3Vector next = at(points[(i + 1) % n]);
        if (d3Dot(d3Cross(minus(here, prev), minus(next, here)), reference) < 0) return true;
    }
    return false;
}

int d3ClassifyPolygon(std::span<const D3Point> points) {
    if (d3PolygonSelfIntersects(points)) return D3_SHAPE_SELF_INTERSECTING;
    if (d3PolygonIsConcave(points)) return D3_SHAPE_CONCAVE;
    return D3_SHAPE_CONVEX;
}

int d3ComputeFaceNormal(D3FaceRecord& face) {
    if (face.points.size() < 3) return 0;
    D3Vector n = fanNormal(face.points, face.points.size() - 2);
    if (!d3Normalize(n)) return 0;
    face.normal = {static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z)};
    face.flags |= D3_FACE_NORMAL;
    return 1;
}

namespace {

D3Point point(double x, double y, double z) {
    D3Point p;
    p.x = x;
    p.y = y;
    p.z = z;
    return p;
}

// Classifies a top or bottom face; a crossing outline is worth telling the user about.
void classify(D3FaceRecord& face) {
    face.shape = d3ClassifyPolygon(face.points);
    if (face.shape == D3_SHAPE_SELF_INTERSECTING) uiMessageBox("病んだ形だ", "D3malloc");
}

} // namespace

D3Group* d3MakePolygonGroup(int n, const double* xyz) {
    if (n < 3 || !xyz) return nullptr;
    D3FaceRecord face;
    face.points.reserve(n);
    for (int i = 0; i < n; ++i)
        face.points.push_back(point(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]));
    classify(face);
    d3ComputeFaceNormal(face);
    D3Group* group = d3CreateGroup(d3NewGroupName(), D3_GROUP_ORDINARY, "unknown");
    d3AddFace(group, std::move(face));
    return group;
}

D3Group* d3MakePrismGroup(int n, const double* xyz, double height) {
    if (n < 3 || !xyz) return nullptr;
    auto base = [xyz](int i, double dz) { return point(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2] + dz); };
    D3Group* group = d3CreateGroup(d3NewGroupName(), D3_GROUP_ORDINARY, "unknown");

    D3FaceRecord bottom;
    for (int i = n - 1; i >= 0; --i)
        bottom.points.push_back(base(i, 0));
    classify(bottom);
    d3ComputeFaceNormal(bottom);
    d3AddFace(group, std::move(bottom));

    D3FaceRecord top;
    for (int i = 0; i < n; ++i)
        top.points.push_back(base(i, height));
    classify(top);
    d3ComputeFaceNormal(top);
    d3AddFace(group, std::move(top));

    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        D3FaceRecord side;
        side.points = {base(i, 0), base(j, 0), base(j, height), base(i, height)};
        side.shape = D3_SHAPE_CONVEX;
        d3ComputeFaceNormal(side);
        d3AddFace(group, std::move(side));
    }
    return group;
}
