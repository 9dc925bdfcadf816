// Picking by a ray in world coordinates. The ray parameter is the same for every group, so hits of
// different groups, roots and scaled links compare by it directly.
#include "render/pick.h"

#include "render/view.h"

#include "face_bvh.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace {

bool allZero(const G3GlMatrix& m) {
    return std::all_of(m.begin(), m.end(), [](double v) { return v == 0; });
}

// (x, y, z, 1) through a row-vector matrix with the perspective division; false at w = 0.
bool projectPoint(const D3Matrix& m, double x, double y, double z, D3Vector& out) {
    const double in[4] = {x, y, z, 1};
    double r[4] = {0, 0, 0, 0};
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 4; ++k)
            r[c] += in[k] * m[static_cast<std::size_t>(4 * k + c)];
    if (r[3] == 0 || !std::isfinite(r[3])) return false;
    out = {r[0] / r[3], r[1] / r[3], r[2] / r[3]};
    return std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z);
}

struct Ray {
    D3Vector origin;
    D3Vector dir;
};

// The world box of a group's own box under its world matrix, against the ray (slabs, t >= 0). The box
// is widened a little so that flat groups seen edge-on and hits on its sides are not lost.
bool rayMeetsBox(const Ray& ray, const D3Box& box, const D3Matrix& world) {
    if (!box.valid) return false;
    double lo[3] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                    std::numeric_limits<double>::max()};
    double hi[3] = {-lo[0], -lo[1], -lo[2]};
    for (int i = 0; i < 8; ++i) {
        const D3Vector p = d3TransformPoint(
            {(i & 1) ? box.xmax : box.xmin, (i & 2) ? box.ymax : box.ymin, (i & 4) ? box.zmax : box.zmin},
            world);
        const double v[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], v[k]);
            hi[k] = std::max(hi[k], v[k]);
        }
    }
    const double o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
    const double d[3] = {ray.dir.x, ray.dir.y, ray.dir.z};
    double t0 = 0, t1 = std::numeric_limits<double>::infinity();
    for (int k = 0; k < 3; ++k) {
        const double pad = 1e-9 * (1 + std::fabs(lo[k]) + std::fabs(hi[k]) + (hi[k] - lo[k]));
        const double a = lo[k] - pad, b = hi[k] + pad;
        if (d[k] == 0) {
            if (o[k] < a || o[k] > b) return false;
            continue;
        }
        double ta = (a - o[k]) / d[k], tb = (b - o[k]) / d[k];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

// Even-odd test of (u, v) against the outline; an edge walked twice (the cut edges of a face with
// holes) crosses twice and so cancels itself.
bool insideOutline(const std::vector<std::array<double, 2>>& outline, double u, double v) {
    bool inside = false;
    const std::size_t n = outline.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const auto& a = outline[i];
        const auto& b = outline[j];
        if ((a[1] > v) != (b[1] > v)) {
            const double cross = a[0] + (v - a[1]) / (b[1] - a[1]) * (b[0] - a[0]);
            if (u < cross) inside = !inside;
        }
    }
    return inside;
}

// The ray parameter of the face's hit, or a negative value when the ray misses it.
double hitFace(const Ray& ray, const D3Face& face, const D3Matrix& world, std::vector<D3Vector>& corners,
               std::vector<std::array<double, 2>>& outline) {
    const std::size_t n = face.points.size();
    if (n < 3) return -1;
    corners.clear();
    for (const D3Point& p : face.points)
        corners.push_back(d3TransformPoint({p.x, p.y, p.z}, world));
    // Newell's normal: the area vector of the whole outline, right for concave faces as well.
    D3Vector normal{0, 0, 0};
    for (std::size_t i = 0; i < n; ++i) {
        const D3Vector& a = corners[i];
        const D3Vector& b = corners[(i + 1) % n];
        normal.x += (a.y - b.y) * (a.z + b.z);
        normal.y += (a.z - b.z) * (a.x + b.x);
        normal.z += (a.x - b.x) * (a.y + b.y);
    }
    if (!d3Normalize(normal)) return -1;
    const double dn = d3Dot(ray.dir, normal);
    const double dirLength = d3Length(ray.dir);
    if (std::fabs(dn) <= 1e-12 * dirLength) return -1; // the ray runs along the face
    const double t = d3Dot(d3Sub(corners[0], ray.origin), normal) / dn;
    if (!(t >= 0) || !std::isfinite(t)) return -1;
    const D3Vector hit = d3Add(ray.origin, d3Scale(ray.dir, t));
    // Test in the coordinate plane that drops the normal's largest component.
    const double ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
    const int drop = (ax >= ay && ax >= az) ? 0 : (ay >= az ? 1 : 2);
    auto flat = [drop](const D3Vector& p) -> std::array<double, 2> {
        if (drop == 0) return {p.y, p.z};
        if (drop == 1) return {p.z, p.x};
        return {p.x, p.y};
    };
    outline.clear();
    for (const D3Vector& c : corners)
        outline.push_back(flat(c));
    const auto h = flat(hit);
    return insideOutline(outline, h[0], h[1]) ? t : -1;
}

