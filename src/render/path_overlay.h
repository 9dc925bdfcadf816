#pragma once
// The walkthrough path drawn over the orthographic views (flag 9): the control points as dots in
// colour slot 3 and the frames the camera visits as a line in slot 4, over everything else so that
// roofs never hide it. One path for the program run, as the path window edits one.

#include "geometry/matrix.h"

#include <vector>

// Replaces the path shown; empty vectors show nothing.
void g3SetPathOverlay(std::vector<D3Vector> controls, std::vector<D3Vector> frames);
const std::vector<D3Vector>& g3GetPathOverlayControls();
const std::vector<D3Vector>& g3GetPathOverlayFrames();
// Draws it into the current draw area when its flag 9 is on and its view is not the perspective.
void g3DrawPathOverlay();
// Forgets the path (the renderer's reset).
void g3ResetPathOverlay();
