#include "app/navigation.h"

#include "render/view.h"

#include <algorithm>
#include <cmath>

namespace {
// A drag across the whole window height orbits or turns by this many degrees.
constexpr double kDegreesPerWindow = 180.0;
// Each wheel step brings the view this much closer.
constexpr double kZoomPerStep = 1.2;
} // namespace

DragKind dragKindFor(int buttons, bool shift) {
    if (buttons & 4) return DragKind::Turn;
    if (buttons & 1) return shift ? DragKind::Turn : DragKind::Orbit;
    if (buttons & 2) return DragKind::Pan;
    return DragKind::None;
}

void applyDrag(DragKind kind, int dx, int dy, int windowHeight) {
    const double h = std::max(windowHeight, 1);
    const double ax = kDegreesPerWindow * dx / h;
    const double ay = kDegreesPerWindow * dy / h;
    switch (kind) {
    case DragKind::Orbit:
        if (ax != 0) g3OrbitH(-ax);
        if (ay != 0) g3OrbitV(-ay);
        break;
    case DragKind::Turn:
        if (ax != 0) g3TurnH(-ax);
        if (ay != 0) g3TurnV(-ay);
        break;
    case DragKind::Pan:
        if (dx != 0) g3PanSide(-dx / h);
        if (dy != 0) g3PanUp(dy / h);
        break;
    case DragKind::None: break;
    }
}

void applyWheel(double steps) {
    if (steps == 0) return;
    g3Zoom(std::pow(kZoomPerStep, steps));
}
