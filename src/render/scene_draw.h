#pragma once
// Drawing the scene of the current draw area: lights, background and foreground images, the group
// trees with their materials, colours and textures, the selection highlight and the rubber band.
// Static geometry is kept per rendering context in display lists made from the same calls as the
// direct drawing, so a cached frame shows exactly what a direct one does; view-dependent faces
// ("&TREE3") and highlights are always drawn directly.

#include "render/drawarea.h"

#include <cstdint>

struct S3LightGroup;
struct S3Scene;

// ---------------------------------------------------------------------------------------------------
// Scene settings of the current draw area

// Camera (perspective), light group, background and foreground images, time and root groups of the
// scene. Null does the same as g3ResetScene.
void g3ApplyScene(const S3Scene* scene);
// Default camera, no light group, no images, time 0, no groups, both selection lists emptied.
void g3ResetScene();
// Replaces the draw area's light group by a copy of `group` (null: none).
void g3SetLightGroup(const S3LightGroup* group);
void g3SetLightGroupRecord(const G3LightGroup* group);
// Stores the draw area's time and applies it to the data store (dbApplySceneTime): at a new time
// every material and texture of the registries gets its record again; at the time already applied,
// only entries still without a record get one.
void g3SetSceneTime(float time);

// A document as the window and vistra-tool show it. A scene: g3ApplyScene, and without a camera the
// whole scene fitted into a perspective view. No scene (a geometry document): the root groups under
// the document lights, at time 0, fitted into a perspective view.
void g3ShowDocument(const S3Scene* scene);
// The lights of a document without a scene: those of the bundled demo scene, so that every side of a
// shape reads.
G3LightGroup g3DocumentLightGroup();

// ---------------------------------------------------------------------------------------------------
// Frame parts

// The built-in scene drawer of g3Draw: lights (flag 4), background image (flag 5), the scene, the
// foreground image (flag 6).
void g3DrawFrameScene();
// Axes, grid, the group trees and the ground pass, the selection highlight.
void g3DrawScene();
// Sets the lights of the current draw area: at most 8 are enabled; light 0 always is (white, from
// (1, 1, 1) without a light group). Returns the number of lights taken from the group.
int g3SetupLights();
// Draws an RGBA picture (bottom row first, R in the lowest byte) over the whole window.
void g3DrawImage(int width, int height, const std::uint32_t* pixels);

// Whether one of the group's GROUP arguments is exactly "&GROUND" or "&TREE3".
bool g3IsGroundGroup(const D3Group* group);
bool g3IsTreeGroup(const D3Group* group);

// ---------------------------------------------------------------------------------------------------
// Rubber band (coordinates 0..1 of the window, origin at the bottom left)

// While dragging: erases the band shown (drawing it again inverts it back), stores the rectangle,
// switches the band on and draws it into the front buffer.
void g3SetRubberBand(float x0, float y0, float x1, float y1);
// Draws the band when it is on (part of every frame, after the scale bar).
void g3DrawRubberBand();

// ---------------------------------------------------------------------------------------------------
// Caches

// On by default. Off draws every face directly, as every frame once did (for comparisons).
void g3SetDrawCaching(bool on);
bool g3GetDrawCaching();
// Statistics of the current context's caches, for tests and benchmarks.
struct G3DrawCacheStats {
    int lists = 0;          // display lists held
    int listsBuilt = 0;     // display lists made since the context's caches began
    int textures = 0;       // texture objects held
    int uploads = 0;        // texture images given to OpenGL since then
    int triangulations = 0; // concave faces cut since then
};
G3DrawCacheStats g3GetDrawCacheStats();
