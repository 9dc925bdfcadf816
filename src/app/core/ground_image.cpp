/*
 * Caches one ground image per model key and answers heights from it; roadImageGround wraps a
 * shared instance in a callable.
 */
#include "app/core/ground_image.h"

#include "app/core/plan_view.h"
#include "render/drawarea.h"
#include "render/view.h"

std::optional<double> GroundImageHeights::heightAt(double x, double y) {
    const G3Drawarea* a = g3CurrentDrawareaRecord();
    if (!a) return std::nullopt;
    const std::uint64_t key = viewModelKey();
    // made_ makes the first call build even when the key equals the initial 0; a failed build is
    // not retried until the key changes.
    if (!made_ || key != key_) {
        made_ = true;
        key_ = key;
        ++builds_;
        // Links may have moved since the box was last worked out; the image spans the box.
        g3ComputeSceneBox();
        a = g3CurrentDrawareaRecord();
        const double low = a->sceneBox.valid ? a->sceneBox.min.z : 0.0;
        const double high = a->sceneBox.valid ? a->sceneBox.max.z : 0.0;
        if (!g3AplGroundDepthNearFar(pixel_, low, high)) pixel_ = G3GroundPixel{};
    }
    return g3GetGroundHeight(pixel_, x, y);
}

RoadGroundHeight roadImageGround() {
    // Shared, so copies of the callable keep one cache.
    auto heights = std::make_shared<GroundImageHeights>();
    return [heights](double x, double y) { return heights->heightAt(x, y); };
}
