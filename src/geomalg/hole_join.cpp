// Joining many holes into one face at once. Each hole is seamed from its leftmost point to a point of
// the face that this point sees to its left; the holes are taken from left to right, so that all that
// lies left of a hole is already part of the face when its seam is laid. The nearest edge to the left
// is found in horizontal bands of edges, the points that could hide it in a grid of points: the joins
// cost about n log n in all, where a search over every pair of points would be quadratic.
#include "geomalg/lobang.h"

#include "planar.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

double turn(const Vec2& o, const Vec2& a, const Vec2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

struct Node {
    Vec2 at;
    int point = 0; // index into the joined face's source points
    int prev = 0, next = 0;
    bool seam = false;
    bool outline = false; // its edge is one of the outer face's own
};

struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The face as it grows: a doubly linked list of nodes, the edges (a node and its next) in horizontal
// bands and the nodes in a grid of cells. Only what is part of the face so far is in the indexes.
class GrowingFace {
public:
    GrowingFace(const Box& box, std::size_t points) : box_(box) {
        const double w = std::max(box.x1 - box.x0, 1e-300), h = std::max(box.y1 - box.y0, 1e-300);
        const double cells = std::max(1.0, static_cast<double>(points) / 2);
        const double side = std::sqrt(w * h / cells);
        nx_ = static_cast<int>(std::clamp(w / side, 1.0, 1024.0));
        ny_ = static_cast<int>(std::clamp(h / side, 1.0, 1024.0));
        sx_ = nx_ / w;
        sy_ = ny_ / h;
        bands_.resize(static_cast<std::size_t>(ny_));
        cells_.resize(static_cast<std::size_t>(nx_) * ny_);
        nodes_.reserve(points * 2);
    }

    std::vector<Node>& nodes() { return nodes_; }
    const std::vector<Node>& nodes() const { return nodes_; }

    int addNode(Vec2 at, int point, bool seam) {
        Node n;
        n.at = at;
        n.point = point;
        n.seam = seam;
        nodes_.push_back(n);
        return static_cast<int>(nodes_.size()) - 1;
    }

    // Puts the node and its edge (to its next) into the indexes.
    void index(int k) {
        const Vec2& a = nodes_[k].at;
        const Vec2& b = nodes_[nodes_[k].next].at;
        for (int j = band(std::min(a.y, b.y)); j <= band(std::max(a.y, b.y)); ++j)
            bands_[j].push_back(k);
        cells_[cell(a)].push_back(k);
    }

    // The edge first met by a ray from m to the left, and where it is met; -1 when there is none. On
    // a sound face it runs downwards (its inside faces the ray); `outside` tells when it is an edge of
    // the outline run upwards, so that m lies outside the outline.
    int edgeLeftOf(const Vec2& m, double& hitX, bool& outside) const {
        int best = -1;
        hitX = -std::numeric_limits<double>::infinity();
        for (int k : bands_[band(m.y)]) {
            const Vec2& a = nodes_[k].at;
            const Vec2& b = nodes_[nodes_[k].next].at;
            if (a.y == b.y || m.y < std::min(a.y, b.y) || m.y > std::max(a.y, b.y)) continue;
            const double x = a.x + (m.y - a.y) * (b.x - a.x) / (b.y - a.y);
            // An edge upwards has its outside towards m (not where it merely touches m): m lies in
            // another hole (holes of map data overlap), which is seamed all the same, or outside the
            // outline, which is no hit at all.
            const bool hit = a.y > b.y ? x <= m.x : x < m.x;
            if (hit && x > hitX) {
                hitX = x;
                best = k;
            }
        }
        outside = best >= 0 && nodes_[best].outline && nodes_[best].at.y < nodes_[nodes_[best].next].at.y;
        return best;
    }

    template <typename F> void forEachNodeIn(double x0, double y0, double x1, double y1, F&& f) const {
        for (int j = cy(y0); j <= cy(y1); ++j)
            for (int i = cx(x0); i <= cx(x1); ++i)
                for (int k : cells_[static_cast<std::size_t>(j) * nx_ + i])
                    f(k);
    }

    // The indexed node nearest to p, searched in growing squares of cells around it; -1 when none.
    int nearestNode(const Vec2& p, double& distance2) const {
        int best = -1;
        distance2 = std::numeric_limits<double>::infinity();
        const int ci = cx(p.x), cj = cy(p.y);
        const double cell = std::min(1 / sx_, 1 / sy_);
        for (int r = 0; r <= std::max(nx_, ny_); ++r) {
            if (best >= 0 && (r - 1) * cell > std::sqrt(distance2)) break;
            for (int j = cj - r; j <= cj + r; ++j)
                for (int i = ci - r; i <= ci + r; i += (j == cj - r || j == cj + r || r == 0) ? 1 : 2 * r) {
                    if (i < 0 || j < 0 || i >= nx_ || j >= ny_) continue;
                    for (int k : cells_[static_cast<std::size_t>(j) * nx_ + i]) {
                        const double dx = nodes_[k].at.x - p.x, dy = nodes_[k].at.y - p.y;
                        if (dx * dx + dy * dy < distance2) {
                            distance2 = dx * dx + dy * dy;
                            best = k;
                        }
                    }
                }
        }
        return best;
    }

    // Even-odd test of p against the outer outline alone, through the band of edges at its height.
    bool insideOutline(const Vec2& p) const {
        bool inside = false;
        for (int k : bands_[band(p.y)]) {
            if (!nodes_[k].outline) continue;
            const Vec2& a = nodes_[k].at;
            const Vec2& b = nodes_[nodes_[k].next].at;
            if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
                inside = !inside;
        }
        return inside;
    }

    // Whether b lies within the corner of the face at node k.
    bool seesInside(int k, const Vec2& b) const {
        const Vec2& prev = nodes_[nodes_[k].prev].at;
        const Vec2& at = nodes_[k].at;
        const Vec2& next = nodes_[nodes_[k].next].at;
        const bool left = turn(at, next, b) >= 0, right = turn(prev, at, b) >= 0;
        return turn(prev, at, next) >= 0 ? (left && right) : (left || right);
    }

private:
    int band(double y) const { return cy(y); }
    // Clamped before the conversion: a flat box gives huge scales.
    int cx(double x) const { return static_cast<int>(std::clamp((x - box_.x0) * sx_, 0.0, nx_ - 1.0)); }
    int cy(double y) const { return static_cast<int>(std::clamp((y - box_.y0) * sy_, 0.0, ny_ - 1.0)); }
    std::size_t cell(const Vec2& p) const { return static_cast<std::size_t>(cy(p.y)) * nx_ + cx(p.x); }

    Box box_;
    int nx_ = 1, ny_ = 1;
    double sx_ = 1, sy_ = 1;
    std::vector<Node> nodes_;
    std::vector<std::vector<int>> bands_;
    std::vector<std::vector<int>> cells_;
};

// The node of the face that the hole's leftmost point m joins to, or -1 when nothing lies to its left.
int bridgeFor(const GrowingFace& face, const Vec2& m, bool& outside) {
    const std::vector<Node>& nodes = face.nodes();
    double hx = 0;
    const int edge = face.edgeLeftOf(m, hx, outside);
    if (edge < 0) return -1;
    const int a = edge, b = nodes[edge].next;
    const Vec2 h{hx, m.y};
    auto same = [](const Vec2& p, const Vec2& q) { return p.x == q.x && p.y == q.y; };
    int chosen = -1;
    if (same(nodes[a].at, h))
        chosen = a;
    else if (same(nodes[b].at, h))
        chosen = b;
    if (chosen < 0) {
        // The end of the edge further left; a point inside the triangle m, h, end would hide it, and
        // then the one at the smallest angle from the ray is seen instead.
        chosen = nodes[a].at.x < nodes[b].at.x ? a : b;
        const Vec2 p = nodes[chosen].at;
        const double x0 = std::min(p.x, hx), y0 = std::min(m.y, p.y), y1 = std::max(m.y, p.y);
        double bestTan = std::fabs(p.y - m.y) / std::max(m.x - p.x, 1e-300);
        double bestDx = m.x - p.x;
        const double orient = turn(m, h, p);
        face.forEachNodeIn(x0, y0, m.x, y1, [&](int k) {
            const Vec2& c = nodes[k].at;
            if (k == chosen || c.x >= m.x || c.x < x0 || c.y < y0 || c.y > y1) return;
            const double s1 = turn(m, h, c) * orient, s2 = turn(h, p, c) * orient,
                         s3 = turn(p, m, c) * orient;
            if (s1 < 0 || s2 < 0 || s3 < 0) return;
            const double dx = m.x - c.x;
            const double tangent = std::fabs(c.y - m.y) / dx;
            if ((tangent < bestTan || (tangent == bestTan && dx < bestDx)) && face.seesInside(k, m)) {
                chosen = k;
                bestTan = tangent;
                bestDx = dx;
            }
        });
    }
    // Where seams met before, several nodes share the place: take the one whose corner holds m.
    const Vec2 at = nodes[chosen].at;
    int corner = -1;
    face.forEachNodeIn(at.x, at.y, at.x, at.y, [&](int k) {
        if (corner < 0 && same(nodes[k].at, at) && face.seesInside(k, m)) corner = k;
    });
    return corner >= 0 ? corner : chosen;
}

int signOfArea(const std::vector<Vec2>& flat, std::size_t first, std::size_t count) {
    const double a = signedArea2(std::span<const Vec2>(flat.data() + first, count));
    return a > 0 ? 1 : (a < 0 ? -1 : 0);
}

// The point of the face nearest to any point of the hole, for holes that poke out of the face (map
// data holds such).
int nearestTo(const GrowingFace& face, const std::vector<Vec2>& flat, std::size_t first, std::size_t count,
              std::size_t& from, double& distance2) {
    int best = -1;
    distance2 = std::numeric_limits<double>::infinity();
    for (std::size_t h = first; h < first + count; ++h) {
        double d2 = 0;
        const int k = face.nearestNode(flat[h], d2);
        if (k >= 0 && d2 < distance2) {
            distance2 = d2;
            best = k;
            from = h - first;
        }
    }
    return best;
}

} // namespace

