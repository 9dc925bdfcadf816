#pragma once
// Draw areas: the renderer's record of one 3-D window (its view, display flags, colours, groups,
// images and size). The renderer keeps every draw area in one table and works on the current one;
// each g3 call acts on it and does nothing (or returns 0) when none is current. Process-wide state
// for the one user-interface thread; g3Initialize resets all of it.

#include "geometry/matrix.h"
#include "geometry/model.h"
#include "geometry/transform.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

struct RgbaImage;

// ---------------------------------------------------------------------------------------------------
// Constants

inline constexpr int G3_MAX_DRAW = 234; // draw areas in the table
inline constexpr int G3_FLAG_COUNT = 18;
inline constexpr int G3_COLOR_COUNT = 10;
inline constexpr int G3_MAX_SELECTION = 20; // entries in each selection list

// Display flags (0 or 1 each). Flags 11, 16 and 17 belong to tools outside the renderer.
inline constexpr int G3_FLAG_TEXTURE = 0;
inline constexpr int G3_FLAG_WIREFRAME = 1;
inline constexpr int G3_FLAG_GRID = 2;
inline constexpr int G3_FLAG_AXES = 3;
inline constexpr int G3_FLAG_LIGHTS = 4;
inline constexpr int G3_FLAG_BACKGROUND = 5;
inline constexpr int G3_FLAG_FOREGROUND = 6;
inline constexpr int G3_FLAG_CAMERA_MARKER = 7;
inline constexpr int G3_FLAG_SCALE_BAR = 8;
inline constexpr int G3_FLAG_PATH = 9;
inline constexpr int G3_FLAG_HIGHLIGHT = 10;
inline constexpr int G3_FLAG_PLAN_IMAGE = 12;
inline constexpr int G3_FLAG_ANTIALIAS = 13;
inline constexpr int G3_FLAG_GROUND_ONLY = 14;
inline constexpr int G3_FLAG_GROUND_TEXTURE = 15;

// Colour slots.
inline constexpr int G3_COLOR_BACKGROUND = 0;
inline constexpr int G3_COLOR_GRID = 1;
inline constexpr int G3_COLOR_SCALE_BAR = 2;
inline constexpr int G3_COLOR_PATH_MARKER = 3;
inline constexpr int G3_COLOR_PATH_LINE = 4;
inline constexpr int G3_COLOR_HIGHLIGHT = 5;
inline constexpr int G3_COLOR_X_AXIS = 6;
inline constexpr int G3_COLOR_Y_AXIS = 7;
inline constexpr int G3_COLOR_Z_AXIS = 8;
inline constexpr int G3_COLOR_CAMERA_MARKER = 9;

// View modes: bit values, exactly one set.
inline constexpr int G3_VIEW_SOUTH = 1; // looking north
inline constexpr int G3_VIEW_PLAN = 2;  // looking down
inline constexpr int G3_VIEW_EAST = 4;  // looking west
inline constexpr int G3_VIEW_NORTH = 8; // looking south
inline constexpr int G3_VIEW_WEST = 16; // looking east
inline constexpr int G3_VIEW_PERSPECTIVE = 32;

// ---------------------------------------------------------------------------------------------------
// Records

// The perspective camera: eye, centre (look-at point), up vector, vertical view angle in degrees,
// aspect (width / height), near and far distances.
struct G3Camera {
    std::string name;
    D3Vector eye{1, -1, 1};
    D3Vector centre{0, 0, 0};
    D3Vector up{0, 0, 1};
    double angle = 64.01076641; // a 28 mm lens; set exactly by g3DefaultCamera
    double aspect = 1;
    double nearDist = 1;
    double farDist = 1000;
};

// Left, right, bottom and top in screen directions; near and far along the viewing axis (the
// projection takes their negatives).
struct G3OrthoBox {
    double left = 0, right = 0, bottom = 0, top = 0, nearDist = 0, farDist = 0;
};

struct G3SceneBox {
    bool valid = false;
    D3Vector min{0, 0, 0};
    D3Vector max{1, 1, 1};
};

// The camera drawn as a marker in orthographic views, with what is derived from it when set.
struct G3CameraMarker {
    bool set = false;
    G3Camera camera;
    double length = 0;    // |eye - centre|
    D3Vector forward;     // unit, eye towards centre
    D3Vector side;        // unit, forward x up
    double halfAngle = 0; // horizontal half angle, degrees
    D3Vector leftEdge;    // at the centre's distance along the left edge of the view
    D3Vector rightEdge;
};

struct G3Light {
    std::string name;
    std::array<float, 3> color{1, 1, 1};
    std::array<float, 4> position{0, 0, 1, 0};
};

struct G3LightGroup {
    std::string name;
    std::vector<G3Light> lights;
    bool lightsMissing = false; // the group counted lights it did not hold
};

// A root group the draw area shows, with the serial that proves it is still the same group.
struct G3GroupRef {
    D3Group* group = nullptr;
    std::uint64_t serial = 0;
};

