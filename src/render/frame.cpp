// The OpenGL start state of a draw area, the clear, the frame around the scene, and the one-time
// probe of the framebuffer's bits with its log.
#include "render/drawarea.h"

#include "env/config/environment.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "render/path_overlay.h"
#include "render/sketch_overlay.h"
#include "platform/ui.h"
#include "render/overlays.h"
#include "render/scene_draw.h"
#include "render/view.h"

#include "state.h"

#include <GL/gl.h>

#include <array>
#include <string>

using g3detail::drawState;

// Sets the fixed-function state a new context starts with and returns 1, or returns 0 and changes
// nothing when no context is current; the texture parameters apply to whichever 2D texture is
// bound at the time.
int g3InitializeWindow() {
    if (!g3detail::hasCurrentContext()) return 0;
    glShadeModel(GL_SMOOTH);
    glEnable(GL_LIGHTING);
    const GLfloat ambient[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glAlphaFunc(GL_NOTEQUAL, 0.0f); // enabled per textured face
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    // Black is only the starting clear colour; g3Clear replaces it with the draw area's background
    // before each clear.
    glClearColor(0, 0, 0, 1);
    glClearStencil(0);
    glClearAccum(0, 0, 0, 1);
    glEnable(GL_NORMALIZE);
    return 1;
}

void g3Clear() {
    G3Drawarea* a = g3CurrentDrawareaRecord();
    if (!a) return;
    // The rubber band is dropped before the context check, so it is reset even when nothing can be
    // cleared.
    a->rubberBand = false;
    if (!g3detail::hasCurrentContext()) return;
    const G3Rgba& c = a->colors[G3_COLOR_BACKGROUND];
    glClearColor(c[0], c[1], c[2], c[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void g3SetSceneDrawer(G3SceneDrawer drawer) {
    drawState().drawer = std::move(drawer);
}

// The view matrices are set before the scene is drawn, so both the drawer and the default scene
// see the current view; the overlays follow in a fixed order and glFlush ends the frame.
void g3Draw() {
    if (!g3CurrentDrawareaRecord() || !g3detail::hasCurrentContext()) return;
    g3SetViewMatrices();
    if (drawState().drawer)
        drawState().drawer();
    else
        g3DrawFrameScene();
    // The drawer may have switched draw areas; the overlays belong to the one being drawn.
    if (!g3CurrentDrawareaRecord()) return;
    g3DrawPathOverlay();
    g3DrawSketchOverlay();
    g3DrawCameraMarker();
    g3DrawScaleBar();
    g3DrawRubberBand();
    glFlush();
}

// ---------------------------------------------------------------------------------------------------
// Buffer probe

namespace {

struct BufferBits {
    GLenum name;
    const char* label;
};

} // namespace

// Reads the bit counts of the framebuffer in the current context, logs them when a temporary
// directory is set, and stores the accumulation size and pass count on the area.
void g3ProbeBuffers(G3Drawarea& area) {
    // Values start negative so that a failed query shows as one.
    GLint accum[4] = {-1, -1, -1, -1};
    glGetIntegerv(GL_ACCUM_RED_BITS, &accum[0]);
    glGetIntegerv(GL_ACCUM_GREEN_BITS, &accum[1]);
    glGetIntegerv(GL_ACCUM_BLUE_BITS, &accum[2]);
    glGetIntegerv(GL_ACCUM_ALPHA_BITS, &accum[3]);
    // The six labels are written to the log in this order, before the four accumulation lines.
    static const std::array<BufferBits, 6> planes{{{GL_RED_BITS, "GL_RED_BITS"},
                                                   {GL_GREEN_BITS, "GL_GREEN_BITS"},
                                                   {GL_BLUE_BITS, "GL_BLUE_BITS"},
                                                   {GL_ALPHA_BITS, "GL_ALPHA_BITS"},
                                                   {GL_DEPTH_BITS, "GL_DEPTH_BITS"},
                                                   {GL_STENCIL_BITS, "GL_STENCIL_BITS"}}};
    GLint bits[6] = {-1, -1, -1, -1, -1, -1};
    for (std::size_t i = 0; i < planes.size(); ++i)
        glGetIntegerv(planes[i].name, &bits[i]);

    // The log goes to the program's directory for temporary files; without one it is skipped.
    if (auto dir = e3GetEnvText(EnvKey::TEMP_PATH); dir && !dir->empty()) {
        std::string log = "GL initialize log\n";
        for (std::size_t i = 0; i < planes.size(); ++i)
            log += std::string(planes[i].label) + " = " + std::to_string(bits[i]) + "\n";
        static const char* const accumLabels[4] = {"GL_ACCUM_RED_BITS", "GL_ACCUM_GREEN_BITS",
                                                   "GL_ACCUM_BLUE_BITS", "GL_ACCUM_ALPHA_BITS"};
        for (int i = 0; i < 4; ++i)
            log += std::string(accumLabels[i]) + " = " + std::to_string(accum[i]) + "\n";
        platform::writeFileAtomic(platform::joinPath(*dir, "@GlogL.txt"), log);
    }

    // The sum turns negative only when failed queries outweigh the others: four failures give -4,
    // so the box is shown and the capacity becomes 0. A context without an accumulation buffer
    // gives 0 and shows no box.
    int capacity = accum[0] + accum[1] + accum[2] + accum[3];
    if (capacity < 0) {
        uiMessageBox("OpenGL初期化失敗", "ACCUM BITS");
        capacity = 0;
    }
    area.accumBits = capacity;
    // Totals below 9 are used as the pass count as they are, and larger ones give 4: 8 bits give 8
    // passes, 64 bits (16 per channel) give 4, and 0 gives 0.
    area.aaPasses = capacity < 9 ? capacity : 4;
}
