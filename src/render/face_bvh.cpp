// The face hierarchy of large groups: made by splitting at the median of the longest side, kept per
// group until the group's content changes (checked by its fingerprint once per model revision).
#include "face_bvh.h"

#include "fingerprint.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <unordered_map>

namespace g3detail {

namespace {

constexpr int kLeafFaces = 4;

struct Built {
    std::uint64_t serial = 0;
    std::uint64_t revision = 0;
    std::uint64_t content = 0;
    std::unique_ptr<FaceBvh> bvh;
};

std::unordered_map<const D3Group*, Built>& builtBvhs() {
    static std::unordered_map<const D3Group*, Built> built;
    return built;
}

struct FaceBox {
    std::array<double, 3> lo, hi, centre;
};

FaceBox boxOf(const D3Face& face) {
    FaceBox b;
    const double inf = std::numeric_limits<double>::infinity();
    b.lo = {inf, inf, inf};
    b.hi = {-inf, -inf, -inf};
    for (const D3Point& p : face.points) {
        const double v[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) {
            b.lo[k] = std::min(b.lo[k], v[k]);
            b.hi[k] = std::max(b.hi[k], v[k]);
        }
    }
    // Widened for the rounding of a ray brought into the group's frame: a box may only be too big.
    for (int k = 0; k < 3; ++k) {
        const double pad = 1e-7 * (1 + std::fabs(b.lo[k]) + std::fabs(b.hi[k]) + (b.hi[k] - b.lo[k]));
        b.lo[k] -= pad;
        b.hi[k] += pad;
        b.centre[k] = 0.5 * (b.lo[k] + b.hi[k]);
    }
    return b;
}

int buildNode(FaceBvh& bvh, const std::vector<FaceBox>& boxes, int first, int count) {
    const int at = static_cast<int>(bvh.nodes.size());
    bvh.nodes.emplace_back();
    FaceBvh::Node node;
    const double inf = std::numeric_limits<double>::infinity();
    node.lo = {inf, inf, inf};
    node.hi = {-inf, -inf, -inf};
    for (int i = first; i < first + count; ++i) {
        const FaceBox& b = boxes[static_cast<std::size_t>(bvh.order[static_cast<std::size_t>(i)])];
        for (int k = 0; k < 3; ++k) {
            node.lo[k] = std::min(node.lo[k], b.lo[k]);
            node.hi[k] = std::max(node.hi[k], b.hi[k]);
        }
    }
    if (count <= kLeafFaces) {
        node.first = first;
        node.count = count;
        bvh.nodes[static_cast<std::size_t>(at)] = node;
        return at;
    }
    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if (node.hi[k] - node.lo[k] > node.hi[axis] - node.lo[axis]) axis = k;
    const int half = count / 2;
    auto begin = bvh.order.begin() + first;
    std::nth_element(begin, begin + half, begin + count, [&](int a, int b) {
        return boxes[static_cast<std::size_t>(a)].centre[axis] < boxes[static_cast<std::size_t>(b)].centre[axis];
    });
    buildNode(bvh, boxes, first, half);
    node.right = buildNode(bvh, boxes, first + half, count - half);
    bvh.nodes[static_cast<std::size_t>(at)] = node;
    return at;
}

std::unique_ptr<FaceBvh> build(const D3Group& group) {
    auto bvh = std::make_unique<FaceBvh>();
    std::vector<FaceBox> boxes;
    for (D3Face* face = group.faces.front(); face; face = face->next()) {
        const int number = static_cast<int>(bvh->faces.size());
        bvh->faces.push_back(face);
        boxes.push_back(boxOf(*face));
        const FaceBox& b = boxes.back();
        bvh->boxes.push_back({b.lo[0], b.lo[1], b.lo[2], b.hi[0], b.hi[1], b.hi[2]});
        // Faces of fewer than three points are never hit.
        if (face->points.size() >= 3) bvh->order.push_back(number);
    }
    if (!bvh->order.empty()) {
        bvh->nodes.reserve(2 * bvh->order.size() / kLeafFaces + 2);
        buildNode(*bvh, boxes, 0, static_cast<int>(bvh->order.size()));
    }
    return bvh;
}

bool rayMeets(const double lo[3], const double hi[3], const double o[3], const double inv[3], const bool zero[3]) {
    double t0 = 0, t1 = std::numeric_limits<double>::infinity();
    for (int k = 0; k < 3; ++k) {
        if (zero[k]) {
            if (o[k] < lo[k] || o[k] > hi[k]) return false;
            continue;
        }
        double ta = (lo[k] - o[k]) * inv[k], tb = (hi[k] - o[k]) * inv[k];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

bool& hierarchyOn() {
    static bool on = true;
    return on;
}

} // namespace

bool pickUsesHierarchy() {
    return hierarchyOn();
}

void setPickUsesHierarchy(bool on) {
    hierarchyOn() = on;
}

const FaceBvh* groupFaceBvh(const D3Group& group) {
    if (group.faces.size() < kBvhMinFaces) return nullptr;
    auto& all = builtBvhs();
    const std::uint64_t revision = d3GetModelRevision();
    auto found = all.find(&group);
    if (found != all.end() && found->second.serial == group.serial) {
        Built& b = found->second;
        if (b.revision == revision) return b.bvh.get();
        const std::uint64_t content = groupFingerprint(group);
        if (content == b.content) {
            b.revision = revision;
            return b.bvh.get();
        }
    }
    // Hierarchies of deleted groups are let go once they outnumber the live groups.
    if (found == all.end() && all.size() > static_cast<std::size_t>(d3CountGroups()) + 16) {
        all.clear();
        found = all.end();
    }
    Built made{group.serial, revision, groupFingerprint(group), build(group)};
    if (found != all.end())
        found->second = std::move(made);
    else
        found = all.emplace(&group, std::move(made)).first;
    return found->second.bvh.get();
}

void bvhCandidates(const FaceBvh& bvh, const D3Vector& origin, const D3Vector& dir, std::vector<int>& out) {
    out.clear();
    if (bvh.nodes.empty()) return;
    const double o[3] = {origin.x, origin.y, origin.z};
    const double d[3] = {dir.x, dir.y, dir.z};
    double inv[3];
    bool zero[3];
    for (int k = 0; k < 3; ++k) {
        zero[k] = d[k] == 0;
        inv[k] = zero[k] ? 0 : 1 / d[k];
    }
    int stack[128];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const int at = stack[--top];
        const FaceBvh::Node& n = bvh.nodes[static_cast<std::size_t>(at)];
        if (!rayMeets(n.lo.data(), n.hi.data(), o, inv, zero)) continue;
        if (n.count > 0) {
            for (int i = n.first; i < n.first + n.count; ++i) {
                const int number = bvh.order[static_cast<std::size_t>(i)];
                const auto& box = bvh.boxes[static_cast<std::size_t>(number)];
                if (rayMeets(box.data(), box.data() + 3, o, inv, zero)) out.push_back(number);
            }
            continue;
        }
        stack[top++] = n.right;
        stack[top++] = at + 1;
    }
    std::sort(out.begin(), out.end());
}

} // namespace g3detail
