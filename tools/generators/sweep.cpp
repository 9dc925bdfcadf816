#include "sweep.h"

#include <algorithm>
#include <cmath>

namespace gen {

namespace {

// Points closer than this (relative to the drawing's size) are one point.
constexpr double kSame = 1e-12;

double signedArea(const std::vector<std::array<double, 2>>& s) {
    double a = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto& p = s[i];
        const auto& q = s[(i + 1) % s.size()];
        a += p[0] * q[1] - q[0] * p[1];
    }
    return a / 2;
}

// Rotates `w` about the unit `axis` by the angle whose cosine and sine are given (Rodrigues).
Vec3 rotate(const Vec3& w, const Vec3& axis, double c, double s) {
    return w * c + cross(axis, w) * s + axis * (dot(axis, w) * (1 - c));
}

Vec3 newellNormal(const std::vector<Vec3>& p) {
    Vec3 n{0, 0, 0};
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Vec3& a = p[i];
        const Vec3& b = p[(i + 1) % p.size()];
        n[0] += (a[1] - b[1]) * (a[2] + b[2]);
        n[1] += (a[2] - b[2]) * (a[0] + b[0]);
        n[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
    return n;
}

Vec3 centroid(const std::vector<Vec3>& p) {
    Vec3 c{0, 0, 0};
    for (const Vec3& q : p)
        c = c + q;
    return c * (1.0 / static_cast<double>(p.size()));
}

double scaleOf(const std::vector<Vec3>& p) {
    double s = 0;
    for (const Vec3& q : p)
        s = std::max({s, std::fabs(q[0]), std::fabs(q[1]), std::fabs(q[2])});
    return std::max(s, 1.0);
}

// Side faces between rings of equal size (ring r's point j joined to ring r+1's point j); a quad
// that is not flat becomes two triangles.
void sides(Mesh& m, const std::vector<std::vector<int>>& rings, bool closedPath, double scale) {
    const std::size_t k = rings.front().size();
    const std::size_t bands = closedPath ? rings.size() : rings.size() - 1;
    for (std::size_t r = 0; r < bands; ++r) {
        const std::vector<int>& a = rings[r];
        const std::vector<int>& b = rings[(r + 1) % rings.size()];
        for (std::size_t j = 0; j < k; ++j) {
            const std::size_t n = (j + 1) % k;
            const int p0 = a[j], p1 = a[n], p2 = b[n], p3 = b[j];
            const Vec3 normal = cross(m.points[p1].at - m.points[p0].at, m.points[p2].at - m.points[p0].at);
            const double off = std::fabs(dot(unit(normal), m.points[p3].at - m.points[p0].at));
            if (off <= 1e-9 * scale) {
                m.face({p0, p1, p2, p3});
            } else {
                m.face({p0, p1, p2});
                m.face({p0, p2, p3});
            }
        }
    }
}

void caps(Mesh& m, const std::vector<std::vector<int>>& rings) {
    std::vector<int> start(rings.front().rbegin(), rings.front().rend());
    m.face(start);
    m.face(rings.back());
}

// Splits the longest edges of a closed outline until it has `count` points.
std::vector<Vec3> resampled(const std::vector<Vec3>& p, std::size_t count) {
    std::vector<int> pieces(p.size(), 1);
    for (std::size_t extra = p.size(); extra < count; ++extra) {
        std::size_t best = 0;
        double bestLength = -1;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const double l = length(p[(i + 1) % p.size()] - p[i]) / pieces[i];
            if (l > bestLength) bestLength = l, best = i;
        }
        ++pieces[best];
    }
    std::vector<Vec3> out;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Vec3 step = (p[(i + 1) % p.size()] - p[i]) * (1.0 / pieces[i]);
        for (int s = 0; s < pieces[i]; ++s)
            out.push_back(p[i] + step * s);
    }
    return out;
}

} // namespace

std::vector<Vec3> distinctCorners(const std::vector<Vec3>& points, bool closed) {
    const double tolerance = kSame * scaleOf(points.empty() ? std::vector<Vec3>{{0, 0, 0}} : points);
    std::vector<Vec3> out;
    for (const Vec3& p : points)
        if (out.empty() || length(p - out.back()) > tolerance) out.push_back(p);
    if (closed)
        while (out.size() > 1 && length(out.back() - out.front()) <= tolerance)
            out.pop_back();
    return out;
}

