#include "app/core/navigation.h"

#include "render/view.h"

#include <algorithm>
#include <cmath>

namespace {
// A drag across the whole window height orbits or turns by this many degrees.
constexpr double kDegreesPerWindow = 180.0;
// Each wheel step brings the view this much closer.
constexpr double kZoomPerStep = 1.2;
// One key press turns by this many degrees or shifts by this part of the view.
constexpr double kDegreesPerKey = 5.0;
constexpr double kPanPerKey = 0.05;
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

std::optional<KeyMove> keyMoveFor(NavKey key, bool shift, bool alt) {
    switch (key) {
    case NavKey::PageUp:
    case NavKey::Plus: return KeyMove{KeyMove::Zoom, kZoomPerStep};
    case NavKey::PageDown:
    case NavKey::Minus: return KeyMove{KeyMove::Zoom, 1.0 / kZoomPerStep};
    case NavKey::Home: return KeyMove{KeyMove::WholeView, 0};
    default: break;
    }
    if (shift && alt) return std::nullopt;
    const bool horizontal = key == NavKey::Left || key == NavKey::Right;
    // Left and down turn the negative way, as a drag to the left or downwards does.
    const double sign = key == NavKey::Left || key == NavKey::Down ? -1.0 : 1.0;
    if (shift)
        return horizontal ? KeyMove{KeyMove::PanSide, sign * kPanPerKey} : KeyMove{KeyMove::PanUp, sign * kPanPerKey};
    if (alt)
        return horizontal ? KeyMove{KeyMove::TurnH, -sign * kDegreesPerKey} : KeyMove{KeyMove::TurnV, sign * kDegreesPerKey};
    return horizontal ? KeyMove{KeyMove::OrbitH, -sign * kDegreesPerKey} : KeyMove{KeyMove::OrbitV, sign * kDegreesPerKey};
}

void applyKeyMove(const KeyMove& move) {
    switch (move.kind) {
    case KeyMove::OrbitH: g3OrbitH(move.amount); break;
    case KeyMove::OrbitV: g3OrbitV(move.amount); break;
    case KeyMove::TurnH: g3TurnH(move.amount); break;
    case KeyMove::TurnV: g3TurnV(move.amount); break;
    case KeyMove::PanSide: g3PanSide(move.amount); break;
    case KeyMove::PanUp: g3PanUp(move.amount); break;
    case KeyMove::Zoom: g3Zoom(move.amount); break;
    case KeyMove::WholeView: g3FitWholeScene(); break;
    }
}
