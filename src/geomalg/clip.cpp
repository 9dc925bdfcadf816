/*
 * Clips a plane polygon, the subject, by a cutter polygon in x and y, keeping the part inside or
 * outside the cutter and carrying z along. U3Cutter tidies the cutter once, turns it
 * counter-clockwise and indexes its edges in a grid of cells and in per-row lists, so edgesNear
 * and contains need not scan every edge; one prepared cutter can serve many subjects.
 * u3ClipByPolygon tidies and orients the subject, then has Overlay find every meeting of the two
 * outlines. When they do not meet, it settles containment or separation directly; otherwise it
 * keeps the overlay edges on the wanted side and walks them into rings. Pieces go into
 * U3ClipResult as point counts plus one flat list of points, with a status of produced, unchanged
 * or failed.
 */
#include "geomalg/clip.h"

#include "planar.h"
#include "seam_choice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>
#include <utility>

namespace {

// An overlay node; nodes are referred to by index, and those that coincide are merged through the
// parent_ union-find.
struct Node {
    double x, y, z;
};

// The overlay of the subject and the cutter's edges near it (edges far from the subject neither meet
// it nor lie inside it, so they add nothing to the pieces). Nodes: the subject's points, then the
// cutter's (numbered as in the whole ring), then the crossings in the order found.
class Overlay {
public:
    // c_ refers to the cutter's own ring, so the cutter must outlive the Overlay. eps_ is relative
    // to the larger side of the box around both outlines: a box 1000 wide gives 1e-6; the 1e-300
    // keeps it positive for a box with no extent.
    Overlay(std::vector<U3Point> subject, const U3Cutter& cutter) : s_(std::move(subject)), cutter_(cutter), c_(cutter.ring()) {
        double x0 = cutter.xmin(), x1 = cutter.xmax(), y0 = cutter.ymin(), y1 = cutter.ymax();
        double sx0 = HUGE_VAL, sx1 = -HUGE_VAL, sy0 = HUGE_VAL, sy1 = -HUGE_VAL;
        for (const U3Point& p : s_) {
            sx0 = std::min(sx0, p.x);
            sx1 = std::max(sx1, p.x);
            sy0 = std::min(sy0, p.y);
            sy1 = std::max(sy1, p.y);
        }
        x0 = std::min(x0, sx0), x1 = std::max(x1, sx1), y0 = std::min(y0, sy0), y1 = std::max(y1, sy1);
        eps_ = 1e-9 * std::max({x1 - x0, y1 - y0, 1e-300});
        // Points within eps of an edge touch it: anything farther than a few eps stays apart.
        cutter.edgesNear(sx0, sx1, sy0, sy1, 16 * eps_, near_);
        // Subject point i is node i and cutter point j is node n + j; the crossings are appended
        // after them. Each node starts as its own parent.
        nodes_.reserve(s_.size() + c_.size());
        for (const U3Point& p : s_)
            addNode({p.x, p.y, p.z});
        for (const U3Point& p : c_)
            addNode({p.x, p.y, p.z});
        // splitS_ has one list per subject edge; splitC_ has one per entry of near_, indexed by
        // position in near_, not by cutter edge number.
        splitS_.resize(s_.size());
        splitC_.resize(near_.size());
    }

    // Finds every place where the outlines meet; false when they do not meet at all.
    bool intersect() {
        // Every subject edge is tested against every near cutter edge.
        const int n = static_cast<int>(s_.size());
        bool met = false;
        for (int i = 0; i < n; ++i)
            for (std::size_t k = 0; k < near_.size(); ++k)
                met |= meetEdges(i, near_[k], splitC_[k]);
        return met;
    }

