/*
 * Decides whether faces close a solid by numbering equal coordinates as one point and counting
 * each undirected edge's runs in both directions. It also tidies a face before its self-crossing
 * test and finds where one face passes through another. u2Face2Face fits a plane to face 1,
 * collects where face 2's outline crosses it, pairs those crossings into stretches and keeps the
 * parts inside face 1's outline.
 */
#include "geomalg/solid.h"

#include "geomalg/lobang.h"
#include "geomalg/segment.h"
#include "platform/ui.h"

#include "planar.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>

namespace {

using Key = std::tuple<double, double, double>;

Key keyOf(const D3Point& p) {
    // +0.0 and -0.0 are one coordinate.
    return {p.x + 0.0, p.y + 0.0, p.z + 0.0};
}

} // namespace

bool u2IsClosedSolid(std::span<const D3FaceRecord* const> faces) {
    std::map<Key, int> points;
    // Undirected edge (low, high) -> runs from low to high and from high to low.
    std::map<std::pair<int, int>, std::pair<int, int>> edges;
    long faceCount = 0;
    for (const D3FaceRecord* face : faces) {
        if (!face || face->shape == D3_SHAPE_POLYLINE) continue;
        const std::size_t n = face->points.size();
        if (n < 3) return false;
        ++faceCount;
        std::vector<int> ids(n);
        for (std::size_t i = 0; i < n; ++i)
            ids[i] = points.emplace(keyOf(face->points[i]), static_cast<int>(points.size())).first->second;
        for (std::size_t i = 0; i < n; ++i) {
            const int a = ids[i], b = ids[(i + 1) % n];
            if (a == b) return false; // a repeated point: an edge without length
            // runs.first counts passes from the lower id to the higher, runs.second the reverse;
            // two faces sharing an edge in opposite directions add one to each.
            auto& runs = edges[{std::min(a, b), std::max(a, b)}];
            (a < b ? runs.first : runs.second)++;
        }
    }
    if (faceCount == 0) return false;
    for (const auto& [edge, runs] : edges)
        if (runs.first != 1 || runs.second != 1) return false;
    // This is Euler's count for one closed shell: a cube gives 8 - 12 + 6 = 2. A torus gives 0 and
    // two separate cubes give 16 - 24 + 12 = 4, so both fail.
    return static_cast<long>(points.size()) - static_cast<long>(edges.size()) + faceCount == 2;
}

bool u2IsClosedSolid(const D3Group* group) {
    if (!group) return false;
    std::vector<const D3FaceRecord*> faces;
    for (const D3Face& f : group->faces)
        faces.push_back(&f);
    return u2IsClosedSolid(faces);
}

bool u2RequireSolid(const D3Group* group) {
    if (u2IsClosedSolid(group)) return true;
    uiMessageBox("no Solid", "Info", MbButtons::Ok, MbIcon::Information);
    return false;
}

int u2Sehat(D3FaceRecord& face) {
    auto& pts = face.points;
    auto same = [](const D3Point& a, const D3Point& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    std::vector<D3Point> kept;
    kept.reserve(pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i) {
        // Of a run of equal points the last stays: its flags belong to the edge that leaves the run.
        if (i + 1 < pts.size() && same(pts[i], pts[i + 1])) continue;
        kept.push_back(pts[i]);
    }
    // A A B C A becomes A B C A in the loop above and A B C here; a non-empty face keeps at least
    // one point.
    while (kept.size() > 1 && same(kept.back(), kept.front()))
        kept.pop_back();
    pts = std::move(kept);
    face.pointFlags = 0;
    for (const D3Point& p : pts)
        face.pointFlags |= p.flags;

    D3Vector n = fanNormalSum(pts);
    if (d3Normalize(n)) {
        face.normal = {static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z)};
        face.flags |= D3_FACE_NORMAL;
    }
    // From here the face holds the tidied points, pointFlags and normal, whatever is returned.
    if (u2SelfIntersect(face) == 0) return 1;
    if (!(face.pointFlags & D3_POINT_SEAM)) return 0;
    // Seams are laid on a copy, so the face takes the result only when u2CleanSeams succeeds and
    // the copy no longer crosses itself.
    D3FaceRecord cleaned = face;
    if (!u2CleanSeams(cleaned) || u2SelfIntersect(cleaned) != 0) return 0;
    face = std::move(cleaned);
    return 1;
}