D3FaceRecord u2LobangMany(const D3FaceRecord& outer, std::span<const D3FaceRecord> holes,
                          std::vector<U2JoinStatus>* statuses) {
    if (statuses) statuses->assign(holes.size(), U2JoinStatus::MissingFace);
    D3FaceRecord joined;
    if (outer.points.size() < 3) return joined;
    auto finite = [](const D3Point& p) {
        return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    };
    if (!std::all_of(outer.points.begin(), outer.points.end(), finite)) return joined;
    for (const D3FaceRecord& h : holes)
        if (!std::all_of(h.points.begin(), h.points.end(), finite)) return joined;

    // The holes' attributes are fitted from the outline once, over all their points together.
    D3FaceRecord holePoints;
    for (const D3FaceRecord& h : holes)
        holePoints.points.insert(holePoints.points.end(), h.points.begin(), h.points.end());
    u2MukiMuki(outer, holePoints);

    std::vector<D3Point> source;
    source.reserve(outer.points.size() + holePoints.points.size());
    source.insert(source.end(), outer.points.begin(), outer.points.end());
    source.insert(source.end(), holePoints.points.begin(), holePoints.points.end());
    for (std::size_t k = outer.points.size(); k < source.size(); ++k)
        source[k].flags &= ~D3_POINT_SEAM;

    D3Vector normal = fanNormalSum(outer.points);
    if (!d3Normalize(normal)) {
        normal = fanNormalSum(holePoints.points);
        if (!d3Normalize(normal)) normal = {0, 0, 1};
    }
    std::vector<Vec2> flat = projectAll(planeAxes(normal), source);
    // Worked on with the outline counter-clockwise: mirrored when it runs the other way.
    const std::size_t n = outer.points.size();
    if (signedArea2(std::span<const Vec2>(flat.data(), n)) < 0)
        for (Vec2& v : flat)
            v.y = -v.y;
    Box box{flat[0].x, flat[0].y, flat[0].x, flat[0].y};
    for (const Vec2& v : flat) {
        box.x0 = std::min(box.x0, v.x);
        box.y0 = std::min(box.y0, v.y);
        box.x1 = std::max(box.x1, v.x);
        box.y1 = std::max(box.y1, v.y);
    }

    GrowingFace face(box, source.size());
    std::vector<Node>& nodes = face.nodes();
    for (std::size_t k = 0; k < n; ++k) {
        const int id = face.addNode(flat[k], static_cast<int>(k), (source[k].flags & D3_POINT_SEAM) != 0);
        nodes[id].outline = true;
        nodes[id].prev = static_cast<int>((k + n - 1) % n);
        nodes[id].next = static_cast<int>((k + 1) % n);
    }
    for (std::size_t k = 0; k < n; ++k)
        face.index(static_cast<int>(k));

    // The holes from left to right by their leftmost points.
    struct Hole {
        std::size_t index; // in `holes`
        std::size_t first; // its first point in `source`
        std::size_t count;
        std::size_t lowest; // its leftmost point, counted from `first`
    };
    std::vector<Hole> order;
    std::size_t first = n;
    for (std::size_t h = 0; h < holes.size(); ++h) {
        const std::size_t m = holes[h].points.size();
        if (m > 0) {
            std::size_t lowest = 0;
            for (std::size_t k = 1; k < m; ++k) {
                const Vec2& c = flat[first + k];
                const Vec2& l = flat[first + lowest];
                if (c.x < l.x || (c.x == l.x && c.y < l.y)) lowest = k;
            }
            order.push_back({h, first, m, lowest});
        }
        first += m;
    }
    std::sort(order.begin(), order.end(), [&](const Hole& a, const Hole& b) {
        const Vec2& p = flat[a.first + a.lowest];
        const Vec2& q = flat[b.first + b.lowest];
        return p.x != q.x ? p.x < q.x : (p.y != q.y ? p.y < q.y : a.index < b.index);
    });

    for (const Hole& hole : order) {
        std::size_t start = hole.lowest; // where the seam meets the hole
        bool outside = false;
        int target = bridgeFor(face, flat[hole.first + start], outside);
        if (target < 0 || outside) {
            // Its leftmost point lies outside the outline. A hole that pokes out of the face, or
            // touches its outline, is joined all the same (where nothing lies to its left, where it
            // comes nearest); one wholly outside is left out.
            double distance2 = 0;
            std::size_t from = start;
            const int nearest = nearestTo(face, flat, hole.first, hole.count, from, distance2);
            bool within = distance2 == 0;
            for (std::size_t k = 0; k < hole.count && !within; ++k)
                within = face.insideOutline(flat[hole.first + k]);
            if (!within) {
                target = -1;
            } else if (target < 0) {
                target = nearest;
                start = from;
            }
        }
        const Vec2 m = flat[hole.first + start];
        if (target < 0) {
            if (statuses) (*statuses)[hole.index] = U2JoinStatus::Crossing;
            continue;
        }
        // The hole runs against the outline: clockwise here.
        const bool backwards = signOfArea(flat, hole.first, hole.count) > 0;
        std::vector<int> ring;
        ring.reserve(hole.count + 2);
        const int copyOfTarget = face.addNode(nodes[target].at, nodes[target].point, true); // starts the seam
        ring.push_back(copyOfTarget);
        for (std::size_t k = 0; k < hole.count; ++k) {
            const std::size_t at =
                backwards ? (start + hole.count - k) % hole.count : (start + k) % hole.count;
            ring.push_back(face.addNode(flat[hole.first + at], static_cast<int>(hole.first + at), false));
        }
        const int copyOfLowest = face.addNode(m, static_cast<int>(hole.first + start), true);
        ring.push_back(copyOfLowest);
        // previous -> copy of the target (seam) -> hole ... -> copy of its leftmost point (seam) -> target
        const int before = nodes[target].prev;
        nodes[before].next = ring.front();
        nodes[ring.front()].prev = before;
        for (std::size_t k = 0; k + 1 < ring.size(); ++k) {
            nodes[ring[k]].next = ring[k + 1];
            nodes[ring[k + 1]].prev = ring[k];
        }
        nodes[ring.back()].next = target;
        nodes[target].prev = ring.back();
        for (int k : ring)
            face.index(k);
        if (statuses) (*statuses)[hole.index] = U2JoinStatus::Joined;
    }

    joined.flags = outer.flags;
    joined.normal = outer.normal;
    joined.shape = D3_SHAPE_CONCAVE;
    joined.pointFlags = D3_POINT_SEAM;
    for (const D3Point& p : outer.points)
        joined.pointFlags |= p.flags;
    joined.points.reserve(nodes.size());
    int k = 0;
    do {
        D3Point p = source[static_cast<std::size_t>(nodes[k].point)];
        if (nodes[k].seam)
            p.flags |= D3_POINT_SEAM;
        else
            p.flags &= ~D3_POINT_SEAM;
        joined.points.push_back(p);
        k = nodes[k].next;
    } while (k != 0 && joined.points.size() <= nodes.size());
    return joined;
}
