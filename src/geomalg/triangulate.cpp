#include "geomalg/triangulate.h"

#include "platform/ui.h"

#include "planar.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <queue>
#include <set>
#include <string>

namespace {

constexpr double kFlatTolerance = 1e-6; // collinear test of the flat-point removal
constexpr double kTurnTolerance = 1e-12;

int signOf(double v) {
    return v > kTurnTolerance ? 1 : (v < -kTurnTolerance ? -1 : 0);
}

double turn(const Vec2& p, const Vec2& i, const Vec2& q) {
    return (i.x - p.x) * (q.y - p.y) - (i.y - p.y) * (q.x - p.x);
}

bool collinear(const Vec2& prev, const Vec2& k, const Vec2& next) {
    return std::fabs((k.y - prev.y) * (next.x - k.x) - (next.y - k.y) * (k.x - prev.x)) <= kFlatTolerance;
}

bool samePlace(const Vec2& a, const Vec2& b) {
    return a.x == b.x && a.y == b.y;
}

bool crossProperly(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d) {
    const int s1 = signOf(turn(a, b, c)), s2 = signOf(turn(a, b, d));
    const int s3 = signOf(turn(c, d, a)), s4 = signOf(turn(c, d, b));
    return s1 * s2 < 0 && s3 * s4 < 0;
}

// Uniform grid over the points, so that the point-in-triangle tests of an ear look only at the
// points near it. Removed points stay in their cells and are skipped.
class PointGrid {
public:
    explicit PointGrid(const std::vector<Vec2>& pts) : pts_(pts) {
        double x0 = pts[0].x, x1 = x0, y0 = pts[0].y, y1 = y0;
        for (const Vec2& p : pts) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
        const double w = std::max(x1 - x0, 1e-300), h = std::max(y1 - y0, 1e-300);
        // About one point per cell.
        const double cells = std::max(1.0, static_cast<double>(pts.size()));
        const double side = std::sqrt(w * h / cells);
        nx_ = std::clamp(static_cast<int>(w / side), 1, 2048);
        ny_ = std::clamp(static_cast<int>(h / side), 1, 2048);
        x0_ = x0;
        y0_ = y0;
        sx_ = nx_ / w;
        sy_ = ny_ / h;
        start_.assign(static_cast<std::size_t>(nx_) * ny_ + 1, 0);
        std::vector<int> cellOf(pts.size());
        for (std::size_t i = 0; i < pts.size(); ++i) {
            cellOf[i] = cell(pts[i]);
            ++start_[cellOf[i] + 1];
        }
        for (std::size_t c = 1; c < start_.size(); ++c)
            start_[c] += start_[c - 1];
        items_.resize(pts.size());
        std::vector<int> fill(start_.begin(), start_.end() - 1);
        for (std::size_t i = 0; i < pts.size(); ++i)
            items_[fill[cellOf[i]]++] = static_cast<int>(i);
    }

    // Calls f(index) for every point in the cells that cover the box; stops when f returns false.
    template <typename F> void forEachIn(double xa, double ya, double xb, double yb, F&& f) const {
        const int ia = cx(xa), ib = cx(xb), ja = cy(ya), jb = cy(yb);
        for (int j = ja; j <= jb; ++j)
            for (int i = ia; i <= ib; ++i) {
                const int c = j * nx_ + i;
                for (int k = start_[c]; k < start_[c + 1]; ++k)
                    if (!f(items_[k])) return;
            }
    }

private:
    int cx(double x) const { return std::clamp(static_cast<int>((x - x0_) * sx_), 0, nx_ - 1); }
    int cy(double y) const { return std::clamp(static_cast<int>((y - y0_) * sy_), 0, ny_ - 1); }
    int cell(const Vec2& p) const { return cy(p.y) * nx_ + cx(p.x); }

