// The rubber band of a drag: an outline that inverts the pixels under it, so that drawing it a second
// time gives back exactly what was there.
#include "render/scene_draw.h"

#include "draw_state.h"
#include "state.h"

#include <GL/gl.h>

namespace {

void drawBand(const G3Drawarea& a) {
    const auto& r = a.rubberRect;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    {
        const g3detail::FlatProjection flat(1, 1);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ZERO);
        glLineWidth(1);
        g3detail::setColor({1, 1, 1, 1});
        glBegin(GL_LINE_LOOP);
        glVertex2f(r[0], r[1]);
        glVertex2f(r[2], r[1]);
        glVertex2f(r[2], r[3]);
        glVertex2f(r[0], r[3]);
        glEnd();
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glFlush();
}

} // namespace

void g3DrawRubberBand() {
    const G3Drawarea* a = g3CurrentDrawareaRecord();
    if (!a || !a->rubberBand || !g3detail::hasCurrentContext()) return;
    drawBand(*a);
}

void g3SetRubberBand(float x0, float y0, float x1, float y1) {
    G3Drawarea* a = g3CurrentDrawareaRecord();
    if (!a) return;
    const bool context = g3detail::hasCurrentContext();
    GLboolean doubleBuffered = GL_FALSE;
    if (context) {
        glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
        // What is on the screen is in the front buffer; a single buffer is both.
        if (doubleBuffered) glDrawBuffer(GL_FRONT);
        if (a->rubberBand) drawBand(*a);
    }
    a->rubberRect = {x0, y0, x1, y1};
    a->rubberBand = true;
    if (context) {
        drawBand(*a);
        if (doubleBuffered) glDrawBuffer(GL_BACK);
    }
}
