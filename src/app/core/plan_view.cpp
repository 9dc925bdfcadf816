/*
 * Drives a second draw area that shows the model in plan. A PlanViewSource is a snapshot of the
 * current draw area's roots, lights, time, flags, colours and grid, together with a key hashed
 * from the model's revision and its link placements. planViewOpen applies a whole snapshot and
 * clears the flags of the path, the camera marker and the highlight; planViewFollow later takes
 * only the model again. Menu commands, rectangle zoom and resizing act on whichever draw area is
 * current, with the plan's orthographic box as the view.
 */
#include "app/core/plan_view.h"

#include "app/core/commands.h"
#include "app/core/main_state.h"
#include "app/core/navigation.h"
#include "render/scene_draw.h"
#include "render/view.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// FNV-1a over the bytes of each value.
struct KeyHash {
    std::uint64_t h = 1469598103934665603ull;
    template <typename T> void add(const T& v) {
        // Raw bytes are hashed, so pointers count by their address and doubles by their bit
        // pattern: 0.0 and -0.0 give different keys.
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &v, sizeof(T));
        for (unsigned char b : bytes) {
            h ^= b;
            h *= 1099511628211ull;
        }
    }
};

// The display modes take the main view's command identifiers.
bool isDisplayCommand(int id) {
    return id == cmd::TextureMode || id == cmd::ShadingMode || id == cmd::WireframeMode || id == cmd::GroundOnly ||
           id == cmd::GroundTexture || id == cmd::GroundOptionsOff;
}

void takeModel(const PlanViewSource& source) {
    G3Drawarea* a = g3CurrentDrawareaRecord();
    if (!a) return;
    // The light group is passed only when the source has one; otherwise it is null.
    g3SetLightGroupRecord(source.hasLights ? &source.lights : nullptr);
    // The main view has applied its time to the data store already; setting it through g3SetSceneTime
    // would make generated groups again for a view that only looks.
    a->sceneTime = source.time;
    g3SetGroups(source.groups);
}

} // namespace

// Without a draw area the key is 0. Otherwise it combines the model revision, each root's address
// and serial, and the serial and matrix of every link in the groups below each live root.
std::uint64_t viewModelKey() {
    const G3Drawarea* a = g3CurrentDrawareaRecord();
    if (!a) return 0;
    KeyHash k;
    k.add(d3GetModelRevision());
    for (const G3GroupRef& ref : a->groups) {
        k.add(ref.group);
        k.add(ref.serial);
        // A dead root adds only its address and serial, so its removal still changes the key.
        if (!ref.group || !d3IsGroupAlive(ref.group, ref.serial)) continue;
        d3ForEachGroupBelow(ref.group, [&k](D3Group* g) {
            for (const std::unique_ptr<D3Link>& link : g->children) {
                k.add(link->serial);
                for (double v : link->matrix)
                    k.add(v);
            }
            return 1;
        });
    }
    return k.h;
}

std::optional<PlanViewSource> planViewSourceOfCurrent() {
    const G3Drawarea* a = g3CurrentDrawareaRecord();
    if (!a) return std::nullopt;
    PlanViewSource s;
    s.groups = g3GetGroups();
    s.hasLights = a->hasLightGroup;
    s.lights = a->lightGroup;
    s.time = a->sceneTime;
    s.flags = a->flags;
    s.colors = a->colors;
    s.gridSpacing = a->gridSpacing;
    // The key travels with the snapshot so that a receiver can tell whether the model has changed
    // since it was taken.
    s.key = viewModelKey();
    return s;
}

void planViewOpen(const PlanViewSource& source) {
    G3Drawarea* a = g3CurrentDrawareaRecord();
    if (!a) return;
    takeModel(source);
    a->flags = source.flags;
    a->colors = source.colors;
    a->gridSpacing = source.gridSpacing;
    // A plan of the model, not of the walk or the camera of the main view.
    a->flags[G3_FLAG_PATH] = 0;
    a->flags[G3_FLAG_CAMERA_MARKER] = 0;
    a->flags[G3_FLAG_HIGHLIGHT] = 0;
    g3SetViewMode(G3_VIEW_PLAN); // fits the whole scene
}

void planViewFollow(const PlanViewSource& source) {
    // The roots are compared before takeModel replaces them; the plan is refitted only when they
    // differ, so a zoom or pan made in the plan survives a change of time or lights.
    const bool sameRoots = g3GetGroups() == source.groups;
    takeModel(source);
    if (!sameRoots) g3FitWholeScene();
}

