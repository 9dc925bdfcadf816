// Grid, coordinate axes, scale bar, camera marker and bitmap text.
#include "render/overlays.h"

#include "render/view.h"

#include "font8x13.h"
#include "state.h"

#include <GL/gl.h>

#include <cmath>
#include <string>

namespace g3detail {

// Saves the projection and the modelview and maps (0, 0) to the lower left and (width, height) to
// the upper right; the destructor pops both again, and either way the matrix mode is left at
// GL_MODELVIEW.
FlatProjection::FlatProjection(double width, double height) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

FlatProjection::~FlatProjection() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

} // namespace g3detail

namespace {

// Null unless there is both a current draw area and a current GL context, so every draw function
// below returns early otherwise.
G3Drawarea* drawable() {
    G3Drawarea* a = g3CurrentDrawareaRecord();
    return a && g3detail::hasCurrentContext() ? a : nullptr;
}

void color(const G3Drawarea& a, int slot) {
    glColor4fv(a.colors[static_cast<std::size_t>(slot)].data());
}

// The point p moved a along s and b along f.
D3Vector along(const D3Vector& p, const D3Vector& s, double a, const D3Vector& f, double b) {
    return {p.x + s.x * a + f.x * b, p.y + s.y * a + f.y * b, p.z + s.z * a + f.z * b};
}

void vertex(const D3Vector& p) {
    glVertex3d(p.x, p.y, p.z);
}

} // namespace

// The forward axis is centre minus eye and the side axis is forward cross up, both normalised. The
// horizontal half-angle comes from the vertical angle and the aspect: angle 90 and aspect 1 give
// atan(tan 45° · 1) = 45°. Each edge point is the eye plus the full forward reach turned by ± that
// angle about up.
int g3SetCameraMarker(const G3Camera& camera) {
    G3Drawarea* a = g3CurrentDrawareaRecord();
    if (!a) return 0;
    D3Vector f = d3Sub(camera.centre, camera.eye);
    double length = d3Length(f);
    D3Vector up = camera.up;
    if (!std::isfinite(length) || d3Normalize(f) == 0 || d3Normalize(up) == 0) return 0;
    D3Vector s = d3Cross(f, up);
    if (d3Normalize(s) == 0) return 0;
    G3CameraMarker& m = a->marker;
    m.camera = camera;
    m.length = length;
    m.forward = f;
    m.side = s;
    m.halfAngle = std::atan(std::tan(camera.angle * D3_DEGREE / 2) * camera.aspect) / D3_DEGREE;
    D3Vector reach{f.x * length, f.y * length, f.z * length};
    D3Vector l = d3TransformVector(reach, d3MatrixRotation(m.halfAngle, up.x, up.y, up.z));
    D3Vector r = d3TransformVector(reach, d3MatrixRotation(-m.halfAngle, up.x, up.y, up.z));
    m.leftEdge = {camera.eye.x + l.x, camera.eye.y + l.y, camera.eye.z + l.z};
    m.rightEdge = {camera.eye.x + r.x, camera.eye.y + r.y, camera.eye.z + r.z};
    m.set = true;
    return 1;
}

// Cells across the box are w / g, so the view needs 5 w / g pixels: a box 100 units wide with
// spacing 1 needs 500 pixels, and a 400-pixel area is too dense. A spacing that is not positive,
// or a box that is not finite, also counts as too dense, so that grid is never drawn.
bool g3GridTooDense(const G3Drawarea& a) {
    double g = a.gridSpacing;
    double w = a.ortho.right - a.ortho.left, h = a.ortho.top - a.ortho.bottom;
    if (!(g > 0) || !std::isfinite(w) || !std::isfinite(h)) return true;
    return a.width < 5 * w / g || a.height < 5 * h / g;
}

void g3DrawGrid() {
    G3Drawarea* a = drawable();
    if (!a || !a->flags[G3_FLAG_GRID] || a->viewMode == G3_VIEW_PERSPECTIVE || g3GridTooDense(*a)) return;
    const G3OrthoBox& b = a->ortho;
    double g = a->gridSpacing;
    // The plane through the middle of the depth range, drawn in eye coordinates: there the screen's
    // directions are x and y whatever the view.
    double depth = (b.nearDist + b.farDist) / 2;
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glLineWidth(1);
    color(*a, G3_COLOR_GRID);
    glPushMatrix();
    glLoadIdentity();
    glBegin(GL_LINES);
    // Starts at the multiple of g at or below the left edge (left -2.5 and g 1 start at -3) and
    // stops before the right edge.
    for (double k = std::floor(b.left / g); k * g < b.right; k += 1) {
        glVertex3d(k * g, b.bottom, depth);
        glVertex3d(k * g, b.top, depth);
    }
    for (double k = std::floor(b.bottom / g); k * g < b.top; k += 1) {
        glVertex3d(b.left, k * g, depth);
        glVertex3d(b.right, k * g, depth);
    }
    glEnd();
    glPopMatrix();
    // Lighting and depth test are switched back on whatever they were before the call.
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
}

