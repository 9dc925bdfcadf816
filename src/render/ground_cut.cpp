// Cutting a footprint out of the ground faces: each face's outline is clipped in plan by the
// footprint, keeping what lies outside; the pieces lie in the old face's plane.
#include "road_body.h"

#include "render/drawarea.h"
#include "render/scene_draw.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <set>

namespace g3detail {

namespace {

struct Box2 {
    double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
    void add(double x, double y) {
        xmin = std::min(xmin, x), xmax = std::max(xmax, x);
        ymin = std::min(ymin, y), ymax = std::max(ymax, y);
    }
    bool overlaps(const Box2& o) const {
        return xmin <= o.xmax && o.xmin <= xmax && ymin <= o.ymax && o.ymin <= ymax;
    }
};

// The old face in world coordinates, with what its pieces take from it.
struct FaceFrame {
    std::vector<U3Point> world;
    D3Vector normal{0, 0, 0}; // world, not unit
    D3Vector origin{0, 0, 0};
    std::array<int, 3> corners{0, 0, 0}; // the largest plan triangle, for the texture mapping
    double area2 = 0;                    // twice its signed plan area
};

FaceFrame frameOf(const D3Face& face, const D3Matrix& toWorld) {
    FaceFrame f;
    for (const D3Point& p : face.points) {
        const D3Vector w = d3TransformPoint({p.x, p.y, p.z}, toWorld);
        f.world.push_back({w.x, w.y, w.z});
    }
    const std::size_t n = f.world.size();
    for (std::size_t i = 0; i < n; ++i) {
        const U3Point& a = f.world[i];
        const U3Point& b = f.world[(i + 1) % n];
        f.normal.x += (a.y - b.y) * (a.z + b.z);
        f.normal.y += (a.z - b.z) * (a.x + b.x);
        f.normal.z += (a.x - b.x) * (a.y + b.y);
    }
    if (n) f.origin = {f.world[0].x, f.world[0].y, f.world[0].z};
    // A few candidates are enough to find a well-shaped triangle.
    const std::size_t step = std::max<std::size_t>(1, n / 16);
    for (std::size_t i = 0; i < n; i += step)
        for (std::size_t j = i + step; j < n; j += step)
            for (std::size_t k = j + step; k < n; k += step) {
                const U3Point &a = f.world[i], &b = f.world[j], &c = f.world[k];
                const double area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
                if (std::fabs(area) > std::fabs(f.area2)) {
                    f.area2 = area;
                    f.corners = {static_cast<int>(i), static_cast<int>(j), static_cast<int>(k)};
                }
            }
    return f;
}

// z of the old face's plane at (x, y); the ground height, then the clipped z, for a vertical face.
double planeZ(const FaceFrame& f, double x, double y, double fallback, const G3GroundPixel& ground) {
    const double len = std::sqrt(d3Dot(f.normal, f.normal));
    if (len > 0 && std::fabs(f.normal.z) > 1e-9 * len)
        return f.origin.z - (f.normal.x * (x - f.origin.x) + f.normal.y * (y - f.origin.y)) / f.normal.z;
    return g3GetGroundHeight(ground, x, y).value_or(fallback);
}

// Texture coordinates, normal and colour of the old face at (x, y), linear over its largest triangle.
void interpolate(const D3Face& face, const FaceFrame& f, double x, double y, D3Point& out) {
    if (f.area2 == 0) {
        if (!face.points.empty()) {
            const D3Point& first = face.points[0];
            out.setTexture(first.u(), first.v());
        }
        return;
    }
    const U3Point &a = f.world[static_cast<std::size_t>(f.corners[0])],
                  &b = f.world[static_cast<std::size_t>(f.corners[1])],
                  &c = f.world[static_cast<std::size_t>(f.corners[2])];
    const double wb = ((x - a.x) * (c.y - a.y) - (c.x - a.x) * (y - a.y)) / f.area2;
    const double wc = ((b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y)) / f.area2;
    const double wa = 1 - wb - wc;
    const D3Point &pa = face.points[static_cast<std::size_t>(f.corners[0])],
                  &pb = face.points[static_cast<std::size_t>(f.corners[1])],
                  &pc = face.points[static_cast<std::size_t>(f.corners[2])];
    const D3PointAttributes aa = pa.attributes(), ab = pb.attributes(), ac = pc.attributes();
    auto mix = [&](float D3PointAttributes::*m) {
        return static_cast<float>(wa * aa.*m + wb * ab.*m + wc * ac.*m);
    };
    D3PointAttributes mixed;
    for (float D3PointAttributes::*m : {&D3PointAttributes::nx, &D3PointAttributes::ny, &D3PointAttributes::nz,
                                        &D3PointAttributes::u, &D3PointAttributes::v, &D3PointAttributes::r,
                                        &D3PointAttributes::g, &D3PointAttributes::b, &D3PointAttributes::a})
        mixed.*m = mix(m);
    out.setAttributes(mixed);
}

// Counts of marked pixels over rectangles of the footprint mask, each in constant time.
class MaskCounts {
public:
    MaskCounts(const std::vector<unsigned char>& mask, const G3GroundPixel& g)
        : g_(g), w_(g.width), h_(g.height) {
        sums_.assign(static_cast<std::size_t>(w_ + 1) * (h_ + 1), 0);
        if (mask.size() < static_cast<std::size_t>(w_) * h_) return;
        for (int j = 0; j < h_; ++j)
            for (int i = 0; i < w_; ++i)
                at(i + 1, j + 1) =
                    at(i, j + 1) + at(i + 1, j) - at(i, j) + mask[static_cast<std::size_t>(j) * w_ + i];
    }
    // Whether a marked pixel lies within one pixel of the plan box.
    bool touches(const Box2& b) const {
        int a, c, e, f;
        if (!range(b, a, c, e, f)) return false;
        return count(a, c, e, f) > 0;
    }
    // Whether every pixel within one pixel of the plan box is marked, the box and that margin lying
    // inside the image: the outline, which runs along the border of the marked pixels, passes nowhere
    // near the box then, and the box lies inside it.
    bool allMarked(const Box2& b) const {
        int a, c, e, f;
        if (!range(b, a, c, e, f, true)) return false;
        return count(a, c, e, f) == static_cast<long long>(c - a) * (f - e);
    }

private:
    // The pixel columns a..c-1 and rows e..f-1 within one pixel of the box, clamped to the image (or,
    // with `whole`, false when they reach beyond it).
    bool range(const Box2& b, int& a, int& c, int& e, int& f, bool whole = false) const {
        const double dx = (g_.right - g_.left) / w_, dy = (g_.top - g_.bottom) / h_;
        const double i0 = std::floor((b.xmin - g_.left) / dx) - 1,
                     i1 = std::floor((b.xmax - g_.left) / dx) + 1;
        const double j0 = std::floor((b.ymin - g_.bottom) / dy) - 1,
                     j1 = std::floor((b.ymax - g_.bottom) / dy) + 1;
        if (!(i1 >= 0 && j1 >= 0 && i0 < w_ && j0 < h_)) return false;
        if (whole && !(i0 >= 0 && j0 >= 0 && i1 <= w_ - 1.0 && j1 <= h_ - 1.0)) return false;
        a = static_cast<int>(std::max(i0, 0.0)), c = static_cast<int>(std::min(i1, w_ - 1.0)) + 1;
        e = static_cast<int>(std::max(j0, 0.0)), f = static_cast<int>(std::min(j1, h_ - 1.0)) + 1;
        return true;
    }
    long long count(int a, int c, int e, int f) const { return at(c, f) - at(a, f) - at(c, e) + at(a, e); }

