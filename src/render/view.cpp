// View modes, the perspective camera, the scene box, the whole-scene fit, near and far, and the
// matrices of a view.
#include "render/view.h"

#include "env/config/message_catalogue.h"
#include "platform/encoding.h"
#include "platform/ui.h"

#include "state.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Turns the current draw area's view mode, scene box and camera into OpenGL projection and
// model-view matrices. g3ComputeSceneBox gathers a world box from the area's live groups.
// g3FitWholeScene then fits either the orthographic box (fitOrtho, then g3SetOrthoNearFar) or a
// perspective camera (fitPerspective, which sets near and far itself) around that box.
// g3SetViewMode, g3SetOrthoView and a non-null g3SetCameraPers end in g3SetViewMatrices, which
// stores both matrices in the area and loads them into OpenGL only when a context is current.
// Functions that look up the current draw area do nothing, or return 0, without one.
constexpr double kDegreesPerHalfRadian = 114.59155902616465; // 360 / pi
constexpr double kPi = 3.14159265358979323846;

G3Drawarea* current() {
    return g3CurrentDrawareaRecord();
}

// True only for the five orthographic codes and perspective; the setters refuse every other value.
bool isViewCode(int code) {
    return code == G3_VIEW_SOUTH || code == G3_VIEW_PLAN || code == G3_VIEW_EAST || code == G3_VIEW_NORTH ||
           code == G3_VIEW_WEST || code == G3_VIEW_PERSPECTIVE;
}

// What "no perspective camera" reads as: every value zero.
G3Camera zeroCamera() {
    G3Camera zero;
    zero.eye = zero.centre = zero.up = {0, 0, 0};
    zero.angle = zero.aspect = zero.nearDist = zero.farDist = 0;
    return zero;
}

// Only reports the unusable code in a message box that shows it; no state is changed here.
void badViewBox(int code) {
    uiMessageBox("カメラ初期設定困惑(" + std::to_string(code) + ")", "G3drl.c : cameraViewing()");
}

// Both matrix builders use this check, so a degenerate camera or box yields identity rather than
// passing NaN or infinity to OpenGL.
bool allFinite(const G3GlMatrix& m) {
    return std::all_of(m.begin(), m.end(), [](double v) { return std::isfinite(v); });
}

// Widens a range that is empty or not a range at all.
void usableRange(double& low, double& high) {
    // Non-finite ends reset the whole range to -1..1. Equal ends, for example 5 and 5, become
    // 4.9999 and 5.0001. A reversed range passes through unchanged.
    if (!std::isfinite(low) || !std::isfinite(high)) {
        low = -1;
        high = 1;
    }
    if (high == low) {
        low -= 0.0001;
        high += 0.0001;
    }
}

// Builds a gluLookAt-style view matrix in column-major order. The first three rows hold the side
// vector s, the recomputed up u and the negated view direction f, and the last column moves the
// eye to the origin. If any input vector is not finite, the whole default camera is used instead.
G3GlMatrix lookAt(D3Vector eye, D3Vector centre, D3Vector up) {
    if (!d3IsFinite(eye) || !d3IsFinite(centre) || !d3IsFinite(up)) {
        G3Camera d = g3DefaultCamera();
        eye = d.eye;
        centre = d.centre;
        up = d.up;
    }
    D3Vector f = d3Sub(centre, eye);
    // An eye on its centre looks north; an up vector along the view (a camera looking straight
    // down) is replaced by north, or by z for a view along another axis.
    if (d3Normalize(f) == 0) f = {0, 1, 0};
    if (d3Normalize(up) == 0) up = {0, 0, 1};
    D3Vector s = d3Cross(f, up);
    // |f.z| > 0.9 means f is within about 26 degrees of vertical, so y is taken as up. Otherwise z
    // is far enough off f to give a usable side vector.
    if (d3Length(s) < 1e-9) {
        up = std::fabs(f.z) > 0.9 ? D3Vector{0, 1, 0} : D3Vector{0, 0, 1};
        s = d3Cross(f, up);
    }
    d3Normalize(s);
    // u needs no normalising: s and f are unit length and perpendicular.
    D3Vector u = d3Cross(s, f);
    G3GlMatrix m = d3MatrixIdentity();
    m[0] = s.x;
    m[4] = s.y;
    m[8] = s.z;
    m[1] = u.x;
    m[5] = u.y;
    m[9] = u.z;
    m[2] = -f.x;
    m[6] = -f.y;
    m[10] = -f.z;
    m[12] = -d3Dot(s, eye);
    m[13] = -d3Dot(u, eye);
    // The z term is positive because row 2 holds -f, giving -(-f)·eye.
    m[14] = d3Dot(f, eye);
    return m;
}

