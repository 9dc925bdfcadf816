/*
 * Relates a hole's outline to its face's outline, gives the hole attributes fitted over the face,
 * and joins hole and face into one point list through a seam. u2Lobang works on copies of its
 * inputs. It calls u2MukiMuki, then u2RelateOutlines, and refuses the join when the hole crosses
 * the outline, touches it more than once or lies outside. Otherwise it asks chooseSeam for a pair
 * of points and joinAtSeam for the spliced list. When the hole lies across seams laid before,
 * u2SplitRings takes the face back apart and every seam is chosen again, the same rebuild
 * u2CleanSeams runs on a face alone.
 */
#include "geomalg/lobang.h"

#include "geomalg/segment.h"
#include "platform/ui.h"

#include "planar.h"
#include "seam_choice.h"

#include <algorithm>
#include <cmath>

namespace {

// Equality with a tolerance scaled to the magnitude of a. For a point about 1000 from the origin
// the squared gap may reach 1e-6, a gap of 1e-3. Near the origin the floor of 1.0 keeps the limit
// at a gap of 1e-6.
bool samePoint(const D3Vector& a, const D3Vector& b) {
    const D3Vector d = sub(a, b);
    return d3Dot(d, d) <= 1e-12 * std::max(1.0, d3Dot(a, a));
}

// In the lists joinAtSeam builds, the edge from a seam point to the next point is a cut between
// rings, not part of any outline.
bool isSeam(const D3Point& p) {
    return (p.flags & D3_POINT_SEAM) != 0;
}

// The plane for 2D tests: the fan normal of the outline, else that of the hole when the outline's
// cannot be normalized, else +z.
D3Vector planeNormalOf(const D3FaceRecord& outer, const D3FaceRecord& hole) {
    D3Vector n = fanNormalSum(outer.points);
    if (d3Normalize(n)) return n;
    n = fanNormalSum(hole.points);
    if (d3Normalize(n)) return n;
    return {0, 0, 1};
}

// The point where two meeting edges touch, or false when they share a stretch of line.
bool contactPoint(int code, const D3Vector& p1, const D3Vector& p2, const D3Vector& q1, const D3Vector& q2,
                  D3Vector& where) {
    // Codes where an end of one edge lies inside or at an end of the other give that end as the
    // contact.
    switch (code) {
    case U2_SEG_Q1_INSIDE_P:
    case U2_SEG_Q1_AT_P_END:
        where = q1;
        return true;
    case U2_SEG_Q2_INSIDE_P:
    case U2_SEG_Q2_AT_P_END:
        where = q2;
        return true;
    case U2_SEG_P1_INSIDE_Q:
    case U2_SEG_P1_AT_Q_END:
        where = p1;
        return true;
    case U2_SEG_P2_INSIDE_Q:
    case U2_SEG_P2_AT_Q_END:
        where = p2;
        return true;
    default:
        break;
    }
    // Code 0: a shared end point, unless the edges overlap along their line.
    const D3Vector d = sub(p2, p1);
    const D3Vector e = sub(q2, q1);
    const D3Vector c = d3Cross(d, e);
    // Compares the squared cross product with the product of squared lengths, so edges count as
    // parallel when the sine of their angle is below about 1e-9. A zero-length edge also counts as
    // parallel, since the 1e-300 floor leaves 0 <= tiny.
    const bool parallel = d3Dot(c, c) <= 1e-18 * std::max(1e-300, d3Dot(d, d) * d3Dot(e, e));
    if (parallel) {
        // Collinear: touching end to end is a point, anything longer is a stretch.
        const double len = d3Dot(d, d);
        // a and b place q1 and q2 along d, scaled by |d|, so the p edge spans 0..len. For
        // p=(0,0)-(2,0) and q=(1,0)-(3,0): len 4, a 2, b 6, overlap min(4,6)-max(0,2)=2, a
        // stretch. For q=(2,0)-(3,0): a 4, b 6, overlap 0, and the loop below finds the shared end
        // (2,0).
        const double a = d3Dot(sub(q1, p1), d), b = d3Dot(sub(q2, p1), d);
        const double overlap = std::min(len, std::max(a, b)) - std::max(0.0, std::min(a, b));
        if (overlap > 1e-9 * len) return false;
    }
    // Otherwise the contact is a shared end, tried in the order p1/q1, p1/q2, p2/q1, p2/q2.
    for (const D3Vector* x : {&p1, &p2})
        for (const D3Vector* y : {&q1, &q2})
            if (samePoint(*x, *y)) {
                where = *x;
                return true;
            }
    where = p1;
    return !parallel;
}

} // namespace

