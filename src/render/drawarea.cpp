/*
 * Keeps the renderer's table of draw areas in one function-local static and implements the g3
 * calls that act on the current entry. Every call first resolves the current index through
 * current(), so with no current area, or a stale index, setters do nothing and getters return 0 or
 * null. g3Initialize empties the binding before the table, and g3Reset builds on it by replacing
 * the whole state and clearing the scene-drawing, fingerprint, hierarchy and overlay modules.
 * Creating an area makes it current, and removing one may pull the current index back.
 */
#include "render/drawarea.h"
#include "render/path_overlay.h"
#include "render/sketch_overlay.h"

#include "env/config/environment.h"
#include "platform/ui.h"
#include "render/sample_area.h"
#include "render/view.h"

#include "draw_state.h"
#include "face_bvh.h"
#include "fingerprint.h"
#include "state.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace g3detail {

// Built on first call and kept for the process, so every file that calls drawState() sees the same
// table.
DrawState& drawState() {
    static DrawState state;
    return state;
}

} // namespace g3detail

using g3detail::drawState;

namespace {

G3Drawarea* current() {
    auto& s = drawState();
    // The range check also turns the -1 left by g3Initialize, and an index beyond the end, into
    // null.
    if (s.cd < 0 || s.cd >= static_cast<int>(s.areas.size())) return nullptr;
    return &s.areas[static_cast<std::size_t>(s.cd)];
}

// Start values: texture, lights, background and foreground flags on, every other flag 0, and
// identity matrices until a view sets them.
G3Drawarea newDrawarea() {
    G3Drawarea a;
    a.flags.fill(0);
    a.flags[G3_FLAG_TEXTURE] = 1;
    a.flags[G3_FLAG_LIGHTS] = 1;
    a.flags[G3_FLAG_BACKGROUND] = 1;
    a.flags[G3_FLAG_FOREGROUND] = 1;
    a.colors = {{
        {0, 0, 0.3f, 1}, // background
        {1, 1, 1, 1},    // grid
        {1, 1, 1, 1},    // scale bar
        {1, 1, 0, 1},    // path markers
        {1, 1, 0.5f, 1}, // path line
        {1, 0, 0, 1},    // highlight
        {1, 0, 0, 1},    // x axis
        {0, 0, 1, 1},    // y axis
        {0, 1, 0, 1},    // z axis
        {1, 1, 0.3f, 1}, // camera marker
    }};
    a.pers = g3DefaultCamera();
    a.projection = d3MatrixIdentity();
    a.modelview = d3MatrixIdentity();
    return a;
}

float clamp01(float v) {
    // Written as !(v > 0) because NaN fails every comparison, so it maps to 0 instead of passing
    // through.
    if (!(v > 0)) return 0; // NaN too
    return v > 1 ? 1 : v;
}

bool validFlag(int n) {
    return n >= 0 && n < G3_FLAG_COUNT;
}

} // namespace

// Defined with the buffer probe.
void g3ProbeBuffers(G3Drawarea& area);

int g3Initialize() {
    auto& s = drawState();
    wg3ResetBinding(); // deletes the contexts before the draw areas go
    g3sReset();
    s.areas.clear();
    s.cd = -1;
    s.probeDue = true;
    s.autoNearFar = false;
    g3detail::resetSelection();
    return 1;
}

void g3Terminate() {
    g3Initialize();
}

void g3Reset() {
    g3Initialize(); // deletes the contexts, and with them their caches
    // Runs after g3Initialize so the contexts and their caches are already gone when
    // resetSceneDrawState runs, which needs them dropped; replacing DrawState also drops the scene
    // drawer.
    drawState() = g3detail::DrawState{};
    g3detail::resetSceneDrawState();
    g3detail::forgetFingerprints();
    g3detail::forgetFaceHierarchies();
    g3ResetPathOverlay();
    g3detail::resetGroundPixel();
    g3ResetSketchOverlay();
}

int g3CreateDrawarea() {
    auto& s = drawState();
    if (static_cast<int>(s.areas.size()) >= G3_MAX_DRAW - 1) {
        // The last slot of the table is kept free, as it always was: 233 draw areas at most.
        uiMessageBox("maxDraw<=drawCount", "G3drl.c:g3CreateDrawarea()");
        return -1;
    }
    s.areas.push_back(newDrawarea());
    s.cd = static_cast<int>(s.areas.size()) - 1;
    return s.cd;
}

int g3RemoveDrawarea(int k) {
    auto& s = drawState();
    if (k < 0 || k >= static_cast<int>(s.areas.size())) return 0;
    // Later areas move down one place, but cd is only clamped: areas 0..2 with cd 2, removing 1
    // leaves cd 1; with cd 0, removing 0 keeps cd 0, now naming the former area 1; removing the
    // only area leaves cd -1.
    s.areas.erase(s.areas.begin() + k);
    int last = static_cast<int>(s.areas.size()) - 1;
    if (s.cd > last) s.cd = last;
    return 1;
}

