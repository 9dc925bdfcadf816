#pragma once
// Mouse and keyboard navigation of the view through the renderer's camera moves.
//   left drag: orbit about the centre;  right drag: pan;  middle drag or Shift + left drag: turn the
//   view about the eye;  wheel: zoom.
//   arrow keys: orbit;  Shift + arrows: pan;  Alt + arrows: turn;  Page Up / Page Down, + / -: zoom;
//   Home: the whole view.

#include <optional>

enum class DragKind { None, Orbit, Pan, Turn };

// Which move a drag makes, from the buttons held (1 left, 2 right, 4 middle) and Shift.
DragKind dragKindFor(int buttons, bool shift);
// Applies a drag of (dx, dy) pixels in a window of the given height to the current draw area's view.
void applyDrag(DragKind kind, int dx, int dy, int windowHeight);
// Zooms by wheel steps (positive: closer).
void applyWheel(double steps);

// Keys of the navigation, independent of the window system.
enum class NavKey { Left, Right, Up, Down, PageUp, PageDown, Plus, Minus, Home };

struct KeyMove {
    enum Kind { OrbitH, OrbitV, TurnH, TurnV, PanSide, PanUp, Zoom, WholeView } kind;
    double amount = 0; // degrees, a fraction of the view, or a zoom factor
};

// What a key does with Shift and Alt as held; null for a combination without a move.
std::optional<KeyMove> keyMoveFor(NavKey key, bool shift, bool alt);
// Applies the move to the current draw area's view.
void applyKeyMove(const KeyMove& move);
