#pragma once
// Sample areas: the small preview panes of dialogs (colour sash, material and light previews). They
// have their own table and current index, and share one rendering context, made for the window being
// drawn and deleted when that window is released.

#include "geometry/model.h"
#include "render/binding.h"
#include "render/drawarea.h"

#include <functional>
#include <memory>
#include <optional>

struct RgbaImage;

inline constexpr int G3S_AREA_MAX = 20;

struct G3sMaterial {
    G3Rgba ambient{0.2f, 0.2f, 0.2f, 1};
    G3Rgba diffuse{0.8f, 0.8f, 0.8f, 1};
    G3Rgba specular{0, 0, 0, 1};
    G3Rgba emission{0, 0, 0, 1};
    float shininess = 64;
};

struct G3SampleArea {
    Wg3Surface* surface = nullptr; // the registered window (not owned)
    int width = 0;
    int height = 0;
    G3OrthoBox ortho{-3, 3, -1.2, 1.2, -2, 2};
    G3sMaterial material;
    std::shared_ptr<const RgbaImage> texture; // the area's own copy
    G3Rgba color1{1, 1, 1, 1};
    G3Rgba color2{0, 0, 0, 1};
    G3Rgba clearColor{0, 0, 0, 1};
};

// Registers the window and creates its sample area, made current. The context handed in is deleted
// (the binding makes its own when drawing). 0 when the window is null or already registered, or when
// the table is full (with a box; the program ends then).
int wg3sEntryDrawarea(Wg3Surface* surface, std::unique_ptr<Wg3Context> context);
// Removes the window's sample area; releases and deletes the sample context when it is current there.
int wg3sRemoveDrawarea(Wg3Surface* surface);
// Makes the shared sample context current on the window and selects its area: 0 failure, 2 already
// current, 3 made current again, 100 + the selection result with a new context. Null releases and
// deletes the sample context, selects no area and returns 1.
int wg3sAssignDrawarea(Wg3Surface* surface);
// Assign, clear with the area's clear colour, draw the preview, swap, release. 1, or 0 when the window
// cannot be assigned.
int wg3sDrawPreview(Wg3Surface* surface, const std::function<void()>& preview);

int g3sSelectDrawarea(int k); // 1 for 0 <= k < count, else 0 (and no area is current)
int g3sGetDrawareaCount();
int g3sGetCurrentDrawarea(); // -1 when none
G3SampleArea* g3sCurrentDrawareaRecord();

// Stores the size of the current sample area and sets the viewport. Width or height below 1 shows a
// box; the values are stored all the same.
void g3SetSize(int width, int height);
// Copies ambient, diffuse, specular, emission and shininess into the current sample area; with none
// current, a box.
void g3sSetMaterial(const D3Material& material);
void g3sSetMaterial(const G3sMaterial& material);
// Copies the picture into the current sample area (null drops it).
void g3sSetTexture(const RgbaImage* image);
void g3sSetClearColor(float r, float g, float b, float a);

// The OpenGL start state of a sample area, full (textured previews) or light (untextured). 1, or 0
// without a current context.
int g3sInitializeWindow();
int g3sInitializeWindowLight();

// Empties the sample table and deletes the sample context (part of g3Initialize).
void g3sReset();