int g3SelectDrawarea(int k) {
    auto& s = drawState();
    if (k < 0 || k >= static_cast<int>(s.areas.size())) return 0;
    s.cd = k;
    if (s.probeDue) {
        // Once per run, whether or not a context is there to ask.
        s.probeDue = false;
        G3Drawarea& area = s.areas[static_cast<std::size_t>(k)];
        // accumBits of -1 marks an area not probed yet, so an area that already holds a result is
        // not probed again.
        if (g3detail::hasCurrentContext() && area.accumBits == -1) g3ProbeBuffers(area);
    }
    return 1;
}

int g3GetDrawareaCount() {
    return static_cast<int>(drawState().areas.size());
}

int g3GetCurrentDrawarea() {
    return current() ? drawState().cd : -1;
}

G3Drawarea* g3CurrentDrawareaRecord() {
    return current();
}

void g3SetFlag(int n) {
    if (G3Drawarea* a = current(); a && validFlag(n)) a->flags[static_cast<std::size_t>(n)] = 1;
}

void g3ClearFlag(int n) {
    if (G3Drawarea* a = current(); a && validFlag(n)) a->flags[static_cast<std::size_t>(n)] = 0;
}

int g3GetFlag(int n) {
    G3Drawarea* a = current();
    return a && validFlag(n) ? a->flags[static_cast<std::size_t>(n)] : 0;
}

void g3SetColor(int slot, float r, float g, float b, float a) {
    G3Drawarea* area = current();
    if (!area || slot < 0 || slot >= G3_COLOR_COUNT) return;
    // Each component is clamped alone: (1.5, -0.2, NaN, 0.5) is stored as (1, 0, 0, 0.5).
    area->colors[static_cast<std::size_t>(slot)] = {clamp01(r), clamp01(g), clamp01(b), clamp01(a)};
}

int g3GetColor(int slot, G3Rgba& out) {
    G3Drawarea* area = current();
    if (!area || slot < 0 || slot >= G3_COLOR_COUNT) return 0;
    out = area->colors[static_cast<std::size_t>(slot)];
    return 1;
}

int g3ApplyEnvironment() {
    if (!current()) return 0;
    // The background always gets alpha 1, while the grid and highlight colours take alpha from the
    // key's fourth value; a missing grid key leaves the spacing and grid colour as they were.
    if (const EnvSlot* c = e3GetEnvParam(EnvKey::CLEAR_COLOR))
        g3SetColor(G3_COLOR_BACKGROUND, c->floats[0], c->floats[1], c->floats[2], 1);
    else
        g3SetColor(G3_COLOR_BACKGROUND, 0, 0, 0, 1);
    if (const EnvSlot* g = e3GetEnvParam(EnvKey::GRID_SIZE)) g3SetGridSpace(g->floats[0]);
    if (const EnvSlot* g = e3GetEnvParam(EnvKey::GRID_COLOR))
        g3SetColor(G3_COLOR_GRID, g->floats[0], g->floats[1], g->floats[2], g->floats[3]);
    if (const EnvSlot* e = e3GetEnvParam(EnvKey::EMPHASIS_INDICATION_COLOR))
        g3SetColor(G3_COLOR_HIGHLIGHT, e->floats[0], e->floats[1], e->floats[2], e->floats[3]);
    return 1;
}

void g3SetWindowSize(int width, int height) {
    G3Drawarea* a = current();
    if (!a) return;
    a->width = std::max(width, 0);
    a->height = std::max(height, 0);
    // Without a current context only the stored size changes.
    if (g3detail::hasCurrentContext()) glViewport(0, 0, a->width, a->height);
}

int g3GetWindowSize(int& width, int& height) {
    const G3Drawarea* a = current();
    if (!a) return 0;
    width = a->width;
    height = a->height;
    return 1;
}

void g3SetGroups(std::span<D3Group* const> groups) {
    G3Drawarea* a = current();
    if (!a) return;
    a->groups.clear();
    for (D3Group* g : groups)
        a->groups.push_back({g, g ? g->serial : 0});
    g3ComputeSceneBox();
}

std::vector<D3Group*> g3GetGroups() {
    std::vector<D3Group*> out;
    if (const G3Drawarea* a = current())
        for (const G3GroupRef& ref : a->groups)
            if (ref.group && d3IsGroupAlive(ref.group, ref.serial)) out.push_back(ref.group);
    return out;
}

void g3SetBackImage(const RgbaImage* image) {
    if (G3Drawarea* a = current()) a->backImage = image;
}

const RgbaImage* g3GetBackImage() {
    const G3Drawarea* a = current();
    return a ? a->backImage : nullptr;
}

void g3SetForeImage(const RgbaImage* image) {
    if (G3Drawarea* a = current()) a->foreImage = image;
}

const RgbaImage* g3GetForeImage() {
    const G3Drawarea* a = current();
    return a ? a->foreImage : nullptr;
}

void g3SetGridSpace(double spacing) {
    G3Drawarea* a = current();
    // NaN, infinity, zero, negatives and anything below 0.0001 are refused, keeping the spacing
    // already set.
    if (a && std::isfinite(spacing) && spacing >= 0.0001) a->gridSpacing = spacing;
}

double g3GetGridSpace() {
    const G3Drawarea* a = current();
    return a ? a->gridSpacing : 0;
}