    // Keeps the boundary of the wanted region and walks it into pieces.
    std::vector<std::vector<Node>> pieces(int mode, bool& unchanged) {
        // Both outlines are cut into sub-edges between merged nodes. An edge shared by both
        // outlines then appears as the same node pair, in the same direction or reversed, and the
        // map finds it.
        const auto subjectEdges = subEdges(splitS_, 0, static_cast<int>(s_.size()));
        const auto cutterEdges = cutterSubEdges();
        std::map<std::pair<int, int>, int> cutterIndex;
        for (std::size_t k = 0; k < cutterEdges.size(); ++k)
            cutterIndex[cutterEdges[k]] = static_cast<int>(k);
        // Marks the cutter sub-edges matched by a subject edge, so that they are not added a
        // second time below.
        std::vector<char> cutterShared(cutterEdges.size(), 0);

        std::vector<std::pair<int, int>> kept;
        std::size_t keptSubject = 0;
        for (const auto& e : subjectEdges) {
            bool keep;
            if (auto same = cutterIndex.find(e); same != cutterIndex.end()) {
                cutterShared[same->second] = 1;
                keep = mode == U3_CUT_INSIDE; // both regions on the same side
            } else if (auto opposite = cutterIndex.find({e.second, e.first}); opposite != cutterIndex.end()) {
                cutterShared[opposite->second] = 1;
                keep = mode == U3_CUT_OUTSIDE; // the regions on either side
            } else {
                const Node mid = middle(e);
                // A subject edge the cutter does not share is kept when its midpoint's inside test
                // matches the mode; e.g. cutting inside keeps the subject edges whose midpoints
                // the cutter contains.
                keep = cutter_.contains(mid.x, mid.y) == (mode == U3_CUT_INSIDE);
            }
            if (keep) {
                kept.push_back(e);
                ++keptSubject;
            }
        }
        // The cutter's own sub-edges that lie inside the subject close the pieces. Inside mode
        // keeps their direction (the cutter's interior on the left); outside mode reverses them so
        // that the region outside the cutter is on the left.
        for (std::size_t k = 0; k < cutterEdges.size(); ++k) {
            if (cutterShared[k]) continue;
            const auto& e = cutterEdges[k];
            if (!insideOf(s_, middle(e))) continue;
            kept.push_back(mode == U3_CUT_INSIDE ? e : std::make_pair(e.second, e.first));
        }
        // Unchanged only in outside mode, when every subject sub-edge was kept and no cutter edge
        // was added, i.e. the cutter merely touches the subject from outside.
        unchanged = mode == U3_CUT_OUTSIDE && keptSubject == subjectEdges.size() && kept.size() == keptSubject;
        return walk(kept);
    }

private:
    int addNode(const Node& p) {
        nodes_.push_back(p);
        parent_.push_back(static_cast<int>(parent_.size()));
        return static_cast<int>(nodes_.size()) - 1;
    }
    // Path halving: each step points a node at its grandparent.
    int find(int a) {
        while (parent_[a] != a)
            a = parent_[a] = parent_[parent_[a]];
        return a;
    }
    // The lower-numbered root stands for the merged set, so a subject point merged with a cutter
    // point keeps the subject's coordinates and z in the pieces.
    void unite(int a, int b) {
        a = find(a);
        b = find(b);
        if (a == b) return;
        if (b < a) std::swap(a, b); // the subject's point (lower number) stands for both
        parent_[b] = a;
    }