// Tests every outline edge against every hole edge, n times m pairs. Touch points are gathered as
// distinct points, and any shared stretch sets stretch.
U2RelationResult u2RelateOutlines(const D3FaceRecord& outer, const D3FaceRecord& hole) {
    U2RelationResult result;
    const auto& a = outer.points;
    const auto& b = hole.points;
    const std::size_t n = a.size(), m = b.size();
    std::vector<D3Vector> contacts;
    bool stretch = false;
    for (std::size_t k = 0; k < n; ++k) {
        const D3Vector p1 = at(a[k]), p2 = at(a[(k + 1) % n]);
        for (std::size_t l = 0; l < m; ++l) {
            const D3Vector q1 = at(b[l]), q2 = at(b[(l + 1) % m]);
            const int code = u2ClassifySegments(p1, p2, q1, q2);
            // A crossing between two edges that do not start at seam points ends the test at once.
            // A crossing involving a seam edge only marks seamCrossings, since that seam will be
            // laid anew.
            if (code == U2_SEG_CROSSING) {
                if (!isSeam(a[k]) && !isSeam(b[l])) {
                    result.relation = U2Relation::Crossing;
                    return result;
                }
                result.seamCrossings = true;
                continue;
            }
            if (!u2SegmentsMeet(code)) continue;
            D3Vector where;
            if (!contactPoint(code, p1, p2, q1, q2, where)) {
                stretch = true;
                continue;
            }
            // Contacts stay distinct under samePoint. A hole vertex lying on an outline vertex is
            // met by four edge pairs but adds one contact.
            if (std::none_of(contacts.begin(), contacts.end(), [&](const D3Vector& c) { return samePoint(c, where); }))
                contacts.push_back(where);
        }
    }
    // Any shared stretch, or two distinct touch points, refuses the join before containment is
    // tested.
    if (stretch || contacts.size() >= 2) {
        result.relation = U2Relation::Contacts;
        return result;
    }

    // The hole must lie within the face: a point of it that touches nothing decides.
    const PlaneAxes axes = planeAxes(planeNormalOf(outer, hole));
    const std::vector<Vec2> ring = projectAll(axes, a);
    Vec2 probe;
    bool found = false;
    // The probe is the first hole point that is not the single contact; with no contacts it is the
    // hole's first point.
    for (std::size_t l = 0; l < m && !found; ++l)
        if (contacts.empty() || !samePoint(at(b[l]), contacts[0])) {
            probe = project(axes, b[l]);
            found = true;
        }
    // Every hole point sits on the contact, so the midpoint of the first edge is used instead. A
    // one-point hole that touches has no probe, and the containment test is skipped.
    if (!found && m >= 2) {
        const Vec2 p = project(axes, b[0]), q = project(axes, b[1]);
        probe = {(p.x + q.x) / 2, (p.y + q.y) / 2};
        found = true;
    }
    if (found && !insideRing(ring, probe)) {
        result.relation = U2Relation::Outside;
        return result;
    }
    // OneContact outranks SeamCrossings as the relation, but the seamCrossings field stays set so
    // u2Lobang still rebuilds seams.
    if (contacts.size() == 1)
        result.relation = U2Relation::OneContact;
    else if (result.seamCrossings)
        result.relation = U2Relation::SeamCrossings;
    return result;
}

