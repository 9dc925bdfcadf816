/*
 * Chooses and lays the seam that joins a hole into an outline. chooseSeam projects the outline,
 * the hole and any further rings onto one plane and files all their edges in an EdgeGrid. It then
 * tries every outline-hole point pair, nearest first, and keeps the first whose segment meets no
 * edge except those ending at its own two points. joinAtSeam splices the hole into the outline at
 * that pair, adding two flagged seam points.
 */
#include "seam_choice.h"

#include "geomalg/segment.h"

#include "planar.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

// One edge: a and b in space for the segment tests, pa and pb in the plane for the grid.
struct Edge {
    D3Vector a, b;
    Vec2 pa, pb;
    int ring;  // 0 outline, 1 hole, 2.. other rings
    int index; // start point in its ring
};

// Uniform grid over the edges' boxes, so that a candidate seam is tested against nearby edges only.
class EdgeGrid {
public:
    // The cell side is the larger of the mean edge length and 1/512 of the box's geometric mean
    // side, with 1 to 512 cells per axis. E.g. a 100 by 50 box with 10 edges totalling 200 gives
    // side 20, nx 5, ny 2 and sx 0.05; x0 + 100 maps to cell 5, clamped to 4. Each edge is filed
    // in every cell its box covers.
    explicit EdgeGrid(const std::vector<Edge>& edges) : edges_(edges) {
        double x0 = HUGE_VAL, x1 = -HUGE_VAL, y0 = HUGE_VAL, y1 = -HUGE_VAL, length = 0;
        for (const Edge& e : edges) {
            x0 = std::min({x0, e.pa.x, e.pb.x});
            x1 = std::max({x1, e.pa.x, e.pb.x});
            y0 = std::min({y0, e.pa.y, e.pb.y});
            y1 = std::max({y1, e.pa.y, e.pb.y});
            length += std::hypot(e.pb.x - e.pa.x, e.pb.y - e.pa.y);
        }
        const double w = std::max(x1 - x0, 1e-300), h = std::max(y1 - y0, 1e-300);
        const double side = std::max(length / std::max<std::size_t>(edges.size(), 1), std::sqrt(w * h) / 512);
        nx_ = std::clamp(static_cast<int>(w / std::max(side, 1e-300)), 1, 512);
        ny_ = std::clamp(static_cast<int>(h / std::max(side, 1e-300)), 1, 512);
        x0_ = x0;
        y0_ = y0;
        sx_ = nx_ / w;
        sy_ = ny_ / h;
        cells_.resize(static_cast<std::size_t>(nx_) * ny_);
        for (std::size_t k = 0; k < edges.size(); ++k) {
            const Edge& e = edges[k];
            for (int j = cy(std::min(e.pa.y, e.pb.y)); j <= cy(std::max(e.pa.y, e.pb.y)); ++j)
                for (int i = cx(std::min(e.pa.x, e.pb.x)); i <= cx(std::max(e.pa.x, e.pb.x)); ++i)
                    cells_[j * nx_ + i].push_back(static_cast<int>(k));
        }
        // stamp_ marks edges met in the current query, so an edge filed in several cells reaches f
        // once, with nothing cleared between queries.
        stamp_.assign(edges.size(), 0);
    }

    // Calls f(edge) once for every edge whose cells meet the box; stops when f returns false.
    template <typename F> bool forEachNear(const Vec2& a, const Vec2& b, F&& f) {
        ++round_;
        for (int j = cy(std::min(a.y, b.y)); j <= cy(std::max(a.y, b.y)); ++j)
            for (int i = cx(std::min(a.x, b.x)); i <= cx(std::max(a.x, b.x)); ++i)
                for (int k : cells_[j * nx_ + i]) {
                    if (stamp_[k] == round_) continue;
                    stamp_[k] = round_;
                    if (!f(edges_[k])) return false;
                }
        return true;
    }

private:
    // Coordinates outside the box clamp to the border cells, so any query box scans only valid
    // cells.
    int cx(double x) const { return std::clamp(static_cast<int>((x - x0_) * sx_), 0, nx_ - 1); }
    int cy(double y) const { return std::clamp(static_cast<int>((y - y0_) * sy_), 0, ny_ - 1); }

    // Held by reference, with cells_ storing indices into it, so the vector must outlive the grid.
    const std::vector<Edge>& edges_;
    int nx_ = 1, ny_ = 1;
    double x0_ = 0, y0_ = 0, sx_ = 1, sy_ = 1;
    std::vector<std::vector<int>> cells_;
    std::vector<unsigned> stamp_;
    unsigned round_ = 0;
};

D3Vector planeNormalFor(std::span<const D3Point> a, std::span<const D3Point> b) {
    D3Vector n = fanNormalSum(a);
    if (d3Normalize(n)) return n;
    n = fanNormalSum(b);
    if (d3Normalize(n)) return n;
    return {0, 0, 1};
}

