// The road body's depth images, the choice between cut and fill quads, and the body's faces.
#include "road_body.h"

#include "render/ground.h"

#include "state.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace g3detail {

namespace {

bool isCut(StripKind k) {
    return k == StripKind::CutSlope || k == StripKind::CutBerm;
}
bool isFill(StripKind k) {
    return k == StripKind::FillSlope || k == StripKind::FillBerm;
}

void vertex(const D3Vector& p) {
    glVertex3d(p.x, p.y, p.z);
}

// The four corners of quad i: inner i, inner i+1, outer i+1, outer i.
std::array<D3Vector, 4> quad(const RoadStrip& s, std::size_t i) {
    return {s.inner[i], s.inner[i + 1], s.outer[i + 1], s.outer[i]};
}

// The largest |z - ground| over the quad's corners (0 where the ground is not known).
double groundDistance(const std::array<D3Vector, 4>& q, const G3GroundPixel& ground) {
    // Corners off the known ground are ignored, so a quad lying wholly off the ground scores 0.
    double most = 0;
    for (const D3Vector& p : q)
        if (auto g = g3GetGroundHeight(ground, p.x, p.y)) most = std::max(most, std::fabs(p.z - *g));
    return most;
}

// How far along the cross edge inner -> outer the body reaches: a cut lies below the ground, a fill
// above it. 0: not at all; 1: the whole edge.
double reach(const D3Vector& inner, const D3Vector& outer, bool cut, const G3GroundPixel& ground) {
    // Points off the ground count as outside, so an inner point with no ground under it gives 0.
    // Otherwise, with inner inside and outer outside, 30 halvings narrow the crossing to about
    // 1e-9 of the edge. When the edge crosses the ground more than once, one of the crossings is
    // found.
    auto inside = [&](double t) {
        const D3Vector p{inner.x + t * (outer.x - inner.x), inner.y + t * (outer.y - inner.y),
                         inner.z + t * (outer.z - inner.z)};
        const auto g = g3GetGroundHeight(ground, p.x, p.y);
        if (!g) return false;
        return cut ? p.z < *g : p.z > *g;
    };
    if (!inside(0)) return 0;
    if (inside(1)) return 1;
    double lo = 0, hi = 1;
    for (int i = 0; i < 30; ++i) {
        const double mid = (lo + hi) / 2;
        (inside(mid) ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

D3Vector along(const D3Vector& a, const D3Vector& b, double t) {
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
}

// Newell's normal of a polygon.
D3Vector newell(const std::vector<D3Vector>& p) {
    // Each component sums to twice the polygon's area projected on the other two axes. This gives
    // a usable normal for slightly non-planar corners and a zero vector for a polygon without
    // area.
    D3Vector n{0, 0, 0};
    for (std::size_t i = 0; i < p.size(); ++i) {
        const D3Vector& a = p[i];
        const D3Vector& b = p[(i + 1) % p.size()];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

// Cleans the corners, turns the face to point upward and adds it to group. Degenerate input (fewer
// than three distinct corners, or no area) adds nothing.
void addBodyFace(D3Group* group, std::vector<D3Vector> corners, const std::array<float, 4>& color,
                 int material, double width) {
    // Corners that coincide with the one before are one corner.
    std::vector<D3Vector> p;
    for (const D3Vector& c : corners)
        if (p.empty() || std::hypot(c.x - p.back().x, c.y - p.back().y, c.z - p.back().z) > 1e-9)
            p.push_back(c);
    // Trailing corners that repeat the first are removed too, so a quad collapsed at one end still
    // counts as three corners.
    while (p.size() > 1 &&
           std::hypot(p.front().x - p.back().x, p.front().y - p.back().y, p.front().z - p.back().z) <= 1e-9)
        p.pop_back();
    if (p.size() < 3) return;
    D3Vector n = newell(p);
    if (!d3Normalize(n)) return; // no area
    // Faces are made to point up by reversing the corner order when the normal points down. A
    // vertical face (n.z of 0) keeps the order it was given.
    if (n.z < 0) {
        std::reverse(p.begin(), p.end());
        n = {-n.x, -n.y, -n.z};
    }
    D3FaceRecord face;
    d3InitFace(face);
    face.flags = D3_FACE_NORMAL | D3_FACE_COLOR;
    face.material = material;
    face.normal = {static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z)};
    face.color = color;
    // Texture coordinates are written only when the material number is positive and has a texture.
    const bool textured = material > 0 && d3GetMaterialTexture(material) > 0;
    if (textured) {
        face.flags |= D3_FACE_TEXTURE;
        face.pointFlags |= D3_POINT_TEXTURE;
    }
    face.points.resize(p.size());
    d3InitVertex(face.points.data(), static_cast<int>(p.size()));
    // A width of 0 or less would divide by zero, so plan metres are used as they are. Example:
    // width 6 and x 30 give s 5.
    const double scale = width > 1e-9 ? width : 1.0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        D3Point& q = face.points[i];
        q.x = p[i].x;
        q.y = p[i].y;
        q.z = p[i].z;
        if (textured) {
            // Plan coordinates in units of the strip width: neighbouring faces continue each other.
            q.setTexture(static_cast<float>(p[i].x / scale), static_cast<float>(p[i].y / scale));
            q.flags |= D3_POINT_TEXTURE;
        }
    }
    // Faces with more than four corners are marked concave; triangles and quads are marked convex.
    face.shape = p.size() > 4 ? D3_SHAPE_CONCAVE : D3_SHAPE_CONVEX;
    d3AddFace(group, std::move(face));
}

} // namespace

// Draws the deck plus the strips of one kind (cut strips when cut is true, fill strips otherwise)
// between G3_GROUND_BEGIN and G3_GROUND_END, using the ground's own rectangle and near/far.
// Returns false when either step fails or when the image size differs from the ground's.
bool getDepth(const std::vector<RoadStrip>& strips, bool cut, const G3GroundPixel& ground,
              G3GroundPixel& out) {
    out = G3GroundPixel{};
    if (!g3CreateGroundPixel(ground.left, ground.right, ground.bottom, ground.top, ground.high, ground.low,
                             out, G3_GROUND_BEGIN))
        return false;
    // Lighting, texturing and culling are turned off so every triangle writes depth whichever way
    // it faces. Only lighting is turned back on afterwards.
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glBegin(GL_TRIANGLES);
    for (const RoadStrip& s : strips) {
        // isCut includes CutBerm, so the cut image gets the cut slopes and berms and the fill
        // image gets the fill slopes and berms. The deck goes into both.
        if (s.kind != StripKind::Deck && isCut(s.kind) != cut) continue;
        for (std::size_t i = 0; i + 1 < s.inner.size(); ++i) {
            const auto q = quad(s, i);
            // Each quad is drawn as two triangles sharing the diagonal q0–q2.
            vertex(q[0]), vertex(q[1]), vertex(q[2]);
            vertex(q[0]), vertex(q[2]), vertex(q[3]);
        }
    }
    glEnd();
    glEnable(GL_LIGHTING);
    if (!g3CreateGroundPixel(0, 0, 0, 0, 0, 0, out, G3_GROUND_END)) return false;
    return out.width == ground.width && out.height == ground.height;
}

// For each stage that both kinds have (the smaller step count) and for each side, keeps either the
// cut or the fill slope per quad and drops the other. Stages that only one kind has are left
// untouched.
void chooseCutOrFill(std::vector<RoadStrip>& strips, const G3RoadSettings& settings,
                     const G3GroundPixel& ground) {
    const int stages = std::min(settings.cut.steps, settings.fill.steps);
    for (int k = 0; k < stages; ++k) {
        for (int side : {-1, 1}) {
            RoadStrip* cut = nullptr;
            RoadStrip* fill = nullptr;
            for (RoadStrip& s : strips) {
                if (s.stage != k || s.side != side) continue;
                if (s.kind == StripKind::CutSlope) cut = &s;
                if (s.kind == StripKind::FillSlope) fill = &s;
            }
            // Both strips are offsets of the same line, so their dropped vectors have the same
            // length.
            if (!cut || !fill) continue;
            for (std::size_t i = 0; i < cut->dropped.size(); ++i) {
                if (cut->dropped[i] || fill->dropped[i]) continue;
                const double mc = groundDistance(quad(*cut, i), ground);
                // When the cut quad is off the ground (mc 0), or on a tie, the fill is kept.
                // Example: mc 2.0 and mf 0.5 drop the cut; mc 0.5 and mf 2.0 drop the fill.
                const double mf = groundDistance(quad(*fill, i), ground);
                // The quad nearer the ground is the one that meets it.
                if (mc <= 0 || mf <= mc)
                    cut->dropped[i] = true;
                else
                    fill->dropped[i] = true;
            }
        }
    }
    // A berm goes with the slope of its stage below it.
    for (RoadStrip& berm : strips) {
        // Copies the whole dropped vector from the slope of the same kind, stage and side, so a
        // berm keeps exactly the quads its slope kept.
        if (berm.kind != StripKind::CutBerm && berm.kind != StripKind::FillBerm) continue;
        const StripKind slopeKind =
            berm.kind == StripKind::CutBerm ? StripKind::CutSlope : StripKind::FillSlope;
        for (const RoadStrip& slope : strips)
            if (slope.kind == slopeKind && slope.stage == berm.stage && slope.side == berm.side)
                berm.dropped = slope.dropped;
    }
}

// Returns a new root group, or null when none can be made; the caller owns it. Dropped quads are
// skipped. Deck quads are added whole. Slope and berm quads are trimmed along their cross edges to
// where they meet the ground.
D3Group* createBodyFaces(const std::vector<RoadStrip>& strips, const G3RoadSettings& settings,
                         const G3GroundPixel& ground) {
    D3Group* group = d3CreateGroup(d3NewGroupName(), D3_GROUP_ORDINARY, "unknown");
    if (!group) return nullptr;
    for (const RoadStrip& s : strips) {
        const bool cut = isCut(s.kind);
        // Cut strips take the cut side's colours and materials. Every other strip takes the fill
        // side's, although the deck uses its own road values instead.
        const G3RoadSide& side = cut ? settings.cut : settings.fill;
        const bool slope = s.kind == StripKind::CutSlope || s.kind == StripKind::FillSlope;
        const auto& color = s.kind == StripKind::Deck ? settings.roadColor
                            : slope                   ? side.slopeColor
                                                      : side.bermColor;
        const int material = s.kind == StripKind::Deck ? settings.roadMaterial
                             : slope                   ? side.slopeMaterial
                                                       : side.bermMaterial;
        for (std::size_t i = 0; i + 1 < s.inner.size(); ++i) {
            if (s.dropped[i]) continue;
            const auto q = quad(s, i);
            if (s.kind == StripKind::Deck) {
                // Quads 0 and last lead the ends to the ground; the others follow the centre line.
                const bool alongCentre = i > 0 && i + 2 < s.inner.size();
                if (settings.deckAlongCentre || !alongCentre)
                    addBodyFace(group, {q[0], q[1], q[2], q[3]}, color, material, settings.width);
                continue;
            }
            // From the road's side up (cut) or down (fill) to where the strip meets the ground.
            const bool isCutStrip = isCut(s.kind) || !isFill(s.kind);
            // t0 and t1 are the fractions of the two cross edges that lie inside the body. With
            // one of them 0, its two corners coincide and the face becomes a triangle. With both
            // 0, the quad does not reach the ground on its side and is skipped.
            const double t0 = reach(q[0], q[3], isCutStrip, ground);
            const double t1 = reach(q[1], q[2], isCutStrip, ground);
            if (t0 <= 0 && t1 <= 0) continue;
            addBodyFace(group, {q[0], q[1], along(q[1], q[2], t1), along(q[0], q[3], t0)}, color, material,
                        settings.width);
        }
    }
    return group;
}

} // namespace g3detail