    const std::vector<Vec2>& pts_;
    int nx_ = 1, ny_ = 1;
    double x0_ = 0, y0_ = 0, sx_ = 1, sy_ = 1;
    std::vector<int> start_;
    std::vector<int> items_;
};

// The ear clipper. The order of the cut ears is that of the plain method: look at the positions from
// the first on, drop the first flat corner met, else cut the first ear met, else the last fallback
// ear. What each corner was found to be is remembered, together with the points that decided it, and
// looked at again only when a neighbour or one of those points goes; so each step resumes where the
// plain method would find the same answer, without scanning the whole list again.
class EarClipper {
public:
    // A strict clipper takes no ear with another point on its border, nor one into which the outline
    // runs from a point at one of its corners (where a seam or a touching hole meets it), and has no
    // fallback ears: on outlines that touch themselves its ears never overlap.
    // With `crossings` it also takes no ear that an edge near it runs through.
    EarClipper(std::vector<Vec2> pts, std::vector<std::array<int, 3>>& out, bool strict = false,
               bool crossings = false)
        : p_(std::move(pts)), out_(out), grid_(p_), strict_(strict), crossings_(crossings) {
        const int n = static_cast<int>(p_.size());
        prev_.resize(n);
        next_.resize(n);
        alive_.assign(n, 1);
        state_.assign(n, Unknown);
        witnesses_.resize(n);
        for (int i = 0; i < n; ++i) {
            prev_[i] = (i + n - 1) % n;
            next_[i] = (i + 1) % n;
        }
        count_ = n;
    }

    bool run() {
        removeFlatPoints();
        while (count_ > 2) {
            const int v = nextCandidate();
            if (v < 0) {
                if (fallbacks_.empty()) return false;
                cutEar(*fallbacks_.rbegin());
                continue;
            }
            switch (classify(v)) {
            case Flat:
                remove(v);
                break;
            case Ear:
                cutEar(v);
                break;
            default:
                break;
            }
        }
        return true;
    }

    // The corners still in the polygon, in list order (what is left when run() gave up).
    std::vector<int> remaining() const {
        std::vector<int> ring;
        const int start = first();
        if (start < 0) return ring;
        int k = start;
        do {
            ring.push_back(k);
            k = next_[k];
        } while (k != start && static_cast<int>(ring.size()) <= count_);
        return ring;
    }

private:
    enum State : std::uint8_t { Unknown, Reflex, Rejected, Fallback, Flat, Ear };

    int first() const {
        for (int i = 0; i < static_cast<int>(alive_.size()); ++i)
            if (alive_[i]) return i;
        return -1;
    }

    // Walk k = 0, 1, ...: a flat corner goes and the same position is looked at again.
    void removeFlatPoints() {
        int k = first();
        int position = 0;
        while (k >= 0 && count_ > 2 && position < count_) {
            const int following = next_[k];
            const bool wrapped = following <= k; // k is the last entry
            if (collinear(p_[prev_[k]], p_[k], p_[following])) {
                remove(k);
                if (wrapped) break;
                k = following;
            } else {
                if (wrapped) break;
                k = following;
                ++position;
            }
        }
        frontier_ = 0;
    }

    // The corner the plain scan would look at next whose answer is not known yet, or -1 when the
    // answer of every corner is known.
    int nextCandidate() {
        while (!dirty_.empty()) {
            const int v = dirty_.top();
            if (alive_[v] && state_[v] == Unknown) {
                if (v < frontierIndex()) {
                    dirty_.pop();
                    return v;
                }
                break;
            }
            dirty_.pop();
        }
        const int f = frontierIndex();
        if (f >= static_cast<int>(alive_.size())) return -1;
        frontier_ = f + 1;
        if (state_[f] != Unknown) return nextCandidate();
        return f;
    }

    int frontierIndex() {
        const int n = static_cast<int>(alive_.size());
        while (frontier_ < n && !alive_[frontier_])
            ++frontier_;
        return frontier_;
    }

