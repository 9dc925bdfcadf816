#pragma once
// The renderer's process-wide state, shared by its source files.

#include "render/binding.h"
#include "render/drawarea.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace g3detail {

struct DrawState {
    std::vector<G3Drawarea> areas;
    int cd = -1;
    bool probeDue = true;
    G3SceneDrawer drawer;
    bool autoNearFar = false;
};
DrawState& drawState();

struct Pair {
    Wg3Surface* surface = nullptr;
    std::unique_ptr<Wg3Context> context;
};

struct BindingState {
    std::vector<Pair> pairs;
    int currentPair = -1;
    std::map<std::string, int> chosenFormat; // per surface kind
    // The surface and context last made current through the binding (null: none).
    Wg3Surface* currentSurface = nullptr;
    Wg3Context* currentContext = nullptr;
};
BindingState& bindingState();

// Makes the context current on the surface and notes it; false when the surface refuses.
bool makeCurrent(Wg3Surface& surface, Wg3Context& context);
// Releases the context made current through the binding, if any.
void releaseCurrent();
// Releases first when `context` is the current one; call before deleting a context.
void forgetContext(const Wg3Context* context);
// Whether a context noted as current still is.
bool hasCurrentContext();

// Forgets an offscreen ground pass left open and the ground pixel resolution (ground_pixel.cpp).
void resetGroundPixel();

// The sample-area side of a surface going away.
void sampleSurfaceDestroyed(Wg3Surface* surface);

// Loads the view's matrices into OpenGL when a context is current.
void loadViewMatrices(const G3Drawarea& area);

// Flat drawing over the view, x from 0 to `width` and y from 0 to `height`, for as long as it lives:
// both matrices are kept on creation and put back on leaving, in model-view mode.
class FlatProjection {
public:
    FlatProjection(double width, double height);
    ~FlatProjection();
    FlatProjection(const FlatProjection&) = delete;
    FlatProjection& operator=(const FlatProjection&) = delete;
};

// The selection mode and current candidate back to their start values.
void resetSelection();

// Marks drawn over a plan or elevation: a line (closed or open) and points, without lighting or depth,
// in the path colours. The overlays of the tool windows (walkthrough path, road and plane sketches).
void drawPlanMarks(const G3Drawarea& a, const std::vector<D3Vector>& line, bool closed,
                   const std::vector<D3Vector>& points);

} // namespace g3detail