void g3DrawAxes() {
    G3Drawarea* a = drawable();
    if (!a || !a->flags[G3_FLAG_AXES]) return;
    // Each axis runs from -1e6 to 1e6 through the origin, long enough to cross any usual view.
    const double far = 1e6;
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glLineWidth(3);
    glBegin(GL_LINES);
    if (a->viewMode != G3_VIEW_EAST) {
        color(*a, G3_COLOR_X_AXIS);
        glVertex3d(-far, 0, 0);
        glVertex3d(far, 0, 0);
    }
    if (a->viewMode != G3_VIEW_SOUTH) {
        color(*a, G3_COLOR_Y_AXIS);
        glVertex3d(0, -far, 0);
        glVertex3d(0, far, 0);
    }
    if (a->viewMode != G3_VIEW_PLAN) {
        color(*a, G3_COLOR_Z_AXIS);
        glVertex3d(0, 0, -far);
        glVertex3d(0, 0, far);
    }
    glEnd();
    glLineWidth(1);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
}

// A tenth of the width climbs the steps 1, 5, 10, 50, ...: width 37 gives v = 3.7, which passes 1
// and stops at 5; width 7 gives v = 0.7 and the bar 1; width 1 gives v = 0.1 and no bar. Past 10^9
// units no bar is drawn.
int g3ScaleBarLength(double width) {
    if (!std::isfinite(width) || width < 0.0001) return 0;
    double v = 0.1 * width;
    if (v < 0.2) return 0;
    // 1, 5, 10, 50, 100, ...; a length that no longer fits the label's integer means no bar.
    long long n = 1;
    for (;;) {
        if (v <= static_cast<double>(n)) break;
        n *= 5;
        if (v < static_cast<double>(n)) break;
        n *= 2;
        if (n > 1000000000LL) return 0;
    }
    return static_cast<int>(n);
}

void g3DrawScaleBar() {
    G3Drawarea* a = drawable();
    if (!a || !a->flags[G3_FLAG_SCALE_BAR] || a->viewMode == G3_VIEW_PERSPECTIVE) return;
    double w = a->ortho.right - a->ortho.left;
    int n = g3ScaleBarLength(w);
    if (n == 0) return;
    // The bar's right end as a fraction of the view: it starts at 0.075 and n units are n / w of
    // the box width, so w = 37 and n = 5 give x2 ≈ 0.21.
    double x2 = 0.075 + n / w;
    // A unit square over the view, so every coordinate below is a fraction of its width or height;
    // the matrices come back when this leaves scope at the end of the function.
    const g3detail::FlatProjection flat(1, 1);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glLineWidth(2);
    color(*a, G3_COLOR_SCALE_BAR);
    glBegin(GL_LINES);
    glVertex2d(0.075, 0.05);
    glVertex2d(0.075, 0.1);
    glVertex2d(0.075, 0.075);
    glVertex2d(x2, 0.075);
    glVertex2d(x2, 0.05);
    glVertex2d(x2, 0.1);
    glEnd();
    // The label sits just right of the bar's end, a little below its middle line.
    glRasterPos2d(x2 + 0.01, 0.07);
    g3DrawText(std::to_string(n));
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glLineWidth(1);
}

void g3DrawCameraMarker() {
    G3Drawarea* a = drawable();
    if (!a || !a->flags[G3_FLAG_CAMERA_MARKER] || a->viewMode == G3_VIEW_PERSPECTIVE || !a->marker.set)
        return;
    const G3CameraMarker& m = a->marker;
    const D3Vector& eye = m.camera.eye;
    const D3Vector& centre = m.camera.centre;
    // The marker's unit is a tenth of the eye-to-centre distance, so it grows and shrinks with the
    // camera's reach.
    double u = 0.1 * m.length;
    glDisable(GL_LIGHTING);
    glLineWidth(2);
    color(*a, G3_COLOR_CAMERA_MARKER);
    // The camera body behind the eye, as (side, forward) multiples of u.
    static const double outline[9][2] = {{0.25, 0}, {-0.25, 0},  {-0.25, -0.5}, {-0.5, -0.5}, {-0.5, -1},
                                         {0.5, -1}, {0.5, -0.5}, {0.25, -0.5},  {0.25, 0}};
    glBegin(GL_LINE_STRIP);
    for (const auto& p : outline)
        vertex(along(eye, m.side, p[0] * u, m.forward, p[1] * u));
    glEnd();
    glBegin(GL_LINES);
    // Three lines out of the eye: to the centre and to both edges of the field of view.
    vertex(eye);
    vertex(centre);
    vertex(eye);
    vertex(m.leftEdge);
    vertex(eye);
    vertex(m.rightEdge);
    glEnd();
    // A square of side u/2 around the centre.
    D3Vector p = along(centre, m.side, 0.25 * u, m.forward, 0.25 * u);
    glBegin(GL_LINE_STRIP);
    vertex(p);
    p = along(p, m.side, -0.5 * u, m.forward, 0);
    vertex(p);
    p = along(p, m.side, 0, m.forward, -0.5 * u);
    vertex(p);
    p = along(p, m.side, 0.5 * u, m.forward, 0);
    vertex(p);
    p = along(p, m.side, 0, m.forward, 0.5 * u);
    vertex(p);
    glEnd();
    glLineWidth(1);
    glEnable(GL_LIGHTING);
}

void g3DrawText(const std::string& text) {
    if (!g3detail::hasCurrentContext()) return;
    // Each glyph row is one byte for the 8-pixel width, so the unpack alignment must be 1, not the
    // default 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (unsigned char c : text) {
        const std::uint8_t* rows = g3FontGlyph(c);
        // Draws the 8x13 glyph two rows below the raster position and moves it 10 pixels right; a
        // character with no glyph draws nothing and does not move it.
        if (rows) glBitmap(8, 13, 0, 2, 10, 0, rows);
    }
}