    State classify(int v) {
        const int a = prev_[v], b = next_[v];
        const int s = signOf(turn(p_[a], p_[v], p_[b]));
        if (s == 0) return Flat;
        if (s < 0) return state_[v] = Reflex;
        const Vec2 &pa = p_[a], &pv = p_[v], &pb = p_[b];
        const double xa = std::min({pa.x, pv.x, pb.x}), xb = std::max({pa.x, pv.x, pb.x});
        const double ya = std::min({pa.y, pv.y, pb.y}), yb = std::max({pa.y, pv.y, pb.y});
        int inside = -1;
        boundary_.clear();
        // In strict mode: the outline runs into the ear from point t at one of its corners.
        auto runsIn = [&](int t) {
            const Vec2& pt = p_[t];
            for (int nb : {prev_[t], next_[t]}) {
                const Vec2& q = p_[nb];
                const bool inAB = signOf(turn(pa, pv, q)) > 0, inBC = signOf(turn(pv, pb, q)) > 0,
                           inCA = signOf(turn(pb, pa, q)) > 0;
                if (samePlace(pt, pa) && inAB && inCA) return true;
                if (samePlace(pt, pv) && inAB && inBC) return true;
                if (samePlace(pt, pb) && inBC && inCA) return true;
            }
            return false;
        };
        grid_.forEachIn(xa, ya, xb, yb, [&](int t) {
            if (!alive_[t] || t == a || t == v || t == b) return true;
            const Vec2& pt = p_[t];
            if (pt.x < xa || pt.x > xb || pt.y < ya || pt.y > yb) return true;
            if (crossings_) {
                // An edge of a crossing outline can run through the ear with no point inside it.
                for (int nb : {prev_[t], next_[t]}) {
                    const Vec2& q = p_[nb];
                    if (crossProperly(pt, q, pa, pv) || crossProperly(pt, q, pv, pb) ||
                        crossProperly(pt, q, pb, pa)) {
                        inside = t;
                        return false;
                    }
                }
            }
            if (strict_ && (samePlace(pt, pa) || samePlace(pt, pv) || samePlace(pt, pb))) {
                if (!runsIn(t)) return true;
                inside = t;
                return false;
            }
            const int s1 = signOf(turn(pa, pv, pt));
            const int s2 = signOf(turn(pv, pb, pt));
            const int s3 = signOf(turn(pb, pa, pt));
            if (s1 > 0 && s2 > 0 && s3 > 0) {
                inside = t;
                return false;
            }
            if (s1 >= 0 && s2 >= 0 && s3 >= 0) {
                if (strict_) {
                    inside = t;
                    return false;
                }
                boundary_.push_back(t);
            }
            return true;
        });
        if (inside >= 0) {
            witnesses_[inside].push_back(v);
            return state_[v] = Rejected;
        }
        if (boundary_.empty()) return Ear;
        for (int t : boundary_)
            witnesses_[t].push_back(v);
        fallbacks_.insert(v);
        return state_[v] = Fallback;
    }

    void forget(int v) {
        if (!alive_[v]) return;
        if (state_[v] == Fallback) fallbacks_.erase(v);
        state_[v] = Unknown;
        if (v < frontier_) dirty_.push(v);
    }

    void remove(int v) {
        alive_[v] = 0;
        if (state_[v] == Fallback) fallbacks_.erase(v);
        state_[v] = Unknown;
        const int a = prev_[v], b = next_[v];
        next_[a] = b;
        prev_[b] = a;
        --count_;
        forget(a);
        forget(b);
        for (int w : witnesses_[v])
            forget(w);
        witnesses_[v].clear();
        witnesses_[v].shrink_to_fit();
        // What a point at a corner of an ear decided depends on its neighbours too.
        if (strict_)
            for (int nb : {a, b})
                for (int w : witnesses_[nb])
                    forget(w);
    }

    void cutEar(int v) {
        const int a = prev_[v], b = next_[v];
        out_.push_back({a, v, b});
        remove(v);
        if (count_ <= 2) return;
        // The two corners that changed go when they have become flat (both looked at first).
        const bool flatA = collinear(p_[prev_[a]], p_[a], p_[next_[a]]);
        const bool flatB = collinear(p_[prev_[b]], p_[b], p_[next_[b]]);
        if (flatA) remove(a);
        if (flatB && count_ > 2 && alive_[b]) remove(b);
    }

