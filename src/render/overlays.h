#pragma once
// What the views draw over and under the scene: grid, coordinate axes, scale bar, camera marker,
// and bitmap text in the program's 8x13 font.

#include "render/drawarea.h"

#include <string>

// Takes a copy of the camera for the marker and derives its axes and the edges of its field of view.
// A camera whose eye equals its centre, or whose up is parallel to its view, is refused (0).
int g3SetCameraMarker(const G3Camera& camera);

// Grid (flag 2, orthographic views), drawn before the scene.
void g3DrawGrid();
// Whether the grid of the current view is dense enough to skip (fewer than 5 pixels per cell).
bool g3GridTooDense(const G3Drawarea& area);
// Coordinate axes (flag 3), leaving out the one that points at the viewer.
void g3DrawAxes();
// Scale bar (flag 8, orthographic views), drawn after the scene.
void g3DrawScaleBar();
// The bar length for a box `width` units wide (1, 5, 10, 50, ...), or 0 when no bar is drawn.
int g3ScaleBarLength(double width);
// Camera marker (flag 7, orthographic views, once a marker camera is set).
void g3DrawCameraMarker();

// Draws the text at the current raster position; characters outside space..tilde are skipped.
void g3DrawText(const std::string& text);
