/*
 * Draws walkthrough frames offscreen. open copies the current draw area's record into a new
 * offscreen surface of the movie's size, draw sets each frame's camera into that copy and reads
 * the picture back, and close removes the surface. After each of these steps the stored back
 * callback makes the window's draw area current again. viewGroundHeight casts a vertical ray
 * through the live root groups of the current draw area to find the highest face.
 */
#include "app/core/path_record.h"

#include "app/core/view_image.h"
#include "geometry/model.h"
#include "image/image.h"
#include "render/binding.h"
#include "render/context_osmesa.h"
#include "render/drawarea.h"
#include "render/pick.h"
#include "render/view.h"

PathRecordSurface::PathRecordSurface() = default;

PathRecordSurface::~PathRecordSurface() {
    // The window may be going too: nothing is made current again.
    back_ = nullptr;
    close();
}

void PathRecordSurface::finish() { close(); }

void PathRecordSurface::close() {
    // Returns at once when nothing is open, so finish, a new open and the destructor may each call
    // it in any order.
    if (!surface_) return;
    wg3RemoveDrawarea(surface_.get());
    wg3AssignDrawarea(nullptr);
    surface_.reset();
    if (back_) back_();
}

bool PathRecordSurface::open(int width, int height, std::function<void()> back) {
    close();
    const G3Drawarea* shown = g3CurrentDrawareaRecord();
    if (!shown || width < 1 || height < 1 || width > VIEW_IMAGE_MAX_SIDE || height > VIEW_IMAGE_MAX_SIDE)
        return false;
    // The shown record is copied before the offscreen drawing is created, because that drawing's
    // record is the one made current afterwards and is then overwritten with this copy.
    G3Drawarea copy = *shown;
    back_ = std::move(back);
    surface_ = std::make_unique<OsmesaSurface>(width, height);
    if (wg3CreateWindowDrawing(*surface_) < 0) {
        surface_.reset();
        wg3AssignDrawarea(nullptr);
        if (back_) back_();
        return false;
    }
    // The new context's buffers are its own: probed again when drawn.
    copy.accumBits = -1;
    copy.aaPasses = -1;
    copy.width = width;
    copy.height = height;
    // A 640 x 480 movie gives an aspect of 640 / 480, about 1.333.
    copy.pers.aspect = static_cast<double>(width) / height;
    // The plan's path and camera marker are the window's business, never the movie's.
    copy.viewMode = G3_VIEW_PERSPECTIVE;
    *g3CurrentDrawareaRecord() = copy;
    g3SetWindowSize(width, height);
    if (back_) back_();
    return true;
}

bool PathRecordSurface::draw(const WalkCamera& camera, RgbaImage& out) {
    if (!surface_ || !wg3AssignDrawarea(surface_.get())) return false;
    // Only eye, centre and up come from the walk camera; lens, near and far stay as they were
    // copied from the window.
    G3Camera pers = g3CurrentDrawareaRecord()->pers;
    pers.eye = camera.eye;
    pers.centre = camera.centre;
    pers.up = camera.up;
    g3SetCameraPers(&pers);
    // Only a return of 1 counts as drawn; otherwise `out` keeps what it held.
    const bool drawn = wg3Redraw(surface_.get()) == 1;
    if (drawn) out = surface_->image();
    if (back_) back_();
    return drawn;
}

MovieRenderFrame PathRecordSurface::renderer() {
    return [this](const WalkCamera& camera, RgbaImage& out) { return draw(camera, out); };
}

double viewGroundHeight(double x, double y) {
    const G3Drawarea* area = g3CurrentDrawareaRecord();
    if (!area) return 0.0;
    if (!area->sceneBox.valid) g3ComputeSceneBox();
    // Read again after the box is computed, so the check sees the record as it stands after that
    // call.
    area = g3CurrentDrawareaRecord();
    if (!area->sceneBox.valid) return 0.0;
    const double top = area->sceneBox.max.z + 1.0, bottom = area->sceneBox.min.z - 1.0;
    const D3Vector from{x, y, top}, to{x, y, bottom};
    double best = -1.0; // the smallest ray parameter over every root: the highest face
    for (const G3GroupRef& ref : area->groups) {
        if (!ref.group || !d3IsGroupAlive(ref.group, ref.serial)) continue;
        const std::vector<G3PickHit> hits = g3CastRay(ref.group, from, to);
        if (!hits.empty() && (best < 0 || hits.front().t < best)) best = hits.front().t;
    }
    // The ray runs from 1 above the box to 1 below it; for a box with z from 0 to 10 it runs from
    // 11 to -1, so a hit at t = 0.25 gives 11 - 12 x 0.25 = 8.
    return best < 0 ? 0.0 : top + (bottom - top) * best;
}