bool planViewRun(int id) {
    if (!g3CurrentDrawareaRecord()) return false;
    if (isDisplayCommand(id)) {
        // The main view's table decides which flags each display command sets and clears, so both
        // views change their display alike.
        const std::optional<FlagChange> change = displayFlagsForCommand(id);
        if (!change) return false;
        for (int f : change->on)
            g3SetFlag(f);
        for (int f : change->off)
            g3ClearFlag(f);
        return true;
    }
    std::optional<KeyMove> move;
    switch (id) {
    case cmd::WholeView: g3FitWholeScene(); return true;
    case cmd::InitialView: g3SetViewMode(G3_VIEW_PLAN); return true;
    case planview::Measure:
        // Measure toggles the scale bar; planViewChecked reports its state from the same flag.
        if (g3GetFlag(G3_FLAG_SCALE_BAR))
            g3ClearFlag(G3_FLAG_SCALE_BAR);
        else
            g3SetFlag(G3_FLAG_SCALE_BAR);
        return true;
    // The steps of the keys, so that the menu and the keys of the view move it alike.
    case planview::ZoomIn: move = keyMoveFor(NavKey::Plus, false, false); break;
    case planview::ZoomOut: move = keyMoveFor(NavKey::Minus, false, false); break;
    case planview::ShiftLeft: move = keyMoveFor(NavKey::Left, true, false); break;
    case planview::ShiftRight: move = keyMoveFor(NavKey::Right, true, false); break;
    case planview::ShiftUp: move = keyMoveFor(NavKey::Up, true, false); break;
    case planview::ShiftDown: move = keyMoveFor(NavKey::Down, true, false); break;
    default: return false;
    }
    if (!move) return false;
    applyKeyMove(*move);
    return true;
}

bool planViewChecked(int id) {
    if (!g3CurrentDrawareaRecord()) return false;
    if (id == planview::Measure) return g3GetFlag(G3_FLAG_SCALE_BAR) != 0;
    return displayModeShown(id);
}

bool planViewZoomToRect(int x0, int y0, int x1, int y1) {
    int code = 0;
    G3OrthoBox box;
    const G3Drawarea* a = g3CurrentDrawareaRecord();
    // Only a draw area currently showing the plan's orthographic view can be zoomed.
    if (!a || !g3GetOrthoView(code, box) || code != G3_VIEW_PLAN) return false;
    D3Vector p, q;
    if (!g3WindowToWorld(x0, y0, p) || !g3WindowToWorld(x1, y1, q)) return false;
    double left = std::min(p.x, q.x), right = std::max(p.x, q.x);
    double bottom = std::min(p.y, q.y), top = std::max(p.y, q.y);
    // Written as negated comparisons so that NaN coordinates are refused along with rectangles
    // thinner than 1e-9.
    if (!(right - left > 1e-9) || !(top - bottom > 1e-9)) return false;
    // The rectangle widened about its centre to the window's shape.
    if (a->width > 0 && a->height > 0) {
        const double window = static_cast<double>(a->width) / a->height;
        const double rect = (right - left) / (top - bottom);
        const double hc = (left + right) / 2, vc = (bottom + top) / 2;
        double hh = (right - left) / 2, vh = (top - bottom) / 2;
        if (rect < window)
            hh = vh * window;
        else
            vh = hh / window;
        left = hc - hh, right = hc + hh, bottom = vc - vh, top = vc + vh;
    }
    box.left = left, box.right = right, box.bottom = bottom, box.top = top;
    return g3SetOrthoView(G3_VIEW_PLAN, box) != 0;
}

void planViewResized(int w0, int h0, int w1, int h1) {
    int code = 0;
    G3OrthoBox box;
    if (w0 < 1 || h0 < 1 || w1 < 1 || h1 < 1 || !g3GetOrthoView(code, box)) return;
    const double hc = (box.left + box.right) / 2, vc = (box.bottom + box.top) / 2;
    // World units per pixel and the centre stay fixed: a box 100 wide at 200 pixels becomes 150
    // wide at 300 pixels.
    const double hh = (box.right - box.left) / w0 * w1 / 2, vh = (box.top - box.bottom) / h0 * h1 / 2;
    box.left = hc - hh, box.right = hc + hh, box.bottom = vc - vh, box.top = vc + vh;
    g3SetOrthoView(code, box);
}

std::optional<D3Vector> planViewPoint(int px, int py) {
    // Only a plan view maps window points to plan points; in any other view mode there is no
    // point.
    if (g3GetViewMode() != G3_VIEW_PLAN) return std::nullopt;
    D3Vector p;
    if (!g3WindowToWorld(px, py, p)) return std::nullopt;
    return p;
}