// Null faces are reported by message box and give 0. Otherwise chooseSeam, with no other rings,
// picks the pair, and both lists are rotated so the chosen points lead. When there is no pair, the
// lists stay as they were.
int u2Putarbaik(D3FaceRecord* outer, D3FaceRecord* hole) {
    if (!outer) {
        uiMessageBox("asli ta", "u2Putarbaik");
        return 0;
    }
    if (!hole) {
        uiMessageBox("lobang ta", "u2Putarbaik");
        return 0;
    }
    const auto choice = chooseSeam(outer->points, hole->points, {});
    if (!choice) return 0;
    std::rotate(outer->points.begin(), outer->points.begin() + choice->outer, outer->points.end());
    std::rotate(hole->points.begin(), hole->points.begin() + choice->hole, hole->points.end());
    return 1;
}

// Fits each attribute as f = c0 + c1 x + c2 y by least squares over the outer points, using x and
// y centred on their mean. The 3 by 3 normal equations are solved by Cramer's rule, and each plane
// is evaluated at the hole points. An empty outer face returns before the mean divides by zero.
void u2MukiMuki(const D3FaceRecord& outer, D3FaceRecord& hole) {
    const auto& a = outer.points;
    if (a.empty()) return;
    // Centred coordinates keep the normal equations well conditioned far from the origin.
    double mx = 0, my = 0;
    for (const D3Point& p : a) {
        mx += p.x;
        my += p.y;
    }
    mx /= static_cast<double>(a.size());
    my /= static_cast<double>(a.size());
    double s1 = 0, sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0;
    for (const D3Point& p : a) {
        const double x = p.x - mx, y = p.y - my;
        s1 += 1;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
        syy += y * y;
    }
    auto det3 = [](double a11, double a12, double a13, double a21, double a22, double a23, double a31, double a32,
                   double a33) {
        return a11 * (a22 * a33 - a23 * a32) - a12 * (a21 * a33 - a23 * a31) + a13 * (a21 * a32 - a22 * a31);
    };
    // det is the determinant of [[N, Σx, Σy], [Σx, Σxx, Σxy], [Σy, Σxy, Σyy]]. With centred
    // coordinates Σx and Σy are about 0, so det is close to N(Σxx Σyy − Σxy²).
    const double det = det3(s1, sx, sy, sx, sxx, sxy, sy, sxy, syy);
    // Collinear points leave only rounding in the determinant.
    if (std::fabs(det) <= 1e-12 * s1 * std::max(sxx * syy, 1e-300)) return;

    constexpr int kAttributes = 9;
    using Member = float D3PointAttributes::*;
    // Pointers to members let one loop fit nx, ny, nz, u, v, r, g, b and a in turn; kAttributes
    // must match the table's length.
    static constexpr Member kMembers[kAttributes] = {
        &D3PointAttributes::nx, &D3PointAttributes::ny, &D3PointAttributes::nz, &D3PointAttributes::u, &D3PointAttributes::v,
        &D3PointAttributes::r,  &D3PointAttributes::g,  &D3PointAttributes::b,  &D3PointAttributes::a};
    auto get = [](const D3Point& p, int k) -> float { return p.attributes().*kMembers[k]; };
    // Fitted values are gathered here and written back with one setAttributes call per point after
    // all nine passes.
    std::vector<D3PointAttributes> fitted(hole.points.size());
    for (int k = 0; k < kAttributes; ++k) {
        double f1 = 0, fx = 0, fy = 0;
        for (const D3Point& p : a) {
            const double f = get(p, k), x = p.x - mx, y = p.y - my;
            f1 += f;
            fx += f * x;
            fy += f * y;
        }
        // Cramer's rule: each coefficient replaces one column of the normal matrix with the
        // right-hand side (Σf, Σf x, Σf y).
        const double c0 = det3(f1, sx, sy, fx, sxx, sxy, fy, sxy, syy) / det;
        const double c1 = det3(s1, f1, sy, sx, fx, sxy, sy, fy, syy) / det;
        const double c2 = det3(s1, sx, f1, sx, sxx, fx, sy, sxy, fy) / det;
        for (std::size_t i = 0; i < hole.points.size(); ++i) {
            const D3Point& p = hole.points[i];
            fitted[i].*kMembers[k] = static_cast<float>(c0 + c1 * (p.x - mx) + c2 * (p.y - my));
        }
    }
    for (std::size_t i = 0; i < hole.points.size(); ++i)
        hole.points[i].setAttributes(fitted[i]);
    // Only the outer face's normal, colour and texture flags pass to the hole's points and point
    // flags; flags the hole already has are kept.
    const std::uint32_t carried = outer.pointFlags & (D3_POINT_NORMAL | D3_POINT_COLOR | D3_POINT_TEXTURE);
    for (D3Point& p : hole.points)
        p.flags |= carried;
    hole.pointFlags |= carried;
}

