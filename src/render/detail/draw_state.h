#pragma once
// State of the scene drawing shared by its source files: the per-frame cursor (what OpenGL was last
// given), the caches kept per rendering context, and the helpers that keep the cursor true.

#include "render/drawarea.h"
#include "render/scene_draw.h"

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <unordered_map>
#include <vector>

class Wg3Context;

namespace g3detail {

// What the drawing has given OpenGL, as far as later calls depend on it. Kept across frames; each
// frame starts by resetting it. Compared as a whole to find a cached display list made from the same
// starting point.
struct DrawCursor {
    int material = 0;  // current material (last given to OpenGL)
    bool force = true; // the next material call reaches OpenGL even when unchanged
    int texture = 0;   // texture bound (registry number; 0 none)
    int inheritedMaterial = 0;
    int inheritedTexture = 0;
    G3Rgba color{1, 1, 1, 1};
    std::array<float, 3> normal{0, 0, 1};

    bool operator==(const DrawCursor&) const = default;
    auto operator<=>(const DrawCursor&) const = default;
};

// How a group is being drawn: the display flags that change what its faces give OpenGL.
struct PassMode {
    bool textures = false;  // flag 0
    bool wireframe = false; // flag 1
    bool perspective = false;
    bool treeTest = true; // false in the ground passes
};

struct SegmentKey {
    const D3Group* group = nullptr;
    std::uint64_t serial = 0;
    std::uint64_t content = 0; // the group's fingerprint when the list was made
    bool textures = false;
    bool wireframe = false;
    bool treeTest = true;
    DrawCursor entry;
    auto operator<=>(const SegmentKey&) const = default;
};

struct Segment {
    unsigned list = 0;
    DrawCursor exit;
    std::uint64_t lastFrame = 0;
    // What else the list was made from: the materials whose records it gave OpenGL (with their
    // fingerprints then) and the texture objects it binds (registry number, object name then).
    std::vector<std::pair<int, std::uint64_t>> materials;
    std::vector<std::pair<int, unsigned>> textures;
};

struct TextureObject {
    unsigned name = 0;
    const RgbaImage* image = nullptr;
    const void* pixels = nullptr;
    int width = 0, height = 0;
    std::uint64_t checksum = 0;
};

// Copies of one group placed by translations, drawn as one list: each copy's matrix, then a call of
// `step` (what one copy does, remade each frame from the cursor it starts at).
struct CopyRun {
    unsigned list = 0;
    unsigned step = 0;
    const D3Group* child = nullptr;
    std::vector<D3Matrix> matrices; // the links' matrices the list was made with
    std::uint64_t lastFrame = 0;
};

// The display lists and texture objects of one rendering context.
struct ContextCache {
    std::map<SegmentKey, Segment> segments;
    // By the parent group and the index of the run's first link.
    std::map<std::pair<const D3Group*, std::size_t>, CopyRun> copyRuns;
    std::unordered_map<int, TextureObject> textures;
    std::uint64_t textureRevision = 0;
    G3DrawCacheStats stats;
};

struct SceneDrawState {
    DrawCursor cursor;
    bool caching = true;
    std::uint64_t frame = 0;
    std::unordered_map<const Wg3Context*, ContextCache> caches;
    ContextCache* cache = nullptr; // of the context being drawn
    // The model-view of the face being drawn (row-vector layout), for the view-dependent faces.
    D3Matrix modelview = d3MatrixIdentity();
    int maxTextureSize = -1;
    // Texturing with the alpha test, and lighting, as the faces last set them. Between faces they stay
    // as the last face needed them; every group's faces end by returning to texturing off and
    // lighting on, which is what every face leaves behind when drawn alone.
    bool texturing = false;
    bool lighting = true;
    // Shaded polygons in a row share one run of triangles (glBegin(GL_TRIANGLES) left open) until a
    // call that must not come between glBegin and glEnd closes it.
    bool runOpen = false;
    // The list being made, which notes the materials and textures it reads; null otherwise.
    Segment* recording = nullptr;
};
SceneDrawState& sceneDrawState();

// The caches of the context being drawn (made on first use), or null without a current context.
ContextCache* currentContextCache();
// Forgets the caches of a context about to be deleted (its objects go with it).
void dropContextCaches(const Wg3Context* context);
void dropAllContextCaches();
// The scene drawing's state as at the start of the process (the caches must be dropped already).
void resetSceneDrawState();

// ---------------------------------------------------------------------------------------------------
// Cursor-keeping OpenGL calls (materials_gl.cpp)

void resetFrameCursor();
// What a face needs switched on; unchanged switches cost nothing.
void setFaceSwitches(bool texturing, bool lighting);
// Texturing and the alpha test off, lighting on.
void endFaceSwitches();
// Ends an open run of triangles.
void closeRun();
void setColor(const G3Rgba& color);
void setNormal(const std::array<float, 3>& normal);
// The material record drawn for a registry number (the defaults for 0 and for entries without one).
D3Material materialRecord(int material);
// Material mode: texture choice and upload, then the material unless unchanged.
void applyMaterialMode(int material, int texture, const PassMode& mode);
// Colour mode: the texture choice, then the colour when the material differs from the inherited one.
void applyColorMode(int material, int texture);
void applyGroupMaterial(int material, int texture, const PassMode& mode);
// A colour as ambient (0.3 of it) and diffuse on both faces.
void applyColorAsMaterial(const G3Rgba& color);

// ---------------------------------------------------------------------------------------------------
// Textures (textures_gl.cpp)

// Makes sure every registry texture with an image has an up-to-date texture object; outside any
// display list being made, since uploads must not be recorded.
void prepareTextures();
// Binds the texture object of a registry number (0: none) unless it is bound already.
void bindTexture(int texture);
// The picture resized to powers of two not above `maxSize` (nearest neighbour).
RgbaImage fitTextureImage(const RgbaImage& image, int maxSize);

// ---------------------------------------------------------------------------------------------------
// Faces (face_draw.cpp, face_cache.cpp)

// The triangles of a concave face (index triples), cut once and kept until the face's points change.
// Null when the face is refused (its kind may have changed).
const std::vector<std::array<int, 3>>* faceTriangles(D3Face& face);
// Whether a tree face is turned too far from the eye under the current model-view to be drawn.
bool treeFaceHidden(const D3Face& face);
// Draws one face; false when it was refused as damaged.
bool drawFace(D3Face& face, bool tree, const PassMode& mode);
// Outline of a face as a line loop (selection highlight).
void drawFaceOutline(const D3Face& face);

} // namespace g3detail
