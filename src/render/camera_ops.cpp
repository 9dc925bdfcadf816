// Camera moves (zoom, orbit, turn, pan) and window points in world coordinates.
#include "render/view.h"

#include "state.h"

#include <cmath>

namespace {

// The perspective camera of the current draw area, or null in an orthographic view.
G3Camera* perspective() {
    // Returns null both when no draw area is current and in any non-perspective mode, so callers
    // handle both alike.
    G3Drawarea* a = g3CurrentDrawareaRecord();
    return a && a->viewMode == G3_VIEW_PERSPECTIVE ? &a->pers : nullptr;
}

// unit(unit(up) x unit(v)); false when either is zero or they are parallel.
bool sideAxis(const G3Camera& c, const D3Vector& v, D3Vector& axis) {
    // Works on copies so the camera's up and the caller's vector stay unchanged; d3Normalize
    // returning 0 is taken as a zero vector.
    D3Vector u = c.up, w = v;
    if (d3Normalize(u) == 0 || d3Normalize(w) == 0) return false;
    axis = d3Cross(u, w);
    // With u and w unit length, the unnormalised cross product's length is the sine of their
    // angle. The 1e-12 bound rejects nearly parallel vectors even when normalising succeeded.
    return d3Normalize(axis) == 1 && d3Length(d3Cross(u, w)) > 1e-12;
}

D3Vector rotated(const D3Vector& v, double degrees, const D3Vector& axis) {
    return d3TransformVector(v, d3MatrixRotation(degrees, axis.x, axis.y, axis.z));
}

// Rotates v = eye - centre; `turn` keeps the eye and moves the centre, else the reverse.
void rotateCamera(double degrees, bool vertical, bool turn) {
    G3Camera* c = perspective();
    if (!c || !std::isfinite(degrees)) return;
    // v points from the centre to the eye. With the eye on the centre there is no direction to
    // rotate, so nothing changes.
    D3Vector v = d3Sub(c->eye, c->centre);
    if (d3Length(v) == 0) return;
    // Horizontal moves rotate about the camera's up. Vertical ones rotate about the side axis
    // perpendicular to up and the view, so the eye or centre rises or falls.
    D3Vector axis = c->up;
    if (vertical) {
        if (!sideAxis(*c, v, axis)) return;
    } else if (d3Normalize(axis) == 0) {
        return;
    }
    D3Vector r = rotated(v, degrees, axis);
    if (!d3IsFinite(r)) return;
    // Turning sets centre = eye - r, so the eye stays and the view swings; orbiting sets eye =
    // centre + r, circling a fixed centre. Either way the distance |v| is unchanged.
    if (turn)
        c->centre = d3Sub(c->eye, r);
    else
        c->eye = d3Add(c->centre, r);
    // A rejected move returns before this point, leaving the camera and the matrices as they were.
    g3SetViewMatrices();
}

} // namespace

void g3Zoom(double z) {
    G3Drawarea* a = g3CurrentDrawareaRecord();
    // A factor of 0 or below would send the view to infinity or turn it inside out.
    if (!a || !std::isfinite(z) || !(z > 0)) return;
    if (a->viewMode == G3_VIEW_PERSPECTIVE) {
        // The eye-to-centre distance is divided by z. Example: z = 2 moves an eye 10 from the
        // centre to 5; z = 0.5 moves it to 20.
        D3Vector v = d3Scale(d3Sub(a->pers.eye, a->pers.centre), 1 / z);
        // Rejects overflow to infinity, and a nonzero distance that underflowed to zero, which
        // would put the eye on the centre.
        if (!d3IsFinite(v) || (d3Length(v) == 0 && d3Length(d3Sub(a->pers.eye, a->pers.centre)) > 0)) return;
        a->pers.eye = d3Add(a->pers.centre, v);
        // The distance changed, so automatic near and far planes are recomputed.
        if (g3GetAutoNearFar()) g3SetPersNearFar();
    } else {
        G3OrthoBox& b = a->ortho;
        // Each edge moves toward the box centre by the factor z. Example: left -10 and right 10
        // with z = 2 become -5 and 5, and the centre stays put.
        double hc = (b.left + b.right) / 2, vc = (b.bottom + b.top) / 2;
        G3OrthoBox n = b;
        n.left = hc + (b.left - hc) / z;
        n.right = hc + (b.right - hc) / z;
        n.bottom = vc + (b.bottom - vc) / z;
        n.top = vc + (b.top - vc) / z;
        if (!(n.right > n.left) || !(n.top > n.bottom)) return; // zoomed in beyond what doubles hold
        b = n;
    }
    g3SetViewMatrices();
}

