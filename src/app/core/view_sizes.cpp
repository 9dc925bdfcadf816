/*
 * Keeps, for each view mode, the drawing size the view was last left at, in a six-slot array that
 * slotOf indexes. When the perspective view is entered at a different window size, switchViewSize
 * rescales the camera's vertical angle so the picture keeps its scale. The grid helpers switch the
 * grid display flag and set its spacing.
 */
#include "app/core/view_sizes.h"

#include "env/config/message_catalogue.h"
#include "render/drawarea.h"
#include "render/view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Bounds for a corrected angle, just inside the open interval (0, 180) that the projection
// accepts.
constexpr double kMinAngle = 0.01;
constexpr double kMaxAngle = 179.99;

// The slot of a view code (its bit number), or -1.
int slotOf(int mode) {
    // Each view code maps to its own slot of the six entries. Any other code gives -1, which get
    // and set treat as no slot.
    switch (mode) {
    case G3_VIEW_SOUTH:
        return 0;
    case G3_VIEW_PLAN:
        return 1;
    case G3_VIEW_EAST:
        return 2;
    case G3_VIEW_NORTH:
        return 3;
    case G3_VIEW_WEST:
        return 4;
    case G3_VIEW_PERSPECTIVE:
        return 5;
    default:
        return -1;
    }
}

} // namespace

DrawSize ViewSizes::get(int mode) const {
    const int slot = slotOf(mode);
    return slot < 0 ? DrawSize{} : sizes_[static_cast<std::size_t>(slot)];
}

void ViewSizes::set(int mode, DrawSize size) {
    if (const int slot = slotOf(mode); slot >= 0) sizes_[static_cast<std::size_t>(slot)] = size;
}

double perspectiveZoomFactor(DrawSize stored, DrawSize current) {
    if (stored.empty() || current.empty()) return 1;
    // The first operand is cast to double, so every product and quotient is done in double and
    // large sizes cannot overflow int. Example: stored 800x600, current 400x600 gives 600 * 800 /
    // 400 / 600 = 2.
    return static_cast<double>(current.height) * stored.width / current.width / stored.height;
}

double correctedViewAngle(double angle, double factor) {
    // The negated comparisons also catch a NaN angle or factor.
    if (!(angle > 0 && angle < 180) || !(factor > 0) || !std::isfinite(factor)) return angle;
    const double halfRadians = angle * std::numbers::pi / 360.0;
    // Example: angle 60 and factor 2: tan(30°) ≈ 0.577, times 2 ≈ 1.155, atan ≈ 49.1°, doubled ≈
    // 98.2°.
    const double corrected = std::atan(std::tan(halfRadians) * factor) * 360.0 / std::numbers::pi;
    return std::clamp(corrected, kMinAngle, kMaxAngle);
}

ZoomCorrection switchViewSize(ViewSizes& sizes, int leavingMode, int enteringMode, DrawSize current) {
    // If the mode being left is perspective, this store makes the stored and current sizes equal,
    // so the result is Unchanged.
    sizes.set(leavingMode, current);
    if (enteringMode != G3_VIEW_PERSPECTIVE) return ZoomCorrection::Unchanged;
    const DrawSize stored = sizes.get(G3_VIEW_PERSPECTIVE);
    // The current size replaces the stored one before any correction, so the next switch compares
    // against this size.
    sizes.set(G3_VIEW_PERSPECTIVE, current);
    if (stored.empty()) {
        z3Message(3369);
        return ZoomCorrection::StoredSizeMissing;
    }
    if (stored == current || current.empty()) return ZoomCorrection::Unchanged;
    G3Camera camera;
    // Without a perspective camera nothing is corrected, but the sizes are already stored.
    if (!g3GetCameraPers(camera)) return ZoomCorrection::Unchanged;
    camera.angle = correctedViewAngle(camera.angle, perspectiveZoomFactor(stored, current));
    camera.aspect = static_cast<double>(current.width) / current.height;
    g3SetCameraPers(&camera);
    return ZoomCorrection::Corrected;
}

bool gridSpacingAccepted(double spacing) {
    // A NaN spacing fails the comparison and is rejected.
    return spacing >= 0.0001;
}

bool applyGridOn(double spacing) {
    // The flag is set even when the spacing is then rejected.
    g3SetFlag(G3_FLAG_GRID);
    // A spacing too small to draw keeps the one in force.
    if (!gridSpacingAccepted(spacing)) return false;
    g3SetGridSpace(spacing);
    return true;
}

void applyGridOff() {
    g3ClearFlag(G3_FLAG_GRID);
}
