// g3Road without a window.
#include "render/road_batch.h"

#include "render/binding.h"
#include "render/context_osmesa.h"
#include "render/drawarea.h"

#include "state.h"

// One stepHeight and one berm serve both the cut and the fill side. Colours, materials,
// changeModel and deckAlongCentre keep the defaults of G3RoadSettings.
G3RoadSettings g3RoadSettingsOf(const G3RoadSection& section) {
    G3RoadSettings s;
    s.width = section.width;
    s.cut.steps = section.cutSteps;
    s.cut.stepHeight = section.stepHeight;
    s.cut.slopeRatio = section.cutSlopeRatio;
    s.cut.berm = section.berm;
    s.cut.volumeFactor = section.cutFactor;
    s.fill.steps = section.fillSteps;
    s.fill.stepHeight = section.stepHeight;
    s.fill.slopeRatio = section.fillSlopeRatio;
    s.fill.berm = section.berm;
    s.fill.volumeFactor = section.fillFactor;
    return s;
}

int g3RoadOffscreen(std::span<const D3Vector> centre, const G3RoadSettings& settings, G3RoadResult& result) {
    // When a draw area and a rendering context are both current, the road is built on that area's
    // ground. Otherwise a 16×16 offscreen surface is set up with the model's root groups. That
    // draw area is removed after g3Road, whatever g3Road returns.
    if (g3CurrentDrawareaRecord() && g3detail::hasCurrentContext()) return g3Road(centre, settings, result);
    // The depth images have a size of their own; the surface only carries the context.
    OsmesaSurface surface(16, 16);
    if (wg3CreateWindowDrawing(surface) < 0) {
        // result is reset just as g3Road resets it, so a caller sees the same empty result on
        // either kind of failure.
        result = G3RoadResult{};
        return 0;
    }
    const std::vector<D3Group*> roots = d3GetRootGroups();
    g3SetGroups(roots);
    const int done = g3Road(centre, settings, result);
    wg3RemoveDrawarea(&surface);
    return done;
}