int u2Face2Face(const D3FaceRecord* face1, const D3FaceRecord* face2, std::vector<U2Stretch>& stretches) {
    stretches.clear();
    if (!face1) return U2_F2F_NO_FACE1;
    if (!face2) return U2_F2F_NO_FACE2;
    if (face1->points.empty()) {
        uiMessageBox("頂点ゼロのＦ１発生", "u2Face2Face");
        return U2_F2F_EMPTY_FACE1;
    }
    if (face2->points.empty()) {
        uiMessageBox("頂点ゼロのＦ２発生", "u2Face2Face");
        return U2_F2F_EMPTY_FACE2;
    }
    const U2Plane plane = u2PlaneOf(face1->points);
    // A zero normal means face 1 has fewer than 3 points or no area, so there is no plane to
    // cross.
    if (d3Dot(plane.normal, plane.normal) == 0) return U2_F2F_APART;

    // Signed distances of face 2's points from face 1's plane, with a tolerance scaled to the faces.
    const auto& q = face2->points;
    const std::size_t m = q.size();
    double scale = 0;
    for (const D3Point& p : face1->points)
        scale = std::max({scale, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    for (const D3Point& p : q)
        scale = std::max({scale, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    // The tolerance grows with the largest coordinate: coordinates up to 1000 give 1e-6, and
    // anything below 1 gives 1e-9.
    const double eps = 1e-9 * std::max(scale, 1.0);
    std::vector<double> dist(m);
    bool allOn = true;
    for (std::size_t i = 0; i < m; ++i) {
        dist[i] = d3Dot(at(q[i]), plane.normal) - plane.offset;
        if (std::fabs(dist[i]) <= eps) dist[i] = 0;
        else allOn = false;
    }
    if (allOn) {
        uiMessageBox("ALONG", "u2Face2Face");
        return U2_F2F_ALONG;
    }

    // Where face 2's outline meets the plane, ordered along the line; consecutive pairs bound the
    // stretches inside face 2.
    std::vector<D3Vector> hits;
    for (std::size_t i = 0; i < m; ++i) {
        const std::size_t j = (i + 1) % m;
        const double a = dist[i], b = dist[j];
        if (a == 0) {
            // A point on the plane counts when the outline passes through it, not when it turns back.
            const double before = dist[(i + m - 1) % m];
            // With distances -1, 0, 0, +1, each zero point has exactly one neighbour on the plane
            // and counts once. A lone zero between two points on one side counts none.
            if ((before < 0 && b > 0) || (before > 0 && b < 0) || (before == 0) != (b == 0)) hits.push_back(at(q[i]));
        } else if ((a < 0 && b > 0) || (a > 0 && b < 0)) {
            // t is where the distance falls to 0: a = 2, b = -1 gives t = 2/3 of the way from q[i]
            // to q[j].
            const double t = a / (a - b);
            const D3Vector p = at(q[i]), r = at(q[j]);
            hits.push_back({p.x + t * (r.x - p.x), p.y + t * (r.y - p.y), p.z + t * (r.z - p.z)});
        }
    }
    if (hits.size() < 2) return U2_F2F_APART;
    // Two planes meet along the cross product of their normals. When that is zero, because face 2
    // is parallel or has no area, the first and last hits give the direction.
    D3Vector dir = d3Cross(plane.normal, fanNormalSum(q));
    if (!d3Normalize(dir)) dir = sub(hits.back(), hits.front());
    std::sort(hits.begin(), hits.end(), [&](const D3Vector& a, const D3Vector& b) { return d3Dot(a, dir) < d3Dot(b, dir); });

    // Each stretch of face 2 is cut by face 1's outline; the parts whose middles lie in face 1 stay.
    const PlaneAxes axes = planeAxes(plane.normal);
    const std::vector<Vec2> ring = projectAll(axes, face1->points);
    auto project3 = [&](const D3Vector& v) {
        return Vec2{d3Dot(v, axes.u), d3Dot(v, axes.v)};
    };
    // Hits pair up in sorted order, 0-1, 2-3, ...; with an odd count the last hit bounds nothing.
    for (std::size_t k = 0; k + 1 < hits.size(); k += 2) {
        const D3Vector s = hits[k], e = hits[k + 1];
        const Vec2 ps = project3(s), pe = project3(e);
        std::vector<double> cuts{0.0, 1.0};
        const std::size_t n = ring.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Vec2& a = ring[i];
            const Vec2& b = ring[(i + 1) % n];
            const double den = (pe.x - ps.x) * (b.y - a.y) - (pe.y - ps.y) * (b.x - a.x);
            if (den == 0) continue;
            // t is the crossing's position from s to e, and u its position along the ring edge a
            // to b. Ring edges parallel to the stretch (den 0) give no cut.
            const double t = ((a.x - ps.x) * (b.y - a.y) - (a.y - ps.y) * (b.x - a.x)) / den;
            const double u = ((a.x - ps.x) * (pe.y - ps.y) - (a.y - ps.y) * (pe.x - ps.x)) / den;
            if (t > 0 && t < 1 && u >= 0 && u <= 1) cuts.push_back(t);
        }
        std::sort(cuts.begin(), cuts.end());
        for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
            const double t0 = cuts[c], t1 = cuts[c + 1];
            if (t1 - t0 <= 1e-12) continue;
            const double tm = (t0 + t1) / 2;
            if (!insideRing(ring, {ps.x + tm * (pe.x - ps.x), ps.y + tm * (pe.y - ps.y)})) continue;
            auto lerp = [&](double t) {
                return D3Vector{s.x + t * (e.x - s.x), s.y + t * (e.y - s.y), s.z + t * (e.z - s.z)};
            };
            // A piece starting within eps of where the last stretch ended extends it, so a line
            // cut only at a ring corner comes out as one stretch.
            if (!stretches.empty()) {
                const D3Vector d = sub(stretches.back().to, lerp(t0));
                if (d3Dot(d, d) <= eps * eps) {
                    stretches.back().to = lerp(t1);
                    continue;
                }
            }
            stretches.push_back({lerp(t0), lerp(t1)});
        }
    }
    return stretches.empty() ? U2_F2F_APART : U2_F2F_MEET;
}
