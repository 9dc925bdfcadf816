#pragma once
// What a drawing tool window is sketching (a road's centre line, a plane's outline) drawn over the
// orthographic views: the points as dots in colour slot 3, the line through them in slot 4, over
// everything else so that the ground or a roof never hides it. One sketch at a time: the window in
// use shows its own and takes it away when it closes.

#include "geometry/matrix.h"

#include <vector>

struct G3Sketch {
    std::vector<D3Vector> points; // the picked points
    std::vector<D3Vector> line;   // the line drawn (the points, or the curve through them)
    bool closed = false;          // the line returns to its first point (an outline)
};

// Replaces the sketch shown; an empty sketch shows nothing.
void g3SetSketchOverlay(G3Sketch sketch);
const G3Sketch& g3GetSketchOverlay();
// Draws it into the current draw area when its view is not the perspective.
void g3DrawSketchOverlay();
// Forgets the sketch (the renderer's reset).
void g3ResetSketchOverlay();