Mesh sweepAlong(const std::vector<std::array<double, 2>>& rawSection, const std::vector<Vec3>& rawPath,
                bool closedPath, std::string& why) {
    std::vector<Vec3> flat;
    for (const auto& s : rawSection)
        flat.push_back({s[0], s[1], 0});
    flat = distinctCorners(flat, true);
    std::vector<std::array<double, 2>> section;
    for (const Vec3& p : flat)
        section.push_back({p[0], p[1]});
    if (section.size() < 3 || std::fabs(signedArea(section)) <= kSame * scaleOf(flat) * scaleOf(flat)) {
        why = "the section must be a closed outline of at least 3 corners enclosing an area in its xy plane";
        return {};
    }
    if (signedArea(section) < 0) std::reverse(section.begin(), section.end()); // counter-clockwise

    const std::vector<Vec3> path = distinctCorners(rawPath, closedPath);
    if (path.size() < (closedPath ? 3u : 2u)) {
        why = closedPath ? "the path outline needs at least 3 distinct corners"
                         : "the path needs 2 distinct points";
        return {};
    }
    const std::size_t segments = closedPath ? path.size() : path.size() - 1;
    std::vector<Vec3> d(segments);
    for (std::size_t i = 0; i < segments; ++i)
        d[i] = unit(path[(i + 1) % path.size()] - path[i]);

    // The frame of each segment, carried from one to the next by the rotation that turns one
    // direction into the other (no twist about the path).
    std::vector<Vec3> u(segments), v(segments);
    const Vec3 up = std::fabs(d[0][2]) < 0.99 ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
    v[0] = unit(up - d[0] * dot(up, d[0]));
    u[0] = cross(v[0], d[0]);
    auto turn = [&](std::size_t from, std::size_t to, const Vec3& w) {
        const Vec3 axis = cross(d[from], d[to]);
        const double s = length(axis), c = dot(d[from], d[to]);
        return s > 1e-15 ? rotate(w, axis * (1 / s), c, s) : w;
    };
    for (std::size_t i = 0; i < segments; ++i) {
        const std::size_t next = (i + 1) % segments;
        if ((closedPath || i + 1 < segments) && dot(d[i], d[next]) < -0.999) {
            why = "the path turns back on itself at a corner";
            return {};
        }
        if (i + 1 < segments) {
            u[i + 1] = turn(i, i + 1, u[i]);
            v[i + 1] = turn(i, i + 1, v[i]);
        }
    }
    if (closedPath) {
        // Carried once round, the frame must come back as it started, which a loop that is not
        // planar in general does not do: the section would be twisted at the seam.
        const Vec3 back = turn(segments - 1, 0, u[segments - 1]);
        if (length(back - u[0]) > 1e-9) {
            why =
                "the section does not meet itself going round this closed path (draw the path in one plane)";
            return {};
        }
    }

    Mesh m;
    std::vector<std::vector<int>> rings;
    auto ring = [&](const Vec3& at, std::size_t seg, const Vec3* mitre) {
        std::vector<int> r;
        for (const auto& s : section) {
            Vec3 w = u[seg] * s[0] + v[seg] * s[1];
            // Slid along the segment onto the plane that halves the corner.
            if (mitre) w = w - d[seg] * (dot(w, *mitre) / dot(d[seg], *mitre));
            r.push_back(m.add(at + w));
        }
        rings.push_back(std::move(r));
    };
    if (!closedPath) ring(path[0], 0, nullptr);
    for (std::size_t i = closedPath ? 0 : 1; i < (closedPath ? path.size() : path.size() - 1); ++i) {
        const std::size_t before = (i + segments - 1) % segments;
        const Vec3 mitre = unit(d[before] + d[i % segments]);
        ring(path[i], before, &mitre);
    }
    if (!closedPath) ring(path.back(), segments - 1, nullptr);
    // In a loop the ring at corner i ends segment i-1; the bands run from corner to corner.
    sides(m, rings, closedPath, scaleOf(path) + scaleOf(flat));
    if (!closedPath) caps(m, rings);
    return m;
}

Mesh joinSections(std::vector<Vec3> first, std::vector<Vec3> second, std::string& why) {
    first = distinctCorners(first, true);
    second = distinctCorners(second, true);
    if (first.size() < 3 || second.size() < 3) {
        why = "each section must be a closed outline of at least 3 corners";
        return {};
    }
    if (first.size() < second.size()) first = resampled(first, second.size());
    if (second.size() < first.size()) second = resampled(second, first.size());
    const double scale = scaleOf(first) + scaleOf(second);
    const Vec3 along = centroid(second) - centroid(first);
    Vec3 n1 = newellNormal(first), n2 = newellNormal(second);
    if (length(n1) <= kSame * scale * scale || length(n2) <= kSame * scale * scale) {
        why = "a section encloses no area";
        return {};
    }
    if (std::fabs(dot(unit(n1), along)) <= 1e-9 * scale || std::fabs(dot(unit(n2), along)) <= 1e-9 * scale) {
        why = "the sections must lie one after the other, not side by side";
        return {};
    }
    // Both turned to face from the first towards the second: the first is then the start cap seen
    // from behind, the second the end cap.
    if (dot(n1, along) < 0) std::reverse(first.begin(), first.end());
    if (dot(n2, along) < 0) std::reverse(second.begin(), second.end());
    // The second's points matched to the first's with the shift that keeps the side edges shortest.
    const std::size_t k = first.size();
    std::size_t shift = 0;
    double best = -1;
    for (std::size_t s = 0; s < k; ++s) {
        double sum = 0;
        for (std::size_t j = 0; j < k; ++j) {
            const Vec3 e = second[(j + s) % k] - first[j] - along;
            sum += dot(e, e);
        }
        if (best < 0 || sum < best) best = sum, shift = s;
    }
    std::rotate(second.begin(), second.begin() + static_cast<std::ptrdiff_t>(shift), second.end());
    Mesh m;
    std::vector<std::vector<int>> rings(2);
    for (const Vec3& p : first)
        rings[0].push_back(m.add(p));
    for (const Vec3& p : second)
        rings[1].push_back(m.add(p));
    sides(m, rings, false, scale);
    caps(m, rings);
    return m;
}

} // namespace gen