// The four wrappers choose the axis (H about up, V about the side axis) and which point stays
// fixed: orbit keeps the centre, turn keeps the eye.
void g3OrbitH(double degrees) {
    rotateCamera(degrees, false, false);
}

void g3OrbitV(double degrees) {
    rotateCamera(degrees, true, false);
}

void g3TurnH(double degrees) {
    rotateCamera(degrees, false, true);
}

void g3TurnV(double degrees) {
    rotateCamera(degrees, true, true);
}

void g3PanSide(double f) {
    G3Drawarea* a = g3CurrentDrawareaRecord();
    if (!a || !std::isfinite(f)) return;
    if (a->viewMode == G3_VIEW_PERSPECTIVE) {
        D3Vector v = d3Sub(a->pers.eye, a->pers.centre);
        D3Vector side;
        if (!sideAxis(a->pers, v, side)) return;
        // The step is f times the eye-to-centre distance, so f = 0.1 at distance 50 moves 5 units.
        // Eye and centre move together, which keeps the view direction.
        D3Vector move = d3Scale(side, f * d3Length(v));
        a->pers.eye = d3Add(a->pers.eye, move);
        a->pers.centre = d3Add(a->pers.centre, move);
    } else {
        // In orthographic views f is a fraction of the box width. With width 20 and f = 0.25, both
        // edges shift by 5.
        double shift = f * (a->ortho.right - a->ortho.left);
        a->ortho.left += shift;
        a->ortho.right += shift;
    }
    g3SetViewMatrices();
}

void g3PanUp(double f) {
    G3Drawarea* a = g3CurrentDrawareaRecord();
    if (!a || !std::isfinite(f)) return;
    if (a->viewMode == G3_VIEW_PERSPECTIVE) {
        D3Vector v = d3Sub(a->pers.eye, a->pers.centre);
        D3Vector up = a->pers.up;
        if (d3Length(v) == 0 || d3Normalize(up) == 0) return;
        // Moves along the normalised up vector, which need not be perpendicular to the view.
        D3Vector move = d3Scale(up, f * d3Length(v));
        a->pers.eye = d3Add(a->pers.eye, move);
        a->pers.centre = d3Add(a->pers.centre, move);
    } else {
        double shift = f * (a->ortho.top - a->ortho.bottom);
        a->ortho.bottom += shift;
        a->ortho.top += shift;
    }
    g3SetViewMatrices();
}

// Only orthographic views map a window point onto the view plane through the origin. Perspective,
// empty windows and unknown modes return false with out at the origin.
bool g3WindowToWorld(double px, double py, D3Vector& out) {
    out = {0, 0, 0};
    const G3Drawarea* a = g3CurrentDrawareaRecord();
    if (!a || a->viewMode == G3_VIEW_PERSPECTIVE || a->width < 1 || a->height < 1) return false;
    double fx = px / a->width;
    // y is flipped because window rows grow downward while the box grows upward. Example: width
    // 200 and px 50 give fx 0.25, and with left -10 and right 10, h = -5.
    double fy = 1 - py / a->height;
    const G3OrthoBox& b = a->ortho;
    double h = b.left + (b.right - b.left) * fx;
    double v = b.bottom + (b.top - b.bottom) * fy;
    switch (a->viewMode) {
    case G3_VIEW_PLAN:
        out = {h, v, 0};
        break;
    case G3_VIEW_SOUTH:
        out = {h, 0, v};
        break;
    case G3_VIEW_EAST:
        out = {0, h, v};
        break;
    // North and west views look from the opposite sides, so screen horizontal runs against the
    // world axis, hence -h.
    case G3_VIEW_NORTH:
        out = {-h, 0, v};
        break;
    case G3_VIEW_WEST:
        out = {0, -h, v};
        break;
    default:
        return false;
    }
    return true;
}
