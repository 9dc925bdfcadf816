#include "render/path_overlay.h"

#include "render/drawarea.h"

#include "state.h"

#include <GL/gl.h>

namespace {

struct PathOverlay {
    std::vector<D3Vector> controls;
    std::vector<D3Vector> frames;
};

PathOverlay& overlay() {
    static PathOverlay o;
    return o;
}

} // namespace

void g3SetPathOverlay(std::vector<D3Vector> controls, std::vector<D3Vector> frames) {
    overlay().controls = std::move(controls);
    overlay().frames = std::move(frames);
}

const std::vector<D3Vector>& g3GetPathOverlayControls() { return overlay().controls; }
const std::vector<D3Vector>& g3GetPathOverlayFrames() { return overlay().frames; }

void g3ResetPathOverlay() { overlay() = PathOverlay{}; }

void g3DrawPathOverlay() {
    G3Drawarea* a = g3CurrentDrawareaRecord();
    if (!a || !g3detail::hasCurrentContext() || !a->flags[G3_FLAG_PATH] || a->viewMode == G3_VIEW_PERSPECTIVE)
        return;
    const PathOverlay& o = overlay();
    if (o.controls.empty() && o.frames.empty()) return;
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    if (o.frames.size() >= 2) {
        glLineWidth(2);
        glColor4fv(a->colors[G3_COLOR_PATH_LINE].data());
        glBegin(GL_LINE_STRIP);
        for (const D3Vector& p : o.frames)
            glVertex3d(p.x, p.y, p.z);
        glEnd();
    }
    glPointSize(7);
    glColor4fv(a->colors[G3_COLOR_PATH_MARKER].data());
    glBegin(GL_POINTS);
    for (const D3Vector& p : o.controls)
        glVertex3d(p.x, p.y, p.z);
    glEnd();
    glPointSize(1);
    glLineWidth(1);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
}
