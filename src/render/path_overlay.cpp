/*
 * Keeps one path for the whole run, its control points and its camera frames, replaced by
 * g3SetPathOverlay and emptied by g3ResetPathOverlay, and hands both to drawPlanMarks when the
 * current draw area shows it.
 */
#include "render/path_overlay.h"

#include "render/drawarea.h"

#include "state.h"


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

// Taken by value and moved in, so a caller passing temporaries or std::move pays no copy; the old
// path is simply dropped.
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
    g3detail::drawPlanMarks(*a, o.frames, false, o.controls);
}
