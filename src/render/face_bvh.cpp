// The face hierarchy of large groups: the faces in Morton order of their centres, halved level by
// level, with boxes gathered from the leaves up, so that making it costs one sort. Kept per group
// until the group's content changes (checked by its fingerprint once per model revision).
#include "face_bvh.h"

#include "fingerprint.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <limits>
#include <memory>
#include <unordered_map>

namespace g3detail {

namespace {

// Largest run of faces a leaf holds; halving stops once a run is this small, and the node reserve
// in build() is sized from it.
constexpr int kLeafFaces = 4;

// One entry per group address: serial tells a different group at a reused address, revision is the
// model revision at which the hierarchy was last confirmed, and content is the fingerprint it was
// made from.
struct Built {
    std::uint64_t serial = 0;
    std::uint64_t revision = 0;
    std::uint64_t content = 0;
    std::unique_ptr<FaceBvh> bvh;
};

// Entries stay after their groups are deleted, until groupFaceBvh clears the map or
// forgetFaceHierarchies runs.
std::unordered_map<const D3Group*, Built>& builtBvhs() {
    static std::unordered_map<const D3Group*, Built> built;
    return built;
}

} // namespace

// After this, the next groupFaceBvh call for any group builds a fresh hierarchy, and picking uses
// hierarchies again.
void forgetFaceHierarchies() {
    builtBvhs().clear();
    setPickUsesHierarchy(true);
}

std::size_t faceHierarchyCount() { return builtBvhs().size(); }

namespace {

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
        // The pad grows with the coordinates' size and the box's extent: a box from 0 to 1000 on
        // an axis gets 1e-7 * (1 + 0 + 1000 + 1000), about 2e-4, on each side.
        const double pad = 1e-7 * (1 + std::fabs(b.lo[k]) + std::fabs(b.hi[k]) + (b.hi[k] - b.lo[k]));
        b.lo[k] -= pad;
        b.hi[k] += pad;
        b.centre[k] = 0.5 * (b.lo[k] + b.hi[k]);
    }
    return b;
}

// Spreads the low 10 bits of v to every third bit.
std::uint64_t spread(std::uint64_t v) {
    // Example: 5 (bits 0 and 2) becomes 65 (bits 0 and 6). Three cells shifted by 0, 1 and 2 and
    // or-ed together give a 30-bit Morton code.
    v &= 0x3ff;
    v = (v | (v << 16)) & 0x30000ff;
    v = (v | (v << 8)) & 0x300f00f;
    v = (v | (v << 4)) & 0x30c30c3;
    v = (v | (v << 2)) & 0x9249249;
    return v;
}

// A node over order[first, first + count): halves of the faces in Morton order, so neighbours in
// space share subtrees; bounds are gathered from the leaves up.
int buildNode(FaceBvh& bvh, int first, int count) {
    // The slot is taken before the children are built, so a parent precedes its subtree and its
    // left child is always at + 1, which bvhCandidates relies on; only the right child's index is
    // stored.
    const int at = static_cast<int>(bvh.nodes.size());
    bvh.nodes.emplace_back();
    FaceBvh::Node node;
    if (count <= kLeafFaces) {
        const double inf = std::numeric_limits<double>::infinity();
        node.lo = {inf, inf, inf};
        node.hi = {-inf, -inf, -inf};
        for (int i = first; i < first + count; ++i) {
            const auto& b = bvh.boxes[static_cast<std::size_t>(bvh.order[static_cast<std::size_t>(i)])];
            for (int k = 0; k < 3; ++k) {
                node.lo[k] = std::min(node.lo[k], b[k]);
                node.hi[k] = std::max(node.hi[k], b[k + 3]);
            }
        }
        node.first = first;
        node.count = count;
        // Stored by index, since the children's emplace_back calls may have moved the node array.
        bvh.nodes[static_cast<std::size_t>(at)] = node;
        return at;
    }
    // Example: 10 faces split 5 and 5, and each 5 splits 2 and 3 into leaves.
    const int half = count / 2;
    const int left = buildNode(bvh, first, half);
    node.right = buildNode(bvh, first + half, count - half);
    // These references are taken only after both recursive calls, when the node array no longer
    // grows.
    const FaceBvh::Node& l = bvh.nodes[static_cast<std::size_t>(left)];
    const FaceBvh::Node& r = bvh.nodes[static_cast<std::size_t>(node.right)];
    for (int k = 0; k < 3; ++k) {
        node.lo[k] = std::min(l.lo[k], r.lo[k]);
        node.hi[k] = std::max(l.hi[k], r.hi[k]);
    }
    bvh.nodes[static_cast<std::size_t>(at)] = node;
    return at;
}