    // Twice the signed area of the triangle a, b, p: positive when p lies left of a→b.
    static double orient(const Node& a, const Node& b, const Node& p) {
        return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    }
    double dist2(const Node& a, const Node& b) const { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

    // Whether p lies on the segment a-b; `t` its place along it.
    bool onSegment(const Node& a, const Node& b, const Node& p, double& t) const {
        const double len2 = dist2(a, b);
        if (len2 == 0) return false;
        const double dist = std::fabs(orient(a, b, p)) / std::sqrt(len2);
        if (dist > eps_) return false;
        t = ((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / len2;
        const double slack = eps_ / std::sqrt(len2);
        return t >= -slack && t <= 1 + slack;
    }

    // A point of one outline on an edge of the other: one node with an end when they coincide,
    // else a split of the edge.
    bool touch(int pointNode, int edgeA, int edgeB, std::vector<std::pair<double, int>>& splits) {
        // A point within eps of an edge end is merged with that end instead of splitting the edge,
        // so no sub-edge of near-zero length is made.
        double t;
        const Node &p = nodes_[pointNode], &a = nodes_[edgeA], &b = nodes_[edgeB];
        if (!onSegment(a, b, p, t)) return false;
        if (dist2(p, a) <= eps_ * eps_)
            unite(pointNode, edgeA);
        else if (dist2(p, b) <= eps_ * eps_)
            unite(pointNode, edgeB);
        else
            splits.emplace_back(t, pointNode);
        return true;
    }

    // j is the cutter edge number taken from near_. The four touch tests come first; a proper
    // crossing is computed only when none of them succeeds.
    bool meetEdges(int i, int j, std::vector<std::pair<double, int>>& splitC) {
        const int n = static_cast<int>(s_.size()), m = static_cast<int>(c_.size());
        const int a = i, b = (i + 1) % n;
        const int p = n + j, q = n + (j + 1) % m;
        bool met = false;
        met |= touch(p, a, b, splitS_[i]);
        met |= touch(q, a, b, splitS_[i]);
        met |= touch(a, p, q, splitC);
        met |= touch(b, p, q, splitC);
        if (met) return true;
        const Node &A = nodes_[a], &B = nodes_[b], &P = nodes_[p], &Q = nodes_[q];
        const double o1 = orient(A, B, P), o2 = orient(A, B, Q), o3 = orient(P, Q, A), o4 = orient(P, Q, B);
        // Each segment's ends must lie strictly on opposite sides of the other segment; collinear
        // and touching cases have been handled by touch.
        if (!((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) || !((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0)))
            return false;
        // o3 and o4 are scaled signed distances of A and B from P-Q, so the crossing sits at o3 /
        // (o3 - o4); e.g. o3 = 2 and o4 = -6 give t = 0.25. z is interpolated along the subject
        // edge, so the crossing takes the subject's height.
        const double t = o3 / (o3 - o4); // along A-B
        const double u = o1 / (o1 - o2); // along P-Q
        const int k = addNode({A.x + t * (B.x - A.x), A.y + t * (B.y - A.y), A.z + t * (B.z - A.z)});
        parent_.resize(nodes_.size());
        // The crossing is recorded on both edges, each with its own parameter.
        splitS_[i].emplace_back(t, k);
        splitC.emplace_back(u, k);
        return true;
    }

    // Edge from node `from` to node `to`, split where other points lie on it, as pieces between nodes.
    void chain(int from, int to, std::vector<std::pair<double, int>>& list, std::vector<std::pair<int, int>>& edges) {
        std::sort(list.begin(), list.end());
        std::vector<int> chain{find(from)};
        for (const auto& [t, node] : list)
            if (find(node) != chain.back()) chain.push_back(find(node));
        const int end = find(to);
        if (end != chain.back()) chain.push_back(end);
        for (std::size_t k = 0; k + 1 < chain.size(); ++k)
            edges.emplace_back(chain[k], chain[k + 1]);
    }
    // Edge e runs from node first + e to the next node, wrapping to first.
    std::vector<std::pair<int, int>> subEdges(std::vector<std::vector<std::pair<double, int>>>& splits, int first,
                                              int count) {
        std::vector<std::pair<int, int>> edges;
        for (int e = 0; e < count; ++e)
            chain(first + e, first + (e + 1) % count, splits[e], edges);
        return edges;
    }
    // Only the near cutter edges are chained; cutter edge k runs from node n + k to node n + (k +
    // 1) % m.
    std::vector<std::pair<int, int>> cutterSubEdges() {
        const int n = static_cast<int>(s_.size()), m = static_cast<int>(c_.size());
        std::vector<std::pair<int, int>> edges;
        for (std::size_t k = 0; k < near_.size(); ++k)
            chain(n + near_[k], n + (near_[k] + 1) % m, splitC_[k], edges);
        return edges;
    }

    // z is 0 because the midpoint is only used in the plan tests.
    Node middle(const std::pair<int, int>& e) const {
        const Node &a = nodes_[e.first], &b = nodes_[e.second];
        return {(a.x + b.x) / 2, (a.y + b.y) / 2, 0};
    }
    static bool insideOf(const std::vector<U3Point>& poly, const Node& p) {
        std::vector<Vec2> ring(poly.size());
        for (std::size_t i = 0; i < poly.size(); ++i)
            ring[i] = {poly[i].x, poly[i].y};
        return insideRing(ring, {p.x, p.y});
    }

    // Walks the kept edges into closed rings, the region on the left. Where several edges leave a
    // point, the sharpest left turn keeps each region's outline to itself.
    std::vector<std::vector<Node>> walk(const std::vector<std::pair<int, int>>& edges) {
        std::multimap<int, int> leaving;
        for (std::size_t k = 0; k < edges.size(); ++k)
            leaving.emplace(edges[k].first, static_cast<int>(k));
        std::vector<char> used(edges.size(), 0);
        std::vector<std::vector<Node>> rings;
        for (std::size_t start = 0; start < edges.size(); ++start) {
            if (used[start]) continue;
            std::vector<Node> ring;
            int e = static_cast<int>(start);
            while (e >= 0 && !used[e]) {
                used[e] = 1;
                ring.push_back(nodes_[edges[e].first]);
                const Node& from = nodes_[edges[e].first];
                const Node& to = nodes_[edges[e].second];
                const double dx = to.x - from.x, dy = to.y - from.y;
                int best = -1;
                double bestTurn = -HUGE_VAL;
                auto [lo, hi] = leaving.equal_range(edges[e].second);
                for (auto it = lo; it != hi; ++it) {
                    if (used[it->second]) continue;
                    const Node& next = nodes_[edges[it->second].second];
                    const double ex = next.x - to.x, ey = next.y - to.y;
                    const double angle = std::atan2(dx * ey - dy * ex, dx * ex + dy * ey);
                    if (angle > bestTurn) {
                        bestTurn = angle;
                        best = it->second;
                    }
                }
                e = best;
            }
            if (ring.size() >= 3) rings.push_back(std::move(ring));
        }
        return rings;
    }

    // The subject tidied and turned counter-clockwise.
    std::vector<U3Point> s_;
    const U3Cutter& cutter_;
    const std::vector<U3Point>& c_;
    std::vector<int> near_; // the cutter's edges near the subject, ascending
    double eps_ = 0;
    std::vector<Node> nodes_;
    std::vector<int> parent_;
    std::vector<std::vector<std::pair<double, int>>> splitS_, splitC_; // splitC_ per near edge
};

// Drops repeated consecutive points (in x and y).
std::vector<U3Point> tidy(std::span<const U3Point> in) {
    std::vector<U3Point> out;
    for (const U3Point& p : in)
        if (out.empty() || out.back().x != p.x || out.back().y != p.y) out.push_back(p);
    while (out.size() > 1 && out.back().x == out.front().x && out.back().y == out.front().y)
        out.pop_back();
    return out;
}

// Twice the signed area; the callers reverse a ring whose area is negative and refuse one whose
// area is zero.
double area2(const std::vector<U3Point>& poly) {
    std::vector<Vec2> ring(poly.size());
    for (std::size_t i = 0; i < poly.size(); ++i)
        ring[i] = {poly[i].x, poly[i].y};
    return signedArea2(ring);
}

bool firstInside(const std::vector<U3Point>& poly, const U3Point& p) {
    std::vector<Vec2> ring(poly.size());
    for (std::size_t i = 0; i < poly.size(); ++i)
        ring[i] = {poly[i].x, poly[i].y};
    return insideRing(ring, {p.x, p.y});
}

// Sets Produced and returns 1, which the callers return in turn.
int produce(U3ClipResult& result) {
    result.status = U3ClipStatus::Produced;
    return 1;
}
// Pieces are laid end to end in points; sizes gives each piece's count, so they can be split apart
// again.
void addPiece(U3ClipResult& result, const std::vector<U3Point>& piece) {
    result.sizes.push_back(static_cast<int>(piece.size()));
    result.points.insert(result.points.end(), piece.begin(), piece.end());
}

std::vector<D3Point> asPoints(const std::vector<U3Point>& poly) {
    std::vector<D3Point> out(poly.size());
    for (std::size_t i = 0; i < poly.size(); ++i) {
        out[i].x = poly[i].x;
        out[i].y = poly[i].y;
        out[i].z = 0; // the seam is chosen in plan
    }
    return out;
}

} // namespace

// given_ keeps the points as passed and ring_ the tidied ring. A non-finite coordinate, fewer than
// 3 distinct points or zero area leaves the cutter invalid with no grid; edgesNear then returns
// nothing and contains returns false.
U3Cutter::U3Cutter(std::span<const U3Point> cutter) : given_(cutter.begin(), cutter.end()) {
    ring_ = tidy(given_);
    const bool finite = std::all_of(ring_.begin(), ring_.end(), [](const U3Point& p) {
        return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    });
    const double area = ring_.size() >= 3 ? area2(ring_) : 0;
    valid_ = finite && area != 0;
    if (!valid_) return;
    // The ring is made counter-clockwise, as the overlay expects.
    if (area < 0) std::reverse(ring_.begin(), ring_.end());
    x0_ = x1_ = ring_[0].x;
    y0_ = y1_ = ring_[0].y;
    for (const U3Point& p : ring_) {
        x0_ = std::min(x0_, p.x), x1_ = std::max(x1_, p.x);
        y0_ = std::min(y0_, p.y), y1_ = std::max(y1_, p.y);
    }
    // About two cells per edge, square where the box allows; each edge goes into every cell its box,
    // widened by a little more than rounding, overlaps.
    const std::size_t m = ring_.size();
    const double w = std::max(x1_ - x0_, 1e-300), h = std::max(y1_ - y0_, 1e-300);
    // The cell size is chosen so that w * h / cell² = 2m: a 10 by 10 box with 50 edges gives cell
    // 1, hence 10 by 10 = 100 cells. The max with w / 4096 holds each axis to at most 4096 cells.
    const double cell = std::sqrt(w * h / (2.0 * static_cast<double>(m)));
    cols_ = std::clamp(static_cast<int>(std::ceil(w / std::max(cell, w / 4096))), 1, 4096);
    rows_ = std::clamp(static_cast<int>(std::ceil(h / std::max(cell, h / 4096))), 1, 4096);
    cellW_ = w / cols_;
    cellH_ = h / rows_;
    const double pad = 1e-9 * std::max(w, h);
    auto spanOf = [&](std::size_t k, int& i0, int& i1, int& j0, int& j1) {
        const U3Point &a = ring_[k], &b = ring_[(k + 1) % m];
        // The edge's box, widened by pad, converted to clamped cell columns and rows.
        i0 = std::clamp(static_cast<int>(std::floor((std::min(a.x, b.x) - pad - x0_) / cellW_)), 0, cols_ - 1);
        i1 = std::clamp(static_cast<int>(std::floor((std::max(a.x, b.x) + pad - x0_) / cellW_)), 0, cols_ - 1);
        j0 = std::clamp(static_cast<int>(std::floor((std::min(a.y, b.y) - pad - y0_) / cellH_)), 0, rows_ - 1);
        j1 = std::clamp(static_cast<int>(std::floor((std::max(a.y, b.y) + pad - y0_) / cellH_)), 0, rows_ - 1);
    };
    // Counted first, then filled: one array for all the cells' lists. Long slanted edges fill many
    // cells each; where they would fill too many, the grid is made coarser.
    const std::size_t limit = 32 * m + 65536;
    // Counts the cell entries, stopping as soon as the limit is passed, and halves both grid sides
    // until the entries fit or the grid is a single cell.
    for (;;) {
        std::size_t entries = 0;
        for (std::size_t k = 0; k < m && entries <= limit; ++k) {
            int i0, i1, j0, j1;
            spanOf(k, i0, i1, j0, j1);
            entries += static_cast<std::size_t>(i1 - i0 + 1) * static_cast<std::size_t>(j1 - j0 + 1);
        }
        if (entries <= limit || (cols_ == 1 && rows_ == 1)) break;
        cols_ = std::max(1, cols_ / 2);
        rows_ = std::max(1, rows_ / 2);
        cellW_ = w / cols_;
        cellH_ = h / rows_;
    }
    // The cell and row lists use one offset array each: cell c's edges are
    // cellEdges_[cellStart_[c]] to cellEdges_[cellStart_[c + 1]].
    cellStart_.assign(static_cast<std::size_t>(cols_) * rows_ + 1, 0);
    rowStart_.assign(static_cast<std::size_t>(rows_) + 1, 0);
    // Pass 0 counts into slot + 1. Pass 1 turns the counts into start offsets by prefix sums, e.g.
    // [0, 2, 1, 3] into [0, 2, 3, 6], and then places each edge with a fill cursor per list.
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<int> cellFill, rowFill;
        if (pass == 1) {
            for (std::size_t c = 1; c < cellStart_.size(); ++c)
                cellStart_[c] += cellStart_[c - 1];
            for (std::size_t r = 1; r < rowStart_.size(); ++r)
                rowStart_[r] += rowStart_[r - 1];
            cellEdges_.resize(static_cast<std::size_t>(cellStart_.back()));
            rowEdges_.resize(static_cast<std::size_t>(rowStart_.back()));
            cellFill.assign(cellStart_.begin(), cellStart_.end() - 1);
            rowFill.assign(rowStart_.begin(), rowStart_.end() - 1);
        }
        for (std::size_t k = 0; k < m; ++k) {
            int i0, i1, j0, j1;
            spanOf(k, i0, i1, j0, j1);
            // A row's list holds each edge once per row it spans, whatever columns it covers,
            // which is what contains scans.
            for (int j = j0; j <= j1; ++j) {
                if (pass == 0)
                    ++rowStart_[static_cast<std::size_t>(j) + 1];
                else
                    rowEdges_[static_cast<std::size_t>(rowFill[static_cast<std::size_t>(j)]++)] = static_cast<int>(k);
                for (int i = i0; i <= i1; ++i) {
                    const std::size_t c = static_cast<std::size_t>(j) * cols_ + i;
                    if (pass == 0)
                        ++cellStart_[c + 1];
                    else
                        cellEdges_[static_cast<std::size_t>(cellFill[c]++)] = static_cast<int>(k);
                }
            }
        }
    }
}

// The output is cleared first. The query box is widened by margin and rejected whole when it
// misses the cutter's box.
void U3Cutter::edgesNear(double xmin, double xmax, double ymin, double ymax, double margin,
                         std::vector<int>& edges) const {
    edges.clear();
    if (!valid_) return;
    xmin -= margin, xmax += margin, ymin -= margin, ymax += margin;
    if (xmax < x0_ || xmin > x1_ || ymax < y0_ || ymin > y1_) return;
    const int i0 = std::clamp(static_cast<int>(std::floor((xmin - x0_) / cellW_)), 0, cols_ - 1);
    const int i1 = std::clamp(static_cast<int>(std::floor((xmax - x0_) / cellW_)), 0, cols_ - 1);
    const int j0 = std::clamp(static_cast<int>(std::floor((ymin - y0_) / cellH_)), 0, rows_ - 1);
    const int j1 = std::clamp(static_cast<int>(std::floor((ymax - y0_) / cellH_)), 0, rows_ - 1);
    const std::size_t m = ring_.size();
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
            const std::size_t c = static_cast<std::size_t>(j) * cols_ + i;
            for (int e = cellStart_[c]; e < cellStart_[c + 1]; ++e) {
                const int k = cellEdges_[static_cast<std::size_t>(e)];
                const U3Point &a = ring_[static_cast<std::size_t>(k)], &b = ring_[(static_cast<std::size_t>(k) + 1) % m];
                if (std::max(a.x, b.x) < xmin || std::min(a.x, b.x) > xmax || std::max(a.y, b.y) < ymin ||
                    std::min(a.y, b.y) > ymax)
                    continue;
                edges.push_back(k);
            }
        }
    // An edge that lies in several cells is found once per cell, so the list is sorted and made
    // unique; this ascending order is what near_ relies on.
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
}

// Even-odd test along a ray toward +x: an edge crosses when its ends lie on opposite sides of y
// (strictly above against not above, so a vertex is counted once), and a crossing at x < cx
// toggles inside. A y outside the box, padded, is outside.
bool U3Cutter::contains(double x, double y) const {
    if (!valid_) return false;
    // Only edges whose y range holds y can cross the ray; they all sit in y's row (the row's lists
    // are widened by rounding's worth, as the cells are).
    const double pad = 1e-9 * std::max(x1_ - x0_, y1_ - y0_);
    if (!(y >= y0_ - pad && y <= y1_ + pad)) return false;
    const int j = std::clamp(static_cast<int>(std::floor((y - y0_) / cellH_)), 0, rows_ - 1);
    const std::size_t m = ring_.size();
    bool inside = false;
    // The same crossing test as for a whole ring, edge by edge (its outcome does not depend on order).
    for (int e = rowStart_[static_cast<std::size_t>(j)]; e < rowStart_[static_cast<std::size_t>(j) + 1]; ++e) {
        const std::size_t k = static_cast<std::size_t>(rowEdges_[static_cast<std::size_t>(e)]);
        // The edge is read from its end to its start; cx does not depend on that order.
        const U3Point& a = ring_[(k + 1) % m];
        const U3Point& b = ring_[k];
        if ((a.y > y) != (b.y > y)) {
            const double cx = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (x < cx) inside = !inside;
        }
    }
    return inside;
}

int u3ClipByPolygon(std::span<const U3Point> subjectIn, std::span<const U3Point> cutterIn, int mode,
                    U3ClipResult& result) {
    // Empty input resets the result without setting Failed; the other overload sets it.
    if (subjectIn.empty() || cutterIn.empty()) {
        result = U3ClipResult{};
        return 0;
    }
    // A temporary cutter, prepared for this call only.
    return u3ClipByPolygon(subjectIn, U3Cutter(cutterIn), mode, result);
}

// Returns 1 when pieces were produced (possibly none); 0 when the subject is unchanged or the clip
// failed, which status tells apart.
int u3ClipByPolygon(std::span<const U3Point> subjectIn, const U3Cutter& prepared, int mode, U3ClipResult& result) {
    result = U3ClipResult{};
    result.status = U3ClipStatus::Failed;
    if (subjectIn.empty() || prepared.given().empty()) return 0;
    if (mode != U3_CUT_INSIDE && mode != U3_CUT_OUTSIDE) {
        std::printf("u3ClipByPolygon CutMode Error!!!\n");
        return 0;
    }
    std::vector<U3Point> subject = tidy(subjectIn);
    const bool finite = std::all_of(subject.begin(), subject.end(), [](const U3Point& p) {
        return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    });
    const double subjectArea = subject.size() >= 3 ? area2(subject) : 0;
    if (!finite || !prepared.valid() || subjectArea == 0) {
        std::printf(">>>>>>>>>> Point Data Error <<<<<<<<<<\n");
        return 0;
    }

    // Both outlines counter-clockwise inside (the cutter is so already); the pieces go back to the
    // subject's winding.
    const bool subjectClockwise = subjectArea < 0;
    if (subjectClockwise) std::reverse(subject.begin(), subject.end());
    const std::vector<U3Point>& cutter = prepared.ring();

    Overlay overlay(subject, prepared);
    // When the outlines do not meet, one point of either outline decides containment.
    if (!overlay.intersect()) {
        if (firstInside(subject, cutter[0])) {
            // The cutter lies inside the subject.
            if (mode == U3_CUT_INSIDE) {
                // The cutter as given, tidied, in its own winding.
                addPiece(result, tidy(prepared.given()));
                return produce(result);
            }
            // Outside mode gives the subject with the cutter as a hole, joined into one outline at
            // the seam chooseSeam picks: the outer outline from choice->outer all the way round (n
            // + 1 points), then the hole all the way round (m + 1 points).
            std::vector<U3Point> outline(subjectIn.begin(), subjectIn.end());
            outline = tidy(outline);
            const std::vector<D3Point> a = asPoints(outline), b = asPoints(cutter);
            const auto choice = chooseSeam(a, b, {});
            if (!choice) {
                std::printf(">>>>>>>>>> Point Data Error <<<<<<<<<<\n");
                return 0;
            }
            const std::size_t n = outline.size(), m = cutter.size();
            std::vector<U3Point> piece;
            piece.reserve(n + m + 2);
            for (std::size_t k = 0; k <= n; ++k)
                piece.push_back(outline[(choice->outer + k) % n]);
            // The hole runs against the subject's winding.
            const bool backwards = !subjectClockwise; // the cutter is counter-clockwise by now
            for (std::size_t k = 0; k <= m; ++k) {
                // Backwards from choice->hole: with m = 4 and hole 1 this gives 1, 0, 3, 2, 1.
                const std::size_t j = backwards ? (choice->hole + m - k % m) % m : (choice->hole + k) % m;
                piece.push_back(cutter[j]);
            }
            addPiece(result, piece);
            return produce(result);
        }
        // Subject inside the cutter: inside mode keeps the subject as given, tidied; outside mode
        // produces no piece, though the status is still Produced.
        if (prepared.contains(subject[0].x, subject[0].y)) {
            // The subject lies inside the cutter.
            if (mode == U3_CUT_INSIDE) {
                std::vector<U3Point> piece(subjectIn.begin(), subjectIn.end());
                addPiece(result, tidy(piece));
            }
            return produce(result);
        }
        // Apart.
        if (mode == U3_CUT_OUTSIDE) {
            result.status = U3ClipStatus::Unchanged;
            return 0;
        }
        return produce(result);
    }

    bool unchanged = false;
    const auto rings = overlay.pieces(mode, unchanged);
    if (unchanged) {
        result.status = U3ClipStatus::Unchanged;
        return 0;
    }
    for (const auto& ring : rings) {
        std::vector<U3Point> piece;
        piece.reserve(ring.size());
        for (const Node& p : ring)
            piece.push_back({p.x, p.y, p.z});
        // Each piece goes back to the subject's own winding.
        if (subjectClockwise) std::reverse(piece.begin(), piece.end());
        addPiece(result, piece);
    }
    return produce(result);
}