    std::vector<Vec2> p_;
    std::vector<std::array<int, 3>>& out_;
    PointGrid grid_;
    std::vector<int> prev_, next_;
    std::vector<std::uint8_t> alive_;
    std::vector<State> state_;
    std::vector<std::vector<int>> witnesses_; // point -> corners whose answer it decided
    std::priority_queue<int, std::vector<int>, std::greater<int>> dirty_;
    std::set<int> fallbacks_;
    std::vector<int> boundary_;
    bool strict_ = false;
    bool crossings_ = false;
    int frontier_ = 0; // every live corner below it has a known answer or waits in dirty_
    int count_ = 0;
};

// Where the ear order gets stuck, because the outline touches or crosses itself (the seams of holes
// that touch, clipped map tiles that run back along their border), the face is cut afresh here: local
// twists are cut off, ears are taken strictly, and a polygon that still has no ear is split along a
// diagonal into two that are cut on their own.

// Point t strictly between a and b on their segment.
bool strictlyOn(const Vec2& a, const Vec2& b, const Vec2& t) {
    if (signOf(turn(a, b, t)) != 0) return false;
    const double along = (t.x - a.x) * (b.x - a.x) + (t.y - a.y) * (b.y - a.y);
    const double length = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
    return along > 0 && along < length && !samePlace(t, a) && !samePlace(t, b);
}

// The polygon `ring` (indices into p) cut by ear clipping; what is left when it gets stuck (empty when
// it is done).
std::vector<int> clipRing(const std::vector<Vec2>& p, const std::vector<int>& ring,
                          std::vector<std::array<int, 3>>& out, bool crossings) {
    if (ring.size() < 3) return {};
    std::vector<Vec2> sub(ring.size());
    for (std::size_t k = 0; k < ring.size(); ++k)
        sub[k] = p[ring[k]];
    std::vector<std::array<int, 3>> local;
    EarClipper clipper(std::move(sub), local, true, crossings);
    const bool done = clipper.run();
    for (const auto& t : local)
        out.push_back({ring[t[0]], ring[t[1]], ring[t[2]]});
    std::vector<int> rest;
    if (!done)
        for (int k : clipper.remaining())
            rest.push_back(ring[k]);
    return rest;
}

// Corners a, b, c, d where edge a-b crosses edge c-d: the small loop b-c is turned inside out and
// holds nothing of the face; b and c go.
bool cureTwists(const std::vector<Vec2>& p, std::vector<int>& ring) {
    bool cured = false;
    std::size_t i = 0;
    while (ring.size() > 3 && i < ring.size()) {
        const std::size_t n = ring.size();
        const int a = ring[(i + n - 1) % n], b = ring[i], c = ring[(i + 1) % n], d = ring[(i + 2) % n];
        if (samePlace(p[a], p[d]) || !crossProperly(p[a], p[b], p[c], p[d])) {
            ++i;
            continue;
        }
        const std::size_t second = (i + 1) % n;
        ring.erase(ring.begin() + static_cast<long>(std::max(i, second)));
        ring.erase(ring.begin() + static_cast<long>(std::min(i, second)));
        cured = true;
        if (i > 0) --i;
    }
    return cured;
}

// Whether b is seen inside the polygon's corner at position k.
bool insideCorner(const std::vector<Vec2>& p, const std::vector<int>& ring, std::size_t k, const Vec2& b) {
    const std::size_t n = ring.size();
    const Vec2& prev = p[ring[(k + n - 1) % n]];
    const Vec2& at = p[ring[k]];
    const Vec2& next = p[ring[(k + 1) % n]];
    const bool left = turn(at, next, b) > 0, right = turn(prev, at, b) > 0;
    return turn(prev, at, next) >= 0 ? (left && right) : (left || right);
}

bool validDiagonal(const std::vector<Vec2>& p, const std::vector<int>& ring, std::size_t i, std::size_t j) {
    const Vec2& a = p[ring[i]];
    const Vec2& b = p[ring[j]];
    if (samePlace(a, b) || !insideCorner(p, ring, i, b) || !insideCorner(p, ring, j, a)) return false;
    const std::size_t n = ring.size();
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t l = (k + 1) % n;
        const Vec2& e = p[ring[k]];
        const Vec2& f = p[ring[l]];
        if (strictlyOn(a, b, e)) return false;
        if (k == i || k == j || l == i || l == j) continue;
        if (crossProperly(a, b, e, f)) return false;
    }
    std::vector<Vec2> outline(n);
    for (std::size_t k = 0; k < n; ++k)
        outline[k] = p[ring[k]];
    return insideRing(outline, {(a.x + b.x) / 2, (a.y + b.y) / 2});
}

// Splits the polygon along a valid diagonal into the two polygons on either side. Each corner in turn
// tries the points nearest to it first: a short diagonal is soon found and soon checked.
bool splitRing(const std::vector<Vec2>& p, const std::vector<int>& ring, std::vector<int>& one,
               std::vector<int>& other) {
    const std::size_t n = ring.size();
    constexpr std::size_t kTries = 12;
    std::vector<std::pair<double, std::size_t>> near;
    near.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2& a = p[ring[i]];
        near.clear();
        for (std::size_t j = 0; j < n; ++j) {
            const std::size_t gap = j > i ? j - i : i - j;
            if (gap < 2 || gap == n - 1 || !insideCorner(p, ring, i, p[ring[j]])) continue;
            const double dx = p[ring[j]].x - a.x, dy = p[ring[j]].y - a.y;
            near.emplace_back(dx * dx + dy * dy, j);
        }
        const std::size_t tries = std::min(kTries, near.size());
        std::partial_sort(near.begin(), near.begin() + static_cast<long>(tries), near.end());
        for (std::size_t t = 0; t < tries; ++t) {
            const std::size_t lo = std::min(i, near[t].second), hi = std::max(i, near[t].second);
            if (!validDiagonal(p, ring, lo, hi)) continue;
            one.assign(ring.begin() + static_cast<long>(lo), ring.begin() + static_cast<long>(hi) + 1);
            other.assign(ring.begin() + static_cast<long>(hi), ring.end());
            other.insert(other.end(), ring.begin(), ring.begin() + static_cast<long>(lo) + 1);
            return true;
        }
    }
    return false;
}

