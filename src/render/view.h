#pragma once
// Views of the current draw area: the six view modes and their matrices, the perspective camera,
// the scene box, the whole-scene fit, near and far, the camera moves and window-to-world points.
// The world is right-handed with z up; x points east and y north.

#include "render/drawarea.h"

#include <optional>

// ---------------------------------------------------------------------------------------------------
// Camera records and lenses

// eye (1, -1, 1), centre (0, 0, 0), up (0, 0, 1), a 28 mm lens, aspect 1, near 1, far 1000.
G3Camera g3DefaultCamera();
// From and to the 13 values a scene's camera holds: eye, centre, up, angle, aspect, near, far.
G3Camera g3CameraFromValues(const std::array<double, 13>& values);
std::array<double, 13> g3CameraToValues(const G3Camera& camera);

// 35 mm film: angle = 2 atan(17.5 / f) in degrees, and back. Lenses of 0 mm or less give 180 degrees;
// angles outside (0, 180) give 0 mm.
double g3LensToAngle(double focalLength);
double g3AngleToLens(double angle);

// ---------------------------------------------------------------------------------------------------
// View mode and camera

// Stores the code and fits the whole scene. Codes other than the six are refused (0).
int g3SetViewMode(int code);
int g3GetViewMode(); // 0 with no current draw area
// Fits the whole scene into the window ("全体視界") in the current view and rebuilds the matrices.
void g3FitWholeScene();

// Switches to perspective and takes the camera (a name of 80 characters or more is cut to 79 with a
// message); null zeroes the camera and drops its name.
void g3SetCameraPers(const G3Camera* camera);
// 1 with the camera in perspective mode; otherwise 0 and a zeroed record.
int g3GetCameraPers(G3Camera& out);

// Sets an orthographic view (one of the five codes) with its box. 0 for another code.
int g3SetOrthoView(int code, const G3OrthoBox& box);
// 1 with the code and box in an orthographic view; 0 in perspective mode.
int g3GetOrthoView(int& code, G3OrthoBox& box);

// When on, zooming the perspective camera recomputes near and far. Program-wide, off at start.
void g3SetAutoNearFar(bool on);
bool g3GetAutoNearFar();

// ---------------------------------------------------------------------------------------------------
// Scene box and fits

// Recomputes the scene box from the draw area's root groups and their trees (world coordinates),
// then the orthographic near and far.
void g3ComputeSceneBox();
// Near and far of the orthographic box from the scene box and view mode.
void g3SetOrthoNearFar();
// near = 0.1 D, far = 5 D for D = |eye - centre|, adjusted so that far / near is 1000.
void g3SetPersNearFar();

// ---------------------------------------------------------------------------------------------------
// Camera moves; each rebuilds the matrices.

// Orthographic: the box shrinks about its centre by the factor. Perspective: the eye moves towards
// the centre. Factors that are not finite and above 0 are refused.
void g3Zoom(double factor);
// Rotate the eye about the centre (orbit) or the centre about the eye (turn), right-handed about the
// up vector (horizontal) or about up x (eye - centre) (vertical). Perspective only.
void g3OrbitH(double degrees);
void g3OrbitV(double degrees);
void g3TurnH(double degrees);
void g3TurnV(double degrees);
// Shift the view sideways or up by a fraction of the box (orthographic) or of |eye - centre|.
void g3PanSide(double fraction);
void g3PanUp(double fraction);

// ---------------------------------------------------------------------------------------------------
// Matrices and points

// Computes the projection and model-view of the current view into the draw area and, when a
// rendering context is current, loads them into OpenGL (model-view mode left selected).
void g3SetViewMatrices();
// The matrices of a view (column-major), as the draw area would get them. Never NaN: degenerate
// cameras and boxes fall back to usable values.
G3GlMatrix g3ProjectionMatrix(const G3Drawarea& area);
G3GlMatrix g3ModelviewMatrix(const G3Drawarea& area);

// The world point under window pixel (px, py) (rows counted downwards) in an orthographic view, on
// the plane through the origin that faces the viewer. Perspective: (0, 0, 0) and false.
bool g3WindowToWorld(double px, double py, D3Vector& out);