// Horizontal and vertical ranges of the scene box as the view shows them.
void screenRanges(int code, const G3SceneBox& b, double& h0, double& h1, double& v0, double& v1) {
    if (!b.valid) {
        h0 = v0 = -1;
        h1 = v1 = 1;
        return;
    }
    // Vertical is world z in every elevation; only the plan view replaces it with y.
    v0 = b.min.z;
    v1 = b.max.z;
    switch (code) {
    case G3_VIEW_SOUTH:
        h0 = b.min.x, h1 = b.max.x;
        break;
    case G3_VIEW_PLAN:
        h0 = b.min.x, h1 = b.max.x, v0 = b.min.y, v1 = b.max.y;
        break;
    case G3_VIEW_EAST:
        h0 = b.min.y, h1 = b.max.y;
        break;
    case G3_VIEW_NORTH:
        // North and west look back along y and x, so their horizontal axes run reversed. Seen from
        // the north, a box from x 2 to 5 spans -5 to -2.
        h0 = -b.max.x, h1 = -b.min.x;
        break;
    // This branch covers west and any other code.
    default: // west
        h0 = -b.max.y, h1 = -b.min.y;
        break;
    }
}

// Adds a 20% margin to the scene box, then widens one axis to match the window. Example: a box 10
// wide and 5 high gives half-sizes 6 and 3, so q = 2. A 400x400 window (w = 1) raises vh to 6. A
// 1600x400 window (w = 4) raises hh to 12. An 800x400 window keeps both.
void fitOrtho(G3Drawarea& a) {
    double h0, h1, v0, v1;
    screenRanges(a.viewMode, a.sceneBox, h0, h1, v0, v1);
    // A flat extent is padded by 0.0001 each way so that q and the projection's divisions stay
    // finite.
    if (h1 - h0 < 0.0001) h0 -= 0.0001, h1 += 0.0001;
    if (v1 - v0 < 0.0001) v0 -= 0.0001, v1 += 0.0001;
    double hc = (h0 + h1) / 2, hh = (h1 - h0) / 2 * 1.2;
    double vc = (v0 + v1) / 2, vh = (v1 - v0) / 2 * 1.2;
    double q = hh / vh;
    // A window without pixels keeps the box's own shape.
    double w = (a.width > 0 && a.height > 0) ? static_cast<double>(a.width) / a.height : q;
    if (w <= q)
        vh *= q / w;
    else
        hh *= w / q;
    a.ortho.left = hc - hh;
    a.ortho.right = hc + hh;
    a.ortho.bottom = vc - vh;
    a.ortho.top = vc + vh;
}

// Keeps far / near at 1000 for D = |eye - centre|. D above 200 gives 0.005 D and 5 D. D below 10
// gives 0.1 D and 100 D. Anything in between gives 1 and 1000; D = 20 would otherwise give 2 and
// 100.
void persNearFar(G3Camera& c) {
    double d = d3Length(d3Sub(c.eye, c.centre));
    double nearDist = 0.1 * d, farDist = 5 * d;
    if (farDist > 1000) {
        nearDist = farDist * 0.001;
    } else if (nearDist < 1) {
        farDist = nearDist * 1000;
    } else {
        nearDist = 1;
        farDist = 1000;
    }
    c.nearDist = nearDist;
    c.farDist = farDist;
}

