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

struct Node {
    double x, y, z;
};

class Overlay {
public:
    Overlay(std::vector<U3Point> subject, std::vector<U3Point> cutter)
        : s_(std::move(subject)), c_(std::move(cutter)) {
        double x0 = HUGE_VAL, x1 = -HUGE_VAL, y0 = HUGE_VAL, y1 = -HUGE_VAL;
        for (const auto* poly : {&s_, &c_})
            for (const U3Point& p : *poly) {
                x0 = std::min(x0, p.x);
                x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y);
                y1 = std::max(y1, p.y);
            }
        eps_ = 1e-9 * std::max({x1 - x0, y1 - y0, 1e-300});
        for (const U3Point& p : s_)
            addNode({p.x, p.y, p.z});
        for (const U3Point& p : c_)
            addNode({p.x, p.y, p.z});
        splitS_.resize(s_.size());
        splitC_.resize(c_.size());
    }

    // Finds every place where the outlines meet; false when they do not meet at all.
    bool intersect() {
        const int n = static_cast<int>(s_.size()), m = static_cast<int>(c_.size());
        bool met = false;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < m; ++j)
                met |= meetEdges(i, j);
        return met;
    }

    // Keeps the boundary of the wanted region and walks it into pieces.
    std::vector<std::vector<Node>> pieces(int mode, bool& unchanged) {
        const auto subjectEdges = subEdges(splitS_, 0, static_cast<int>(s_.size()));
        const auto cutterEdges = subEdges(splitC_, static_cast<int>(s_.size()), static_cast<int>(c_.size()));
        std::map<std::pair<int, int>, int> cutterIndex;
        for (std::size_t k = 0; k < cutterEdges.size(); ++k)
            cutterIndex[cutterEdges[k]] = static_cast<int>(k);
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
                keep = insideOf(c_, middle(e)) == (mode == U3_CUT_INSIDE);
            }
            if (keep) {
                kept.push_back(e);
                ++keptSubject;
            }
        }
        for (std::size_t k = 0; k < cutterEdges.size(); ++k) {
            if (cutterShared[k]) continue;
            const auto& e = cutterEdges[k];
            if (!insideOf(s_, middle(e))) continue;
            kept.push_back(mode == U3_CUT_INSIDE ? e : std::make_pair(e.second, e.first));
        }
        unchanged = mode == U3_CUT_OUTSIDE && keptSubject == subjectEdges.size() && kept.size() == keptSubject;
        return walk(kept);
    }

private:
    int addNode(const Node& p) {
        nodes_.push_back(p);
        parent_.push_back(static_cast<int>(parent_.size()));
        return static_cast<int>(nodes_.size()) - 1;
    }
    int find(int a) {
        while (parent_[a] != a)
            a = parent_[a] = parent_[parent_[a]];
        return a;
    }
    void unite(int a, int b) {
        a = find(a);
        b = find(b);
        if (a == b) return;
        if (b < a) std::swap(a, b); // the subject's point (lower number) stands for both
        parent_[b] = a;
    }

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

    bool meetEdges(int i, int j) {
        const int n = static_cast<int>(s_.size()), m = static_cast<int>(c_.size());
        const int a = i, b = (i + 1) % n;
        const int p = n + j, q = n + (j + 1) % m;
        bool met = false;
        met |= touch(p, a, b, splitS_[i]);
        met |= touch(q, a, b, splitS_[i]);
        met |= touch(a, p, q, splitC_[j]);
        met |= touch(b, p, q, splitC_[j]);
        if (met) return true;
        const Node &A = nodes_[a], &B = nodes_[b], &P = nodes_[p], &Q = nodes_[q];
        const double o1 = orient(A, B, P), o2 = orient(A, B, Q), o3 = orient(P, Q, A), o4 = orient(P, Q, B);
        if (!((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) || !((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0)))
            return false;
        const double t = o3 / (o3 - o4); // along A-B
        const double u = o1 / (o1 - o2); // along P-Q
        const int k = addNode({A.x + t * (B.x - A.x), A.y + t * (B.y - A.y), A.z + t * (B.z - A.z)});
        parent_.resize(nodes_.size());
        splitS_[i].emplace_back(t, k);
        splitC_[j].emplace_back(u, k);
        return true;
    }

    std::vector<std::pair<int, int>> subEdges(std::vector<std::vector<std::pair<double, int>>>& splits, int first,
                                              int count) {
        std::vector<std::pair<int, int>> edges;
        for (int e = 0; e < count; ++e) {
            auto& list = splits[e];
            std::sort(list.begin(), list.end());
            std::vector<int> chain{find(first + e)};
            for (const auto& [t, node] : list)
                if (find(node) != chain.back()) chain.push_back(find(node));
            const int end = find(first + (e + 1) % count);
            if (end != chain.back()) chain.push_back(end);
            for (std::size_t k = 0; k + 1 < chain.size(); ++k)
                edges.emplace_back(chain[k], chain[k + 1]);
        }
        return edges;
    }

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

    std::vector<U3Point> s_, c_;
    double eps_ = 0;
    std::vector<Node> nodes_;
    std::vector<int> parent_;
    std::vector<std::vector<std::pair<double, int>>> splitS_, splitC_;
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

int produce(U3ClipResult& result) {
    result.status = U3ClipStatus::Produced;
    return 1;
}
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

int u3ClipByPolygon(std::span<const U3Point> subjectIn, std::span<const U3Point> cutterIn, int mode,
                    U3ClipResult& result) {
    result = U3ClipResult{};
    result.status = U3ClipStatus::Failed;
    if (subjectIn.empty() || cutterIn.empty()) return 0;
    if (mode != U3_CUT_INSIDE && mode != U3_CUT_OUTSIDE) {
        std::printf("u3ClipByPolygon CutMode Error!!!\n");
        return 0;
    }
    std::vector<U3Point> subject = tidy(subjectIn);
    std::vector<U3Point> cutter = tidy(cutterIn);
    auto finite = [](const std::vector<U3Point>& poly) {
        return std::all_of(poly.begin(), poly.end(), [](const U3Point& p) {
            return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
        });
    };
    const double subjectArea = subject.size() >= 3 ? area2(subject) : 0;
    const double cutterArea = cutter.size() >= 3 ? area2(cutter) : 0;
    if (!finite(subject) || !finite(cutter) || subjectArea == 0 || cutterArea == 0) {
        std::printf(">>>>>>>>>> Point Data Error <<<<<<<<<<\n");
        return 0;
    }

    // Both outlines counter-clockwise inside; the pieces go back to the subject's winding.
    const bool subjectClockwise = subjectArea < 0;
    if (subjectClockwise) std::reverse(subject.begin(), subject.end());
    if (cutterArea < 0) std::reverse(cutter.begin(), cutter.end());

    Overlay overlay(subject, cutter);
    if (!overlay.intersect()) {
        if (firstInside(subject, cutter[0])) {
            // The cutter lies inside the subject.
            if (mode == U3_CUT_INSIDE) {
                std::vector<U3Point> piece(cutterIn.begin(), cutterIn.end());
                addPiece(result, tidy(piece));
                return produce(result);
            }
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
                const std::size_t j = backwards ? (choice->hole + m - k % m) % m : (choice->hole + k) % m;
                piece.push_back(cutter[j]);
            }
            addPiece(result, piece);
            return produce(result);
        }
        if (firstInside(cutter, subject[0])) {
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
        if (subjectClockwise) std::reverse(piece.begin(), piece.end());
        addPiece(result, piece);
    }
    return produce(result);
}
