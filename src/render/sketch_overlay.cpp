/*
 * Holds the one sketch in a function-local static; setting moves the new one in, and reset puts
 * back an empty one. Drawing needs a draw area, a current rendering context and a view that is not
 * the perspective. drawPlanMarks turns off lighting, depth test and texturing, draws the line and
 * then the dots, and afterwards restores line width, point size, depth test and lighting.
 */
#include "render/sketch_overlay.h"

#include "render/drawarea.h"

#include "state.h"

#include <GL/gl.h>

namespace {

G3Sketch& sketch() {
    static G3Sketch s;
    return s;
}

} // namespace

void g3SetSketchOverlay(G3Sketch s) { sketch() = std::move(s); }

const G3Sketch& g3GetSketchOverlay() { return sketch(); }

void g3ResetSketchOverlay() { sketch() = G3Sketch{}; }

void g3DrawSketchOverlay() {
    G3Drawarea* a = g3CurrentDrawareaRecord();
    if (!a || !g3detail::hasCurrentContext() || a->viewMode == G3_VIEW_PERSPECTIVE) return;
    const G3Sketch& s = sketch();
    if (s.points.empty() && s.line.empty()) return;
    g3detail::drawPlanMarks(*a, s.line, s.closed, s.points);
}

void g3detail::drawPlanMarks(const G3Drawarea& a, const std::vector<D3Vector>& line, bool closed,
                             const std::vector<D3Vector>& points) {
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    // A line of a single point is skipped, but the points are still drawn as dots.
    if (line.size() >= 2) {
        glLineWidth(2);
        glColor4fv(a.colors[G3_COLOR_PATH_LINE].data());
        glBegin(closed ? GL_LINE_LOOP : GL_LINE_STRIP);
        for (const D3Vector& p : line)
            glVertex3d(p.x, p.y, p.z);
        glEnd();
    }
    glPointSize(7);
    glColor4fv(a.colors[G3_COLOR_PATH_MARKER].data());
    glBegin(GL_POINTS);
    for (const D3Vector& p : points)
        glVertex3d(p.x, p.y, p.z);
    glEnd();
    glPointSize(1);
    glLineWidth(1);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
}