// Places the eye on the line from the box centre through corner k (max x, min y, max z), at 1.2 r
// from the centre, looking at the centre. Without a valid box the default camera is taken
// unchanged.
void fitPerspective(G3Drawarea& a) {
    if (!a.sceneBox.valid) {
        a.pers = g3DefaultCamera();
        return;
    }
    D3Vector lo = a.sceneBox.min, hi = a.sceneBox.max;
    double s = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
    // A scene of one point has no size to take a tenth of: give it the smallest one the
    // orthographic fit uses.
    if (!(s >= 0.0002)) s = 0.0002;
    // Axes thinner than a tenth of the largest extent are widened by that tenth on each side, so a
    // flat scene still has a corner off its plane.
    double grow = s / 10;
    auto widen = [grow](double& l, double& h) {
        if (h - l < grow) l -= grow, h += grow;
    };
    widen(lo.x, hi.x);
    widen(lo.y, hi.y);
    widen(lo.z, hi.z);
    D3Vector k{hi.x, lo.y, hi.z};
    D3Vector c{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
    D3Vector d = d3Sub(c, k);
    double ck = d3Length(d);
    d3Normalize(d);
    // e runs from k to the opposite corner (min x, max y, min z) and equals twice c - k. The
    // candidates are the box's three face diagonals and three edges in that direction. The one
    // closest in direction to d sets kept to its length; on a tie, the earliest stays.
    D3Vector e{lo.x - hi.x, hi.y - lo.y, lo.z - hi.z};
    const D3Vector candidates[6] = {{0, e.y, e.z}, {e.x, 0, e.z}, {e.x, e.y, 0},
                                    {0, 0, e.z},   {e.x, 0, 0},   {0, e.y, 0}};
    double best = 0, kept = 0;
    for (const D3Vector& cand : candidates) {
        D3Vector u = cand;
        if (d3Normalize(u) == 0) continue;
        double dot = d3Dot(u, d);
        if (dot > best) {
            best = dot;
            kept = d3Length(cand);
        }
    }
    // Example, a cube of side 2: ck is √3 ≈ 1.73. The face diagonals win with cosine 0.816 (edges
    // give 0.577), so kept = r = 2.83 and the eye sits 3.39 from the centre.
    double r = std::max(ck, kept);
    a.pers.eye = {c.x - 1.2 * r * d.x, c.y - 1.2 * r * d.y, c.z - 1.2 * r * d.z};
    a.pers.centre = c;
    // A 28 mm lens, about 64 degrees.
    a.pers.angle = g3LensToAngle(28);
    a.pers.aspect = (a.width > 0 && a.height > 0) ? static_cast<double>(a.width) / a.height : 1.0;
    persNearFar(a.pers);
}

// The first point seeds both corners. Later points only widen them.
void mergePoint(G3SceneBox& box, bool& any, const D3Vector& p) {
    if (!any) {
        box.min = box.max = p;
        any = true;
        return;
    }
    box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z)};
    box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z)};
}