void addRing(std::vector<Edge>& edges, std::span<const D3Point> ring, const PlaneAxes& axes, int id) {
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
        const D3Point& a = ring[i];
        const D3Point& b = ring[(i + 1) % n];
        edges.push_back({at(a), at(b), project(axes, a), project(axes, b), id, static_cast<int>(i)});
    }
}

} // namespace

// An empty outline or hole gives no seam. Outline points that are seam points, or that directly
// follow one, are never seam ends, so a new seam does not leave from or arrive at the ends of an
// old one.
std::optional<SeamChoice> chooseSeam(std::span<const D3Point> outline, std::span<const D3Point> hole,
                                     std::span<const std::vector<D3Point>> others) {
    const int n = static_cast<int>(outline.size());
    const int m = static_cast<int>(hole.size());
    if (n < 1 || m < 1) return std::nullopt;
    const PlaneAxes axes = planeAxes(planeNormalFor(outline, hole));

    std::vector<Edge> edges;
    addRing(edges, outline, axes, 0);
    addRing(edges, hole, axes, 1);
    for (std::size_t r = 0; r < others.size(); ++r)
        addRing(edges, others[r], axes, static_cast<int>(r) + 2);
    EdgeGrid grid(edges);

    // Every pair, nearest first, ties in the order outline point, then hole point.
    std::vector<std::tuple<double, int, int>> pairs;
    pairs.reserve(static_cast<std::size_t>(n) * m);
    for (int i = 0; i < n; ++i) {
        if (outline[i].flags & D3_POINT_SEAM) continue;
        if (outline[(i + n - 1) % n].flags & D3_POINT_SEAM) continue;
        for (int j = 0; j < m; ++j) {
            const D3Vector d = sub(at(outline[i]), at(hole[j]));
            const double d2 = d3Dot(d, d);
            // Pairs at distance 0 are dropped: a hole point on an outline point is a touch, not a
            // seam.
            if (d2 > 0) pairs.emplace_back(d2, i, j);
        }
    }
    // Tuples sort by squared distance, then outline index, then hole index.
    std::sort(pairs.begin(), pairs.end());

    for (const auto& pair : pairs) {
        // Plain variables: the lambda below uses them, and not every compiler lets a lambda capture
        // structured bindings.
        const double d2 = std::get<0>(pair);
        const int i = std::get<1>(pair), j = std::get<2>(pair);
        const D3Vector a = at(outline[i]);
        const D3Vector b = at(hole[j]);
        const Vec2 pa = project(axes, outline[i]);
        const Vec2 pb = project(axes, hole[j]);
        const bool clear = grid.forEachNear(pa, pb, [&](const Edge& e) {
            // Outline and hole edges ending at the seam's own endpoints touch it there by
            // construction and are skipped; every nearby edge of the other rings is tested.
            if (e.ring == 0 && (e.index == i || (e.index + 1) % n == i)) return true;
            if (e.ring == 1 && (e.index == j || (e.index + 1) % m == j)) return true;
            return !u2SegmentsMeet(u2ClassifySegments(a, b, e.a, e.b));
        });
        // The first clear pair in sorted order is the nearest admissible one, returned with its
        // squared distance.
        if (clear) return SeamChoice{i, j, d2};
    }
    return std::nullopt;
}

// Gives n + m + 2 points: the outline from choice.outer round to just before it, a flagged copy of
// that point, the hole from choice.hole, then a flagged copy of the hole's start. E.g. n 4, m 3,
// outer 1, hole 2, hole run backwards: A1 A2 A3 A0 A1* B2 B1 B0 B2*.
std::vector<D3Point> joinAtSeam(std::span<const D3Point> outline, std::span<const D3Point> hole,
                                const SeamChoice& choice) {
    const int n = static_cast<int>(outline.size());
    const int m = static_cast<int>(hole.size());
    const PlaneAxes axes = planeAxes(planeNormalFor(outline, hole));
    const double outerArea = signedArea2(projectAll(axes, outline));
    const double holeArea = signedArea2(projectAll(axes, hole));
    // A hole wound like its outline is run backwards; one wound the other way already runs right.
    const bool backwards = !(outerArea * holeArea < 0);

    std::vector<D3Point> out;
    out.reserve(n + m + 2);
    for (int k = 0; k < n; ++k)
        out.push_back(outline[(choice.outer + k) % n]);
    out.push_back(outline[choice.outer]);
    out.back().flags |= D3_POINT_SEAM;
    // Hole points lose any seam flag, while outline points keep theirs, so seams already laid in
    // the outline survive.
    for (int k = 0; k < m; ++k) {
        const int j = backwards ? (choice.hole - k + m) % m : (choice.hole + k) % m;
        out.push_back(hole[j]);
        out.back().flags &= ~D3_POINT_SEAM;
    }
    out.push_back(hole[choice.hole]);
    out.back().flags |= D3_POINT_SEAM;
    return out;
}
