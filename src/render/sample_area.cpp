/*
 * Keeps a table of registered preview windows, the index of the selected one, and one rendering
 * context that all of them share and that is made for whichever window is being drawn.
 * wg3sEntryDrawarea adds a window and selects it, and wg3sAssignDrawarea makes the shared context
 * current on a window, building a fresh one unless it is already current there; a null window
 * releases it again. The setters write into the selected record, so a window must be selected
 * before they are called.
 */
#include "render/sample_area.h"

#include "image/image.h"
#include "platform/ui.h"

#include "state.h"

#include <GL/gl.h>

#include <algorithm>

namespace {

// current is -1 or an index into areas; contextSurface names the window the context was last made
// current on, so that removing or destroying that window also deletes the context.
struct SampleState {
    std::vector<G3SampleArea> areas;
    int current = -1;
    // The one context of all sample areas, and the surface it was made for.
    std::unique_ptr<Wg3Context> context;
    Wg3Surface* contextSurface = nullptr;
};

// A function-local static, built on first use and shared by every function below.
SampleState& sampleState() {
    static SampleState state;
    return state;
}

int findArea(const Wg3Surface* surface) {
    const auto& areas = sampleState().areas;
    for (std::size_t i = 0; i < areas.size(); ++i)
        if (areas[i].surface == surface) return static_cast<int>(i);
    return -1;
}

void deleteSampleContext() {
    auto& s = sampleState();
    // The pointer is handed to forgetContext while it is still valid, and only then freed.
    g3detail::forgetContext(s.context.get());
    s.context.reset();
    s.contextSurface = nullptr;
}

bool sampleContextCurrent() {
    const auto& b = g3detail::bindingState();
    const auto& s = sampleState();
    // True only when the sample context exists, the binding records it as current, and some
    // context is current.
    return s.context && b.currentContext == s.context.get() && g3detail::hasCurrentContext();
}

} // namespace

namespace g3detail {

// Drops the context when it was made for this window, then the window's area if it has one.
void sampleSurfaceDestroyed(Wg3Surface* surface) {
    auto& s = sampleState();
    if (s.contextSurface == surface) deleteSampleContext();
    if (findArea(surface) >= 0) wg3sRemoveDrawarea(surface);
}

} // namespace g3detail

int wg3sEntryDrawarea(Wg3Surface* surface, std::unique_ptr<Wg3Context> context) {
    auto& s = sampleState();
    // The binding makes its own context when it draws.
    g3detail::forgetContext(context.get());
    // The handed-in context is discarded even when registration then fails.
    context.reset();
    if (!surface || findArea(surface) >= 0) return 0;
    // With G3S_AREA_MAX at 20, the 21st registration fails.
    if (static_cast<int>(s.areas.size()) >= G3S_AREA_MAX) {
        // The program ends after this: its caller reports the failed step.
        uiMessageBox("sdrawareaCount >= AREA_MAX", "wg3swal.c::wg3sEntryDrawarea()");
        return 0;
    }
    G3SampleArea area;
    area.surface = surface;
    area.width = surface->width();
    area.height = surface->height();
    s.areas.push_back(std::move(area));
    // The new area is the last one, so it becomes current at index size - 1.
    s.current = static_cast<int>(s.areas.size()) - 1;
    return 1;
}

int wg3sRemoveDrawarea(Wg3Surface* surface) {
    auto& s = sampleState();
    int k = findArea(surface);
    if (k < 0) return 0;
    if (s.contextSurface == surface) deleteSampleContext();
    s.areas.erase(s.areas.begin() + k);
    // Keeps current on the same record: with areas A, B, C and C current (2), removing B (k = 1)
    // makes current 1, still C. Removing the current area leaves none selected.
    if (s.current == k)
        s.current = -1;
    else if (s.current > k)
        --s.current;
    return 1;
}

int wg3sAssignDrawarea(Wg3Surface* surface) {
    auto& s = sampleState();
    if (!surface) {
        deleteSampleContext();
        s.current = -1;
        return 1;
    }
    int k = findArea(surface);
    if (k < 0) {
        uiMessageBox("丁莫呼出", "wg3sAssignDrawarea");
        return 0;
    }
    // Already selected with the sample context current: 2 when it is current on this very window,
    // otherwise the same context is moved to this window and 3 is returned.
    if (k == s.current && sampleContextCurrent()) {
        if (g3detail::bindingState().currentSurface == surface) return 2;
        g3detail::releaseCurrent();
        if (!g3detail::makeCurrent(*surface, *s.context)) {
            uiMessageBox("wglMakeCurrent失敗２", "wg3AssignDrawarea");
            return 0;
        }
        s.contextSurface = surface;
        g3sSelectDrawarea(k);
        return 3;
    }
    if (k == s.current && g3detail::hasCurrentContext()) {
        // Someone else's context is current over a sample window: start again with a fresh one.
        uiMessageBox("後始末が悪い", "z3sAssignDrawarea");
        deleteSampleContext();
        g3detail::releaseCurrent();
        s.context = surface->createContext();
        if (!s.context || !g3detail::makeCurrent(*surface, *s.context)) {
            uiMessageBox("wglMakeCurrent失敗１", "wg3AssignDrawarea");
            deleteSampleContext();
            return 0;
        }
        s.contextSurface = surface;
        g3sSelectDrawarea(k);
        return 3;
    }
    // Any other case builds a new context; on failure no area is left selected.
    deleteSampleContext();
    g3detail::releaseCurrent();
    s.context = surface->createContext();
    if (!s.context || !g3detail::makeCurrent(*surface, *s.context)) {
        uiMessageBox("wglMakeCurrentに失敗３", "wg3sAssignDrawarea");
        deleteSampleContext();
        s.current = -1;
        return 0;
    }
    s.contextSurface = surface;
    // Adding 100 lets callers tell a new context from the 2 and 3 results.
    return 100 + g3sSelectDrawarea(k);
}