// Bits 0, 1 and 2 of i choose max or min on x, y and z for the eight corners of the group's box.
// Each corner is transformed by m, so a rotated group adds the axis-aligned hull of its turned
// box. Corners that come out non-finite are left out.
void mergeBox(G3SceneBox& box, bool& any, const D3Box& b, const D3Matrix& m) {
    if (!b.valid) return;
    for (int i = 0; i < 8; ++i) {
        D3Vector p{i & 1 ? b.xmax : b.xmin, i & 2 ? b.ymax : b.ymin, i & 4 ? b.zmax : b.zmin};
        D3Vector w = d3TransformPoint(p, m);
        if (d3IsFinite(w)) mergePoint(box, any, w);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------

G3Camera g3DefaultCamera() {
    // Only the angle is set here; every other value comes from G3Camera's default member values.
    G3Camera c;
    c.angle = g3LensToAngle(28);
    return c;
}

// The name is not among the 13 values, so it stays as a default-constructed G3Camera has it;
// g3CameraToValues likewise drops it.
G3Camera g3CameraFromValues(const std::array<double, 13>& v) {
    G3Camera c;
    c.eye = {v[0], v[1], v[2]};
    c.centre = {v[3], v[4], v[5]};
    c.up = {v[6], v[7], v[8]};
    c.angle = v[9];
    c.aspect = v[10];
    c.nearDist = v[11];
    c.farDist = v[12];
    return c;
}

std::array<double, 13> g3CameraToValues(const G3Camera& c) {
    return {c.eye.x, c.eye.y, c.eye.z, c.centre.x, c.centre.y, c.centre.z, c.up.x,
            c.up.y,  c.up.z,  c.angle, c.aspect,   c.nearDist, c.farDist};
}

// Twice the half-angle atan(17.5 / f), converted with 360 / pi. A 28 mm lens gives atan(0.625) ≈
// 0.5586 rad, about 64.0 degrees. NaN fails f > 0 and also gives 180.
double g3LensToAngle(double f) {
    if (!(f > 0)) return 180;
    return std::atan(17.5 / f) * kDegreesPerHalfRadian;
}

double g3AngleToLens(double angle) {
    // angle * pi / 360 is the half angle in radians, so 64.0 degrees returns about 28 mm. NaN
    // fails the range test and gives 0.
    if (!(angle > 0 && angle < 180)) return 0;
    return 17.5 / std::tan(angle * kPi / 360.0);
}

// Without a draw area it returns 0 silently. An unknown code shows the message box and keeps the
// old mode.
int g3SetViewMode(int code) {
    G3Drawarea* a = current();
    if (!a) return 0;
    if (!isViewCode(code)) {
        badViewBox(code);
        return 0;
    }
    a->viewMode = code;
    g3FitWholeScene();
    return 1;
}

int g3GetViewMode() {
    const G3Drawarea* a = current();
    return a ? a->viewMode : 0;
}

// The scene box is computed here only when it is not valid; a valid box is reused as it stands.
// fitOrtho sets only the sides, so orthographic fits need g3SetOrthoNearFar afterwards. The
// perspective fit sets near and far itself.
void g3FitWholeScene() {
    G3Drawarea* a = current();
    if (!a) return;
    if (!a->sceneBox.valid) g3ComputeSceneBox();
    if (a->viewMode == G3_VIEW_PERSPECTIVE) {
        fitPerspective(*a);
    } else {
        fitOrtho(*a);
        g3SetOrthoNearFar();
    }
    g3SetViewMatrices();
}

void g3SetCameraPers(const G3Camera* camera) {
    G3Drawarea* a = current();
    if (!a) return;
    // Null zeroes the camera but keeps the current view mode and does not rebuild the matrices.
    if (!camera) {
        a->pers = zeroCamera();
        return;
    }
    a->viewMode = G3_VIEW_PERSPECTIVE;
    a->pers = *camera;
    // The limit is checked on size(), the string's byte count. Message 3375 is shown before
    // utf8Truncate shortens the name.
    if (a->pers.name.size() >= 80) {
        z3Message(3375);
        a->pers.name = platform::utf8Truncate(a->pers.name, 79);
    }
    g3SetViewMatrices();
}

int g3GetCameraPers(G3Camera& out) {
    const G3Drawarea* a = current();
    // In an orthographic mode the stored pers values are not returned, even though they are still
    // kept.
    if (!a || a->viewMode != G3_VIEW_PERSPECTIVE) {
        out = zeroCamera();
        return 0;
    }
    out = a->pers;
    return 1;
}

int g3SetOrthoView(int code, const G3OrthoBox& box) {
    G3Drawarea* a = current();
    // The box is stored exactly as given, with no fit and no near and far recomputation. In the
    // projection, usableRange mends an empty or non-finite box.
    if (!a || !isViewCode(code) || code == G3_VIEW_PERSPECTIVE) return 0;
    a->viewMode = code;
    a->ortho = box;
    g3SetViewMatrices();
    return 1;
}

int g3GetOrthoView(int& code, G3OrthoBox& box) {
    const G3Drawarea* a = current();
    if (!a || a->viewMode == G3_VIEW_PERSPECTIVE) return 0;
    code = a->viewMode;
    box = a->ortho;
    return 1;
}

void g3SetAutoNearFar(bool on) {
    // Held in the program-wide draw state, not per draw area.
    g3detail::drawState().autoNearFar = on;
}

bool g3GetAutoNearFar() {
    return g3detail::drawState().autoNearFar;
}

void g3ComputeSceneBox() {
    G3Drawarea* a = current();
    if (!a) return;
    G3SceneBox box;
    bool any = false;
    // Each reference with a null group is reported (message 1062) and skipped, as is one whose
    // serial no longer matches a live group. d3TraverseGroup visits each tree with the matrix it
    // passes for each group, and every group's box is merged corner by corner.
    for (const G3GroupRef& ref : a->groups) {
        if (!ref.group) {
            z3Message(1062, "g3drl::setGroupBox");
            continue;
        }
        if (!d3IsGroupAlive(ref.group, ref.serial)) continue;
        d3TraverseGroup(ref.group, [&](D3Group* g, const D3Matrix& m) {
            mergeBox(box, any, g->box, m);
            return 1;
        });
    }
    // With no usable corner the box is reset to G3SceneBox{}, dropping any earlier extent.
    if (any)
        box.valid = true;
    else
        box = G3SceneBox{};
    a->sceneBox = box;
    // Near and far follow the new box at once, even before any fit.
    g3SetOrthoNearFar();
}

// Finds the scene's depth range along the orthographic viewing direction, then triples it about
// its middle. A plan view of a box from z 0 to 10 gives lo -10 and hi 20, stored as nearDist 20
// and farDist -10.
void g3SetOrthoNearFar() {
    G3Drawarea* a = current();
    if (!a) return;
    const G3SceneBox& b = a->sceneBox;
    double lo = 0, hi = 0;
    if (b.valid && a->viewMode != G3_VIEW_PERSPECTIVE) {
        switch (a->viewMode) {
        case G3_VIEW_SOUTH:
            lo = -b.max.y, hi = -b.min.y;
            break;
        case G3_VIEW_PLAN:
            lo = b.min.z, hi = b.max.z;
            break;
        case G3_VIEW_EAST:
            lo = b.min.x, hi = b.max.x;
            break;
        case G3_VIEW_NORTH:
            lo = b.min.y, hi = b.max.y;
            break;
        case G3_VIEW_WEST:
            lo = -b.max.x, hi = -b.min.x;
            break;
        default:
            z3Message(1337);
        }
    } else {
        // Without a valid box, or in perspective, a fixed ±1 range is used, with its order chosen
        // by view.
        switch (a->viewMode) {
        case G3_VIEW_SOUTH:
        case G3_VIEW_WEST:
        case G3_VIEW_PERSPECTIVE:
            lo = 1, hi = -1;
            break;
        case G3_VIEW_PLAN:
        case G3_VIEW_EAST:
        case G3_VIEW_NORTH:
            lo = -1, hi = 1;
            break;
        default:
            z3Message(1337);
        }
    }
    // A range narrower than 0.0001 is padded by 0.0001 each way before tripling.
    if (hi - lo < 0.0001) hi += 0.0001, lo -= 0.0001;
    double m = (lo + hi) / 2;
    lo += 2 * (lo - m);
    hi += 2 * (hi - m);
    // Near takes the larger end and far the smaller. The projection negates both, so in the plan
    // example the visible world z runs from 20 down to -10.
    a->ortho.nearDist = hi;
    a->ortho.farDist = lo;
}

void g3SetPersNearFar() {
    // Changes only the stored camera; the matrices are not rebuilt until g3SetViewMatrices.
    if (G3Drawarea* a = current()) persNearFar(a->pers);
}

// ---------------------------------------------------------------------------------------------------
// Matrices

G3GlMatrix g3ProjectionMatrix(const G3Drawarea& a) {
    // Builds the gluPerspective or glOrtho matrix from the stored view, without touching OpenGL.
    G3GlMatrix m{};
    if (a.viewMode == G3_VIEW_PERSPECTIVE) {
        double angle = a.pers.angle, aspect = a.pers.aspect, n = a.pers.nearDist, f = a.pers.farDist;
        // A camera from a file or a zeroed one must still give a projection.
        if (!(angle > 0.001 && angle < 179.999)) angle = g3LensToAngle(28);
        if (!(aspect > 0) || !std::isfinite(aspect)) aspect = 1;
        if (!(n > 0) || !std::isfinite(n)) n = 1;
        if (!(f > n) || !std::isfinite(f)) f = n * 1000;
        // angle * pi / 360 is half the field of view. For 64 degrees cot is 1.6, and a 2:1 aspect
        // gives m[0] = 0.8.
        double cot = 1.0 / std::tan(angle * kPi / 360.0);
        m[0] = cot / aspect;
        m[5] = cot;
        m[10] = (f + n) / (n - f);
        m[11] = -1;
        m[14] = 2 * f * n / (n - f);
    } else {
        double l = a.ortho.left, r = a.ortho.right, b = a.ortho.bottom, t = a.ortho.top;
        // The box holds near and far in the opposite sense to glOrtho, so both are negated.
        // usableRange then mends each axis on its own.
        double n = -a.ortho.nearDist, f = -a.ortho.farDist;
        usableRange(l, r);
        usableRange(b, t);
        usableRange(n, f);
        m[0] = 2 / (r - l);
        m[5] = 2 / (t - b);
        m[10] = -2 / (f - n);
        m[12] = -(r + l) / (r - l);
        m[13] = -(t + b) / (t - b);
        m[14] = -(f + n) / (f - n);
        m[15] = 1;
    }
    return allFinite(m) ? m : d3MatrixIdentity();
}

// The model's row-vector matrices are, as arrays, OpenGL's column-major matrices of the same
// transform: the elevations turn the ground about z first, then tip it up about x.
G3GlMatrix g3ModelviewMatrix(const G3Drawarea& a) {
    G3GlMatrix m = d3MatrixIdentity();
    switch (a.viewMode) {
    case G3_VIEW_PERSPECTIVE:
        // Perspective uses the camera's eye, centre and up; the elevations use fixed rotations and
        // ignore the camera.
        m = lookAt(a.pers.eye, a.pers.centre, a.pers.up);
        break;
    case G3_VIEW_SOUTH:
        m = d3MatrixRotation(-90, 1, 0, 0);
        break;
    // The plan view keeps identity, looking down -z from above. Unknown codes also get identity.
    case G3_VIEW_PLAN:
        break;
    case G3_VIEW_EAST:
        m = d3MatrixMultiply(d3MatrixRotation(-90, 0, 0, 1), d3MatrixRotation(-90, 1, 0, 0));
        break;
    case G3_VIEW_NORTH:
        m = d3MatrixMultiply(d3MatrixRotation(180, 0, 0, 1), d3MatrixRotation(-90, 1, 0, 0));
        break;
    case G3_VIEW_WEST:
        m = d3MatrixMultiply(d3MatrixRotation(90, 0, 0, 1), d3MatrixRotation(-90, 1, 0, 0));
        break;
    default:
        break;
    }
    return allFinite(m) ? m : d3MatrixIdentity();
}

namespace g3detail {

void loadViewMatrices(const G3Drawarea& a) {
    // Without a current context nothing is loaded, and the stored matrices are left as they are.
    // The model-view is loaded last, so its matrix mode stays selected for drawing.
    if (!hasCurrentContext()) return;
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(a.projection.data());
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(a.modelview.data());
}

} // namespace g3detail

void g3SetViewMatrices() {
    G3Drawarea* a = current();
    if (!a) return;
    // An invalid mode is reported, but matrices are still built: the orthographic branch of the
    // projection and an identity model-view.
    if (!isViewCode(a->viewMode)) badViewBox(a->viewMode);
    a->projection = g3ProjectionMatrix(*a);
    a->modelview = g3ModelviewMatrix(*a);
    g3detail::loadViewMatrices(*a);
}