// Form without a status, for callers that only test for an empty result.
D3FaceRecord u2Lobang(const D3FaceRecord& outer, const D3FaceRecord& hole) {
    U2JoinStatus status;
    return u2Lobang(outer, hole, status);
}

// Needs at least 3 outer points and 1 hole point. Attributes are fitted onto the hole copy before
// the outlines are related, so the joined face carries the fitted values.
D3FaceRecord u2Lobang(const D3FaceRecord& outerIn, const D3FaceRecord& holeIn, U2JoinStatus& status) {
    D3FaceRecord empty;
    if (outerIn.points.size() < 3 || holeIn.points.empty()) {
        status = U2JoinStatus::MissingFace;
        return empty;
    }
    D3FaceRecord outer = outerIn;
    D3FaceRecord hole = holeIn;
    u2MukiMuki(outer, hole);

    const U2RelationResult relation = u2RelateOutlines(outer, hole);
    // Crossing, Contacts and Outside share one notice and the Crossing status; OneContact is
    // joined after its own notice.
    switch (relation.relation) {
    case U2Relation::Crossing:
    case U2Relation::Contacts:
    case U2Relation::Outside:
        uiMessageBox("melewati", "u2Lobang()");
        status = U2JoinStatus::Crossing;
        return empty;
    case U2Relation::OneContact:
        uiMessageBox("ketemu", "u2Lobang()");
        break;
    default:
        break;
    }

    D3FaceRecord joined;
    joined.flags = outer.flags;
    joined.normal = outer.normal;
    joined.shape = D3_SHAPE_CONCAVE;
    // The joined face's point flags are the seam flag plus every outer point's flags; hole point
    // flags are not added.
    joined.pointFlags = D3_POINT_SEAM;
    for (const D3Point& p : outer.points)
        joined.pointFlags |= p.flags;
    for (D3Point& p : hole.points)
        p.flags &= ~D3_POINT_SEAM;

    if (relation.seamCrossings) {
        // The new hole lies across seams laid before: take the face apart into its rings and lay every
        // seam anew with the new hole among them.
        std::vector<std::vector<D3Point>> rings = u2SplitRings(outer.points);
        // Seams that do not pair up leave no rings, reported as NoSeam.
        if (rings.empty()) {
            status = U2JoinStatus::NoSeam;
            return empty;
        }
        // The new hole is joined last. rings[0] is the outer ring, since u2SplitRings puts the
        // largest first.
        rings.push_back(hole.points);
        joined.points = rings[0];
        for (std::size_t k = 1; k < rings.size(); ++k) {
            // others holds the rings not yet joined, so each seam also avoids them. Rings already
            // joined are part of joined.points, which chooseSeam treats as the outline.
            const std::span<const std::vector<D3Point>> others(rings.data() + k + 1, rings.size() - k - 1);
            const auto choice = chooseSeam(joined.points, rings[k], others);
            if (!choice) {
                status = U2JoinStatus::NoSeam;
                return empty;
            }
            joined.points = joinAtSeam(joined.points, rings[k], *choice);
        }
    } else {
        const auto choice = chooseSeam(outer.points, hole.points, {});
        if (!choice) {
            status = U2JoinStatus::NoSeam;
            return empty;
        }
        joined.points = joinAtSeam(outer.points, hole.points, *choice);
    }
    status = U2JoinStatus::Joined;
    return joined;
}