int wg3sDrawPreview(Wg3Surface* surface, const std::function<void()>& preview) {
    if (!wg3sAssignDrawarea(surface)) return 0;
    // Without a selected record the clear colour stays whatever OpenGL last had.
    if (G3SampleArea* a = g3sCurrentDrawareaRecord()) {
        const G3Rgba& c = a->clearColor;
        glClearColor(c[0], c[1], c[2], c[3]);
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (preview) preview();
    surface->swapBuffers();
    glFlush();
    // The null assign deletes the context and clears the selection, so the next preview of any
    // window takes the new-context path.
    wg3sAssignDrawarea(nullptr);
    return 1;
}

int g3sSelectDrawarea(int k) {
    auto& s = sampleState();
    // An index out of range also clears the selection.
    if (k < 0 || k >= static_cast<int>(s.areas.size())) {
        s.current = -1;
        return 0;
    }
    s.current = k;
    return 1;
}

int g3sGetDrawareaCount() {
    return static_cast<int>(sampleState().areas.size());
}

int g3sGetCurrentDrawarea() {
    return sampleState().current;
}

G3SampleArea* g3sCurrentDrawareaRecord() {
    auto& s = sampleState();
    // Null when nothing is selected or the index no longer fits the table.
    if (s.current < 0 || s.current >= static_cast<int>(s.areas.size())) return nullptr;
    return &s.areas[static_cast<std::size_t>(s.current)];
}

void g3SetSize(int width, int height) {
    if (width < 1) uiMessageBox("width<=0", "g3SetSize");
    if (height < 1) uiMessageBox("height<= 0", "g3SetSize");
    // Negative sizes are an error for the viewport; they count as 0.
    width = std::max(width, 0);
    // For example, a width of -5 shows the box and is stored as 0.
    height = std::max(height, 0);
    if (G3SampleArea* a = g3sCurrentDrawareaRecord()) {
        a->width = width;
        a->height = height;
    }
    // The record is updated even without a current context; only the viewport needs one.
    if (g3detail::hasCurrentContext()) glViewport(0, 0, width, height);
}

void g3sSetMaterial(const G3sMaterial& material) {
    G3SampleArea* a = g3sCurrentDrawareaRecord();
    if (!a) {
        uiMessageBox("痛っ", "g3sSetMaterial");
        return;
    }
    a->material = material;
}

void g3sSetMaterial(const D3Material& m) {
    // Only the five lighting values are copied; the area's ortho box, colours and texture are left
    // as they are.
    G3sMaterial s;
    s.ambient = m.ambient;
    s.diffuse = m.diffuse;
    s.specular = m.specular;
    s.emission = m.emission;
    s.shininess = m.shininess;
    g3sSetMaterial(s);
}

void g3sSetTexture(const RgbaImage* image) {
    G3SampleArea* a = g3sCurrentDrawareaRecord();
    if (!a) return;
    // make_shared copies the image, so the caller may free its own afterwards.
    a->texture = image ? std::make_shared<const RgbaImage>(*image) : nullptr;
}

void g3sSetClearColor(float r, float g, float b, float alpha) {
    if (G3SampleArea* a = g3sCurrentDrawareaRecord()) a->clearColor = {r, g, b, alpha};
}

int g3sInitializeWindow() {
    if (!g3detail::hasCurrentContext()) return 0;
    glShadeModel(GL_SMOOTH);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const GLfloat ambient[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glDepthFunc(GL_LESS);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glEnable(GL_TEXTURE_2D);
    // With the alpha test on, fragments whose alpha is exactly 0 are discarded.
    glAlphaFunc(GL_NOTEQUAL, 0.0f);
    glEnable(GL_ALPHA_TEST);
    return 1;
}

// Unlike the full start state, blending, texturing, the alpha test and the ambient light model are
// left untouched.
int g3sInitializeWindowLight() {
    if (!g3detail::hasCurrentContext()) return 0;
    glShadeModel(GL_SMOOTH);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glDepthFunc(GL_LESS);
    glEnable(GL_DEPTH_TEST);
    return 1;
}

void g3sReset() {
    auto& s = sampleState();
    // The context is deleted before the table is emptied, while its window can still be found.
    deleteSampleContext();
    s.areas.clear();
    s.current = -1;
}