// Cuts the polygon when the ear order got stuck on it: twists are cured before the ears are cut (an
// ear at a twist would lie outside), and a part with no ear left is split along a diagonal. False when
// some part with area has neither an ear nor a diagonal.
bool cutTangled(const std::vector<Vec2>& p, std::vector<int> all, std::vector<std::array<int, 3>>& out) {
    // Ears that an edge runs through are refused at first; a part that then has neither an ear nor a
    // diagonal is cut without that test (its outline crosses itself there anyway).
    std::vector<std::pair<std::vector<int>, bool>> pending;
    pending.emplace_back(std::move(all), true);
    bool complete = true;
    while (!pending.empty()) {
        std::vector<int> ring = std::move(pending.back().first);
        bool careful = pending.back().second;
        pending.pop_back();
        for (;;) {
            cureTwists(p, ring);
            ring = clipRing(p, ring, out, careful);
            if (ring.size() < 3) break;
            if (cureTwists(p, ring)) continue;
            std::vector<int> one, other;
            if (!splitRing(p, ring, one, other)) {
                if (careful) {
                    careful = false;
                    continue;
                }
                // A part turned inside out (a loop of a crossing outline) or without area covers
                // nothing of the face.
                std::vector<Vec2> outline(ring.size());
                for (std::size_t k = 0; k < ring.size(); ++k)
                    outline[k] = p[ring[k]];
                if (signOf(signedArea2(outline)) > 0) complete = false;
                break;
            }
            pending.emplace_back(std::move(other), careful);
            ring = std::move(one);
        }
    }
    return complete;
}

} // namespace

U2TriangulateStatus u2Triangulate(std::span<const D3Point> points, std::vector<std::array<int, 3>>& triangles) {
    for (const D3Point& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return U2TriangulateStatus::NoEar;
    D3Vector n = fanNormalSum(points);
    if (std::sqrt(d3Dot(n, n)) < 1e-99) return U2TriangulateStatus::NoArea;
    d3Normalize(n);
    const std::vector<Vec2> projected = projectAll(planeAxes(n), points);
    EarClipper clipper(projected, triangles);
    if (clipper.run()) return U2TriangulateStatus::Done;
    // The ear order got stuck: its ears, some of them taken with points on their border, may overlap
    // where the outline touches itself. The whole face is cut afresh.
    triangles.clear();
    std::vector<int> all(projected.size());
    for (std::size_t k = 0; k < all.size(); ++k)
        all[k] = static_cast<int>(k);
    return cutTangled(projected, std::move(all), triangles) ? U2TriangulateStatus::Mended
                                                                : U2TriangulateStatus::NoEar;
}

int u2TriangulateFace(D3FaceRecord& face, const U2TriangleSink& draw) {
    const int n = face.count();
    if (n < 3) return -1;
    if (n == 3) {
        draw(face);
        return 0;
    }
    std::vector<std::array<int, 3>> triangles;
    triangles.reserve(n);
    switch (u2Triangulate(face.points, triangles)) {
    case U2TriangulateStatus::NoArea: {
        const int former = face.shape;
        // While the question is open a redraw draws the face as a plain polygon and asks nothing.
        face.shape = D3_SHAPE_SELF_INTERSECTING;
        char text[256];
        std::snprintf(text, sizeof text,
                      "面積微小\n頂点数：%d\n面属性を外す？\n  YES : 線として扱う\n  NO  : CONCAVE 属性のみ外す\n"
                      "  CAN : その侭",
                      n);
        const MbAnswer answer = uiMessageBox(text, "面データ異常", MbButtons::YesNoCancel, MbIcon::Question);
        if (answer == MbAnswer::Yes)
            face.shape = D3_SHAPE_POLYLINE;
        else if (answer == MbAnswer::No)
            face.shape = D3_SHAPE_SELF_INTERSECTING;
        else
            face.shape = former;
        return -1;
    }
    case U2TriangulateStatus::NoEar:
        face.shape = D3_SHAPE_SELF_INTERSECTING;
        return -1;
    case U2TriangulateStatus::Done:
    case U2TriangulateStatus::Mended:
        break;
    }
    D3FaceRecord tri = face;
    tri.points.resize(3);
    for (const auto& t : triangles) {
        for (int k = 0; k < 3; ++k)
            tri.points[k] = face.points[t[k]];
        draw(tri);
    }
    return 0;
}