// Walks the seamed list ring by ring. Take [A0 A1 A2 A3 A0* B0 B1 B2 B0*] at indices 0..8, with
// the starred copies flagged as joinAtSeam lays them. The seam 4 pairs with 8. Walking from A0
// reaches index 4 and jumps to (8+1)%9 = 0, closing ring A. Starting at B0 it reaches 8 and jumps
// to 5, closing ring B.
std::vector<std::vector<D3Point>> u2SplitRings(std::span<const D3Point> points) {
    const int n = static_cast<int>(points.size());
    std::vector<std::vector<D3Point>> rings;
    if (n == 0) return rings;
    // Pair every seam edge X -> Y with an edge Y -> X run back.
    std::vector<int> twin(n, -1);
    // Each seam edge needs a seam edge running back between the same two positions; one without a
    // twin abandons the whole split.
    for (int s = 0; s < n; ++s) {
        if (!isSeam(points[s]) || twin[s] >= 0) continue;
        const D3Vector x = at(points[s]), y = at(points[(s + 1) % n]);
        for (int u = 0; u < n; ++u) {
            if (u == s || !isSeam(points[u]) || twin[u] >= 0) continue;
            if (samePoint(at(points[u]), y) && samePoint(at(points[(u + 1) % n]), x)) {
                twin[s] = u;
                twin[u] = s;
                break;
            }
        }
        if (twin[s] < 0) return {};
    }
    std::vector<char> used(n, 0);
    for (int start = 0; start < n; ++start) {
        if (isSeam(points[start]) || used[start]) continue;
        std::vector<D3Point> ring;
        int c = start;
        // steps bounds the walk and hops bounds runs of seam points, so malformed seams end the
        // loops rather than spinning.
        for (int steps = 0; steps <= n; ++steps) {
            // Arriving at a seam point: carry on where the seam comes back.
            int hops = 0;
            while (isSeam(points[c]) && hops++ <= n)
                c = (twin[c] + 1) % n;
            if (!ring.empty() && c == start) break;
            // A point reached twice before its ring closes means the rings interleave, and nothing
            // is returned.
            if (used[c]) return {};
            used[c] = 1;
            ring.push_back(points[c]);
            ring.back().flags &= ~D3_POINT_SEAM;
            c = (c + 1) % n;
        }
        // The walk must come back to its start for the ring to close.
        if (c != start) return {};
        rings.push_back(std::move(ring));
    }
    if (rings.empty()) return rings;
    // The outer ring encloses the largest area.
    const D3Vector normal = [&] {
        D3Vector nv = fanNormalSum(points);
        return d3Normalize(nv) ? nv : D3Vector{0, 0, 1};
    }();
    const PlaneAxes axes = planeAxes(normal);
    std::size_t best = 0;
    double bestArea = -1;
    // Areas are measured in the plane of the whole list's normal. The largest absolute area is
    // taken as the outline, and a tie keeps the earlier ring.
    for (std::size_t r = 0; r < rings.size(); ++r) {
        const double area = std::fabs(signedArea2(projectAll(axes, rings[r])));
        if (area > bestArea) {
            bestArea = area;
            best = r;
        }
    }
    // Rotating only [0, best] brings the outline to the front while the holes keep their relative
    // order.
    std::rotate(rings.begin(), rings.begin() + static_cast<long>(best), rings.begin() + static_cast<long>(best) + 1);
    return rings;
}

// The same rebuild as u2Lobang's seam-crossing path, without a new hole: split, then join each
// hole in list order, each seam avoiding the holes still waiting. On failure the face is
// untouched. On success only points and pointFlags change, pointFlags becoming the union of the
// new points' flags.
int u2CleanSeams(D3FaceRecord& face) {
    std::vector<std::vector<D3Point>> rings = u2SplitRings(face.points);
    if (rings.empty()) return 0;
    std::vector<D3Point> joined = rings[0];
    for (std::size_t k = 1; k < rings.size(); ++k) {
        const std::span<const std::vector<D3Point>> others(rings.data() + k + 1, rings.size() - k - 1);
        const auto choice = chooseSeam(joined, rings[k], others);
        if (!choice) return 0;
        joined = joinAtSeam(joined, rings[k], *choice);
    }
    face.points = std::move(joined);
    face.pointFlags = 0;
    for (const D3Point& p : face.points)
        face.pointFlags |= p.flags;
    return 1;
}
