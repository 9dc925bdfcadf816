#pragma once
// Mouse navigation of the view through the renderer's camera moves.
//   left drag: orbit about the centre;  right drag: pan;  middle drag or Shift + left drag: turn the
//   view about the eye;  wheel: zoom.

enum class DragKind { None, Orbit, Pan, Turn };

// Which move a drag makes, from the buttons held (1 left, 2 right, 4 middle) and Shift.
DragKind dragKindFor(int buttons, bool shift);
// Applies a drag of (dx, dy) pixels in a window of the given height to the current draw area's view.
void applyDrag(DragKind kind, int dx, int dy, int windowHeight);
// Zooms by wheel steps (positive: closer).
void applyWheel(double steps);