    long long& at(int i, int j) { return sums_[static_cast<std::size_t>(j) * (w_ + 1) + i]; }
    long long at(int i, int j) const { return sums_[static_cast<std::size_t>(j) * (w_ + 1) + i]; }
    const G3GroundPixel& g_;
    int w_, h_;
    std::vector<long long> sums_;
};

struct Cutter {
    const MaskCounts* counts = nullptr;
    const U3Cutter* cutter = nullptr; // the outline, prepared once for all the faces
    std::size_t outlineSize = 0;
    Box2 box;
    const G3GroundPixel* ground = nullptr;
    int calls = 0;
    int changed = 0;
    std::set<const D3Group*> done; // a group shared by several links is cut once
    G3RoadPhases* phases = nullptr;
};

double seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool isIdentity(const D3Matrix& m) {
    return m == d3MatrixIdentity();
}

// The plan box of the face's points in world coordinates.
Box2 planBox(const D3Face& face, const D3Matrix& toWorld, bool identity) {
    Box2 box;
    for (const D3Point& p : face.points) {
        if (identity) {
            box.add(p.x, p.y);
        } else {
            const D3Vector w = d3TransformPoint({p.x, p.y, p.z}, toWorld);
            box.add(w.x, w.y);
        }
    }
    return box;
}

// The plan box of a group's own faces in world coordinates (the corners of its box carried over).
Box2 planBox(const D3Box& b, const D3Matrix& toWorld) {
    Box2 box;
    for (double x : {b.xmin, b.xmax})
        for (double y : {b.ymin, b.ymax})
            for (double z : {b.zmin, b.zmax}) {
                const D3Vector w = d3TransformPoint({x, y, z}, toWorld);
                box.add(w.x, w.y);
            }
    return box;
}

// The face's pieces outside the outline as new faces. False when the face stays as it is; true when
// it goes, replaced by `pieces` (none when it lay wholly inside).
bool clipFaceByFace(const D3Face& face, const D3Matrix& toWorld, const D3Matrix& toLocal, bool inside,
                    Cutter& c, std::vector<D3FaceRecord>& pieces) {
    ++c.calls;
    const bool debug = g3GroundDebug();
    if (debug) std::printf("--- l_ClipFaceByFace() Call --> %d\n", c.calls);
    if (inside) return true;
    const FaceFrame f = frameOf(face, toWorld);
    U3ClipResult result;
    u3ClipByPolygon(f.world, *c.cutter, U3_CUT_OUTSIDE, result);
    if (result.status != U3ClipStatus::Produced) return false;
    if (debug && result.pieceCount() > 1) std::printf("    pieces = %d\n", result.pieceCount());
    const int n = face.count(), m = static_cast<int>(c.outlineSize);
    std::size_t offset = 0;
    for (int size : result.sizes) {
        const std::span<const U3Point> piece(result.points.data() + offset, static_cast<std::size_t>(size));
        offset += static_cast<std::size_t>(size);
        if (size <= 2) continue;
        D3FaceRecord record;
        d3InitFace(record);
        record.flags = face.flags;
        record.pointFlags = face.pointFlags & ~D3_POINT_SEAM;
        record.material = face.material;
        record.texture = face.texture;
        record.normal = face.normal;
        record.color = face.color;
        record.shape = D3_SHAPE_CONCAVE;
        record.points.resize(piece.size());
        d3InitVertex(record.points.data(), size);
        // The outline with a hole comes as the face's corners, its first corner again, the hole's
        // corners and the hole's first corner again: the two joining edges are seams.
        const bool holed = result.pieceCount() == 1 && size == n + m + 2;
        std::vector<D3Vector> world(piece.size());
        for (std::size_t i = 0; i < piece.size(); ++i) {
            const double z = planeZ(f, piece[i].x, piece[i].y, piece[i].z, *c.ground);
            world[i] = {piece[i].x, piece[i].y, z};
            D3Point& p = record.points[i];
            const D3Vector local = d3TransformPoint(world[i], toLocal);
            p.x = local.x, p.y = local.y, p.z = local.z;
            p.flags = face.pointFlags & ~D3_POINT_SEAM;
            interpolate(face, f, piece[i].x, piece[i].y, p);
        }
        if (holed) {
            record.points[static_cast<std::size_t>(n)].flags |= D3_POINT_SEAM;
            record.points[static_cast<std::size_t>(n + m + 1)].flags |= D3_POINT_SEAM;
            record.pointFlags |= D3_POINT_SEAM;
        }
        double nz = 0;
        for (std::size_t i = 0; i < world.size(); ++i) {
            const D3Vector& a = world[i];
            const D3Vector& b = world[(i + 1) % world.size()];
            nz += (a.x - b.x) * (a.y + b.y);
        }
        if (nz < 0 && f.normal.z > 0) {
            // Turned the other way round: reversed, its seams moved with their edges.
            if (debug) std::printf("Reversed face(vnum=%d).\n", size);
            const auto& old = record.points;
            std::vector<D3Point> turned(old.rbegin(), old.rend());
            const std::size_t N = old.size();
            for (std::size_t k = 0; k < N; ++k) {
                const std::size_t from = k + 1 < N ? N - 2 - k : N - 1;
                turned[k].flags = (turned[k].flags & ~D3_POINT_SEAM) | (old[from].flags & D3_POINT_SEAM);
            }
            record.points = std::move(turned);
        }
        if (debug && piece.front().x == piece.back().x && piece.front().y == piece.back().y)
            std::printf(nz < 0 ? "l_ClipFaceByFace: Same Point Reversed case\n"
                               : "l_ClipFaceByFace: Same Point Regular case\n");
        pieces.push_back(std::move(record));
    }
    return true;
}

// The group's own faces: those whose plan box comes near the footprint are clipped (most of a large
// ground is far from the road and is passed over by the group's box, then by each face's box); the
// faces that change are then replaced in the model together, so that the group's list is walked and
// its box recomputed once, not once per face.
void cutFaces(D3Group* group, const D3Matrix& toWorld, const D3Matrix& toLocal, Cutter& c) {
    double t = seconds();
    auto lap = [&t](double& phase) {
        const double now = seconds();
        phase += now - t;
        t = now;
    };
    if (!group->box.valid || group->faces.empty()) return;
    const Box2 groupBox = planBox(group->box, toWorld);
    if (!groupBox.overlaps(c.box) || !c.counts->touches(groupBox)) {
        lap(c.phases->groundSelect);
        return;
    }
    const bool identity = isIdentity(toWorld);
    struct Near {
        D3Face* face;
        bool inside; // wholly inside the footprint: it goes without clipping
    };
    std::vector<Near> near;
    for (D3Face& f : group->faces) {
        if (f.shape == D3_SHAPE_POLYLINE || f.count() < 3) continue;
        const Box2 box = planBox(f, toWorld, identity);
        if (!box.overlaps(c.box) || !c.counts->touches(box)) continue;
        near.push_back({&f, c.counts->allMarked(box)});
    }
    lap(c.phases->groundSelect);

    std::vector<const D3Face*> gone;
    std::vector<D3FaceRecord> pieces;
    for (const Near& n : near)
        if (clipFaceByFace(*n.face, toWorld, toLocal, n.inside, c, pieces)) gone.push_back(n.face);
    lap(c.phases->groundClip);

    // The pieces go to the head of the list in the order the faces were met, as adding each face's
    // pieces and removing it at once would leave them.
    for (D3FaceRecord& piece : pieces)
        d3AddFace(group, std::move(piece));
    d3RemoveFaces(group, gone);
    c.changed += static_cast<int>(gone.size());
    lap(c.phases->groundModel);
}

void cutGroup(D3Group* group, const D3Matrix& toWorld, bool inGround, Cutter& c, int depth) {
    if (!group || depth > D3_MAX_PATH_PAIRS) return;
    inGround = inGround || g3IsGroundGroup(group);
    if (inGround && c.done.insert(group).second) {
        D3Matrix toLocal = d3MatrixIdentity();
        if (d3MatrixInverse(toWorld, toLocal)) cutFaces(group, toWorld, toLocal, c);
    }
    for (const auto& link : group->children)
        cutGroup(link->child, d3MatrixMultiply(link->matrix, toWorld), inGround, c, depth + 1);
}

} // namespace

int cutGround(const std::vector<U3Point>& outline, const std::vector<unsigned char>& mask,
              const G3GroundPixel& ground, G3RoadPhases& phases) {
    if (outline.size() < 3 || ground.empty()) return 0;
    const double start = seconds();
    const MaskCounts counts(mask, ground);
    const U3Cutter cutter(outline);
    Cutter c;
    c.counts = &counts;
    c.cutter = &cutter;
    c.outlineSize = outline.size();
    c.ground = &ground;
    c.phases = &phases;
    for (const U3Point& p : outline)
        c.box.add(p.x, p.y);
    phases.groundSelect += seconds() - start;
    for (D3Group* root : g3GetGroups())
        cutGroup(root, d3MatrixIdentity(), false, c, 0);
    return c.changed;
}

} // namespace g3detail