struct G3SelectionEntry {
    D3Path path;
    int level = 0;
    D3Face* face = nullptr;
    int mode = 0; // 1 group, 2 face, 3 faces of the same colour
    // The link and group serials of each pair when the entry was made, so that an entry whose groups
    // or links were deleted since is recognised (g3IsSelEntryAlive). Empty: not checked.
    D3PathSerials serials;
};

using G3Rgba = std::array<float, 4>;
// Column-major, as OpenGL holds it. The same array read row-major is the geometry model's row-vector
// matrix of the same map, so the two convert by plain assignment.
using G3GlMatrix = D3Matrix;

struct G3Drawarea {
    std::array<int, G3_FLAG_COUNT> flags{};
    std::array<G3Rgba, G3_COLOR_COUNT> colors{};
    const RgbaImage* backImage = nullptr; // owned by the scene model or the data store
    const RgbaImage* foreImage = nullptr;
    int accumBits = -1; // -1 until the buffers are probed
    int aaPasses = -1;
    int viewMode = G3_VIEW_PERSPECTIVE;
    G3Camera pers;
    G3OrthoBox ortho;
    G3CameraMarker marker;
    bool hasLightGroup = false;
    G3LightGroup lightGroup;
    float sceneTime = -9999.0f;
    double gridSpacing = 1.0;
    bool rubberBand = false;
    std::array<float, 4> rubberRect{0, 0, 1, 1}; // x0, y0, x1, y1 in 0..1 of the window
    std::vector<G3GroupRef> groups;
    G3SceneBox sceneBox;
    std::vector<G3SelectionEntry> candidates;
    std::vector<G3SelectionEntry> highlights;
    G3GlMatrix projection{};
    G3GlMatrix modelview{};
    int width = 0;
    int height = 0;
};

// ---------------------------------------------------------------------------------------------------
// Module

// Empties both tables (draw areas and sample areas), drops the window pairs and their contexts, makes
// the buffer probe and the pixel-format choice due again. Returns 1.
int g3Initialize();
// Releases the draw areas and sample areas at shutdown (the same as g3Initialize).
void g3Terminate();
// Everything g3Initialize does, and forgets what the program set for the whole renderer: the scene
// drawer, the draw caching switch, the texture size OpenGL allows and the frame count (the
// renderer's reset; tests start from it).
void g3Reset();

// ---------------------------------------------------------------------------------------------------
// The table

// A new draw area with the start values, made current; its index, or -1 (with a box) when the table
// is full.
int g3CreateDrawarea();
// Removes draw area k; later ones move down by one. The current index is clamped to the new last
// index only when it lies beyond it. 0 for an index out of range.
int g3RemoveDrawarea(int k);
// Makes k current when 0 <= k < count (1), else 0. The first selection of the run probes the
// buffers of the current rendering context.
int g3SelectDrawarea(int k);
int g3GetDrawareaCount();
int g3GetCurrentDrawarea(); // -1 when none
// The current record, or null. For the renderer's own files and for tests.
G3Drawarea* g3CurrentDrawareaRecord();

// ---------------------------------------------------------------------------------------------------
// Display flags and colours

void g3SetFlag(int n);
void g3ClearFlag(int n);
int g3GetFlag(int n); // 0 for n outside 0..17 or with no current draw area
// Components are clamped to 0..1; a slot outside 0..9 is ignored.
void g3SetColor(int slot, float r, float g, float b, float a);
// 1 with the colour, or 0.
int g3GetColor(int slot, G3Rgba& out);

// The clear colour from CLEAR_COLOR (alpha 1; black when the key cannot be read), the grid spacing
// from GRID_SIZE, the grid colour from GRID_COLOR and the highlight colour from
// EMPHASIS_INDICATION_COLOR, on the current draw area. Returns 0 without one.
int g3ApplyEnvironment();

// ---------------------------------------------------------------------------------------------------
// Size, groups, images, grid

// Stores the window size and sets the viewport. Sizes below 0 are taken as 0.
void g3SetWindowSize(int width, int height);
int g3GetWindowSize(int& width, int& height);

// Stores the root groups (references; never owned) and recomputes the scene box.
void g3SetGroups(std::span<D3Group* const> groups);
// The root groups that are still in the model.
std::vector<D3Group*> g3GetGroups();

void g3SetBackImage(const RgbaImage* image);
const RgbaImage* g3GetBackImage();
void g3SetForeImage(const RgbaImage* image);
const RgbaImage* g3GetForeImage();

// Accepted only when spacing >= 0.0001.
void g3SetGridSpace(double spacing);
double g3GetGridSpace(); // 0 with no current draw area

// ---------------------------------------------------------------------------------------------------
// OpenGL state and drawing

// The start state of a draw area's context. Returns 1 (0 without a current context).
int g3InitializeWindow();
// Rubber band off, then clears the colour and depth buffers with colour slot 0.
void g3Clear();
// One frame of the current draw area: the view's matrices, the scene (through the scene drawer, or
// the built-in one of scene_draw.h while none is set), the camera marker, the scale bar, the rubber
// band; then a flush.
void g3Draw();
// What g3Draw draws between the view's matrices and the overlays on top: lights, images and the
// group trees. Null restores the built-in one.
using G3SceneDrawer = std::function<void()>;
void g3SetSceneDrawer(G3SceneDrawer drawer);