// The ray in the frame of a group drawn with `world` (its affine part, as the faces are placed).
bool localRay(const Ray& ray, const D3Matrix& world, Ray& local) {
    D3Matrix affine = world;
    affine[3] = affine[7] = affine[11] = 0;
    affine[15] = 1;
    D3Matrix inverse{};
    if (!d3MatrixInverse(affine, inverse)) return false;
    local.origin = d3TransformPoint(ray.origin, inverse);
    local.dir = d3TransformVector(ray.dir, inverse);
    for (double v : {local.origin.x, local.origin.y, local.origin.z, local.dir.x, local.dir.y, local.dir.z})
        if (!std::isfinite(v)) return false;
    return true;
}

bool nearer(const G3PickHit& a, const G3PickHit& b) {
    return a.t < b.t;
}

// Keeps the nearest G3_MAX_PICK_HITS, equal parameters in their order of arrival.
void trimHits(std::vector<G3PickHit>& hits) {
    std::stable_sort(hits.begin(), hits.end(), nearer);
    if (hits.size() > static_cast<std::size_t>(G3_MAX_PICK_HITS)) hits.resize(G3_MAX_PICK_HITS);
}

bool samePath(const D3Path& a, const D3Path& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].link != b[i].link || a[i].group != b[i].group) return false;
    return true;
}

} // namespace

int g3WindowToDevice(double v, double size, double& out) {
    if (!(size > 0) || !(v >= 0) || v > size) return 0;
    out = 2 * v / size - 1;
    return 1;
}

bool g3DeviceRay(double x, double y, D3Vector& nearPoint, D3Vector& farPoint) {
    const G3Drawarea* a = g3CurrentDrawareaRecord();
    if (!a) return false;
    // OpenGL's column-major arrays read as row-major are the row-vector matrices of the same maps.
    const G3GlMatrix projection = allZero(a->projection) ? g3ProjectionMatrix(*a) : a->projection;
    const G3GlMatrix modelview = allZero(a->modelview) ? g3ModelviewMatrix(*a) : a->modelview;
    const D3Matrix toDevice = d3MatrixMultiply(modelview, projection);
    D3Matrix toWorld{};
    if (!d3MatrixInverse(toDevice, toWorld)) return false;
    return projectPoint(toWorld, x, y, -1, nearPoint) && projectPoint(toWorld, x, y, -0.9, farPoint);
}

std::vector<G3PickHit> g3CastRay(D3Group* root, const D3Vector& nearPoint, const D3Vector& farPoint) {
    std::vector<G3PickHit> hits;
    if (!root) return hits;
    const Ray ray{nearPoint, d3Sub(farPoint, nearPoint)};
    if (!(d3Dot(ray.dir, ray.dir) > 0)) return hits;
    std::vector<D3Vector> corners;
    std::vector<std::array<double, 2>> outline;
    std::vector<int> candidates;
    d3TraverseGroup(root, [&](D3Group* group, const D3Matrix& world) {
        if (!rayMeetsBox(ray, group->box, world)) return 1;
        auto test = [&](D3Face& face) {
            const double t = hitFace(ray, face, world, corners, outline);
            if (t < 0) return;
            hits.push_back({t, group, &face, d3GetPath()});
            // Bounded without losing a nearer hit that the walk finds later.
            if (hits.size() >= 2 * static_cast<std::size_t>(G3_MAX_PICK_HITS)) trimHits(hits);
        };
        // A large group: only the faces whose boxes the ray meets, in the group's order, take the
        // same exact test, so the hits and their order are those of the walk over every face.
        const g3detail::FaceBvh* bvh = g3detail::pickUsesHierarchy() ? g3detail::groupFaceBvh(*group) : nullptr;
        Ray local;
        if (bvh && localRay(ray, world, local)) {
            g3detail::bvhCandidates(*bvh, local.origin, local.dir, candidates);
            for (int number : candidates)
                test(*bvh->faces[static_cast<std::size_t>(number)]);
            return 1;
        }
        for (D3Face& face : group->faces)
            test(face);
        return 1;
    });
    trimHits(hits);
    return hits;
}

int g3Pick(double x, double y, int mode) {
    G3Drawarea* a = g3CurrentDrawareaRecord();
    if (!a || mode < G3_SELECT_GROUP || mode > G3_SELECT_COLOR) return 0;
    a->candidates.clear();
    D3Vector nearPoint, farPoint;
    if (!g3DeviceRay(x, y, nearPoint, farPoint)) return 0;
    std::vector<G3PickHit> hits;
    for (D3Group* root : g3GetGroups()) {
        std::vector<G3PickHit> own = g3CastRay(root, nearPoint, farPoint);
        std::move(own.begin(), own.end(), std::back_inserter(hits));
    }
    // Nearest first over all roots; equal parameters keep the roots' order.
    std::stable_sort(hits.begin(), hits.end(), nearer);
    for (G3PickHit& hit : hits) {
        if (a->candidates.size() >= static_cast<std::size_t>(G3_MAX_SELECTION)) break;
        if (mode == G3_SELECT_GROUP &&
            std::any_of(a->candidates.begin(), a->candidates.end(),
                        [&](const G3SelectionEntry& e) { return samePath(e.path, hit.path); }))
            continue;
        G3SelectionEntry entry;
        entry.level = static_cast<int>(hit.path.size()) - 1;
        entry.path = std::move(hit.path);
        entry.face = hit.face;
        entry.mode = mode;
        entry.serials = d3PathSerials(entry.path);
        a->candidates.push_back(std::move(entry));
    }
    return static_cast<int>(a->candidates.size());
}