// Made into `bvh`, whose storage is reused: a large group's arrays are not given back and asked for
// again (fresh pages cost more than the making itself).
std::unique_ptr<FaceBvh> build(const D3Group& group, std::unique_ptr<FaceBvh> bvh) {
    if (!bvh) bvh = std::make_unique<FaceBvh>();
    bvh->nodes.clear();
    bvh->order.clear();
    bvh->faces.clear();
    bvh->boxes.clear();
    // Every face gets a number and a box, but faces of fewer than three points get no key. They
    // therefore never enter order, and never become candidates.
    const std::size_t total = static_cast<std::size_t>(group.faces.size());
    bvh->faces.reserve(total);
    bvh->boxes.reserve(total);
    const double inf = std::numeric_limits<double>::infinity();
    std::array<double, 3> lo{inf, inf, inf}, hi{-inf, -inf, -inf};
    for (D3Face* face = group.faces.front(); face; face = face->next()) {
        bvh->faces.push_back(face);
        const FaceBox b = boxOf(*face);
        bvh->boxes.push_back({b.lo[0], b.lo[1], b.lo[2], b.hi[0], b.hi[1], b.hi[2]});
        // Faces of fewer than three points are never hit.
        if (face->points.size() < 3) continue;
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], b.centre[k]);
            hi[k] = std::max(hi[k], b.centre[k]);
        }
    }
    // Kept across calls so that its capacity is reused.
    static std::vector<std::uint64_t> keys;
    keys.clear();
    keys.reserve(total);
    for (std::size_t number = 0; number < bvh->faces.size(); ++number) {
        if (bvh->faces[number]->points.size() < 3) continue;
        const auto& b = bvh->boxes[number];
        std::uint64_t code = 0;
        for (int k = 0; k < 3; ++k) {
            const double centre = 0.5 * (b[k] + b[k + 3]);
            const double extent = hi[k] - lo[k];
            // Each centre is scaled into [0, 1] across the centres' range and then into a cell
            // from 0 to 1023. For example, 0.5 gives cell 511. An axis on which all centres agree
            // gives 0.
            double unit = extent > 0 ? (centre - lo[k]) / extent : 0;
            if (!(unit >= 0)) unit = 0; // NaN too
            const auto cell = static_cast<std::uint64_t>(std::min(unit, 1.0) * 1023);
            code |= spread(cell) << k;
        }
        // The Morton code sits above the face number, so the sort orders faces by code and breaks
        // ties by number.
        keys.push_back((code << 32) | number);
    }
    std::sort(keys.begin(), keys.end());
    bvh->order.reserve(keys.size());
    for (std::uint64_t key : keys)
        bvh->order.push_back(static_cast<int>(key & 0xffffffffu));
    if (!bvh->order.empty()) {
        bvh->nodes.reserve(2 * bvh->order.size() / kLeafFaces + 2);
        buildNode(*bvh, 0, static_cast<int>(bvh->order.size()));
    }
    return bvh;
}

// Slab test; t0 starting at 0 counts only what lies ahead of the origin. On an axis the ray does
// not move along, the origin itself must lie within the box's range.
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

// Groups below kBvhMinFaces get no hierarchy. A matching serial and revision returns the kept one
// at once. A new revision with an unchanged fingerprint only records the revision. Anything else
// rebuilds.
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
    // Same address but a different group or changed content: rebuilt in place, reusing the old
    // arrays.
    if (found != all.end()) {
        Built& b = found->second;
        b.serial = group.serial;
        b.revision = revision;
        b.content = groupFingerprint(group);
        b.bvh = build(group, std::move(b.bvh));
        return b.bvh.get();
    }
    Built made{group.serial, revision, groupFingerprint(group), build(group, nullptr)};
    return all.insert_or_assign(&group, std::move(made)).first->second.bvh.get();
}

// Collects the numbers of the faces whose padded boxes the ray meets. These are candidates to
// test, not hits.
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
        // The right child is pushed first, so the left subtree (at + 1) is visited first.
        stack[top++] = n.right;
        stack[top++] = at + 1;
    }
    // Sorted, so callers see the candidates in the group's face order whatever the traversal order
    // was.
    std::sort(out.begin(), out.end());
}

} // namespace g3detail
