// The scene of a frame: the group trees with inherited material and texture, the ground passes and
// the selection highlight. A group's own material and faces are kept as a display list per context,
// keyed by everything the calls depend on (the group, the display flags and the cursor at its start);
// a list is used only when it was made from the same starting point, and all are made again when the
// model changes. Tree groups are drawn directly, since what they show depends on the view.
#include "render/scene_draw.h"

#include "env/config/message_catalogue.h"
#include "render/overlays.h"
#include "render/selection.h"

#include "image/image.h"

#include "draw_state.h"
#include "state.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace g3detail {

ContextCache* currentContextCache() {
    const auto& b = bindingState();
    if (!b.currentContext || !hasCurrentContext()) return nullptr;
    return &sceneDrawState().caches[b.currentContext];
}

void dropContextCaches(const Wg3Context* context) {
    auto& s = sceneDrawState();
    if (s.cache && s.caches.count(context) && &s.caches[context] == s.cache) s.cache = nullptr;
    s.caches.erase(context);
}

void dropAllContextCaches() {
    auto& s = sceneDrawState();
    s.cache = nullptr;
    s.caches.clear();
}

} // namespace g3detail

using namespace g3detail;

namespace {

bool hasMarker(const D3Group* group, const char* marker) {
    const D3StringList* strings = group ? d3GetGroupStrings(group) : nullptr;
    if (!strings) return false;
    for (const std::string& s : strings->strings)
        if (s == marker) return true;
    return false;
}

bool isIdentity(const D3Matrix& m) {
    static const D3Matrix identity = d3MatrixIdentity();
    return m == identity;
}

// The file of the nearest group above (or at) `group` that was loaded from one.
std::string nearestFile(const D3Group* group) {
    for (int depth = 0; group && depth <= D3_MAX_PATH_PAIRS; ++depth) {
        if (group->type == D3_GROUP_FILE) return group->source;
        group = group->parents.empty() ? nullptr : group->parents.front()->parent;
    }
    return "unknown";
}

void drawFaces(D3Group& group, bool tree, const PassMode& mode, bool report = true) {
    for (D3Face* face = group.faces.front(); face;) {
        D3Face* next = face->next();
        if (!drawFace(*face, tree, mode) && report) {
            endFaceSwitches(); // the box may redraw the window
            z3Message(5372, nearestFile(&group));
        }
        face = next;
    }
    endFaceSwitches();
}

// The group's own material and texture become the inherited ones after being applied.
void applyOwn(D3Group& group, const PassMode& mode) {
    if (!group.material && !group.texture) return;
    applyGroupMaterial(group.material, group.texture, mode);
    DrawCursor& c = sceneDrawState().cursor;
    c.inheritedMaterial = group.material;
    c.inheritedTexture = group.texture;
}

// The group's material and faces: from a display list when one was made from the same start.
void drawGroupBody(D3Group& group, bool tree, const PassMode& mode) {
    SceneDrawState& s = sceneDrawState();
    DrawCursor& c = s.cursor;
    if (tree || !s.caching || !s.cache || group.faces.empty()) {
        applyOwn(group, mode);
        drawFaces(group, tree, mode);
        return;
    }
    SegmentKey key{&group, group.serial, mode.textures, mode.wireframe, mode.treeTest, c};
    auto found = s.cache->segments.find(key);
    if (found != s.cache->segments.end()) {
        glCallList(found->second.list);
        c = found->second.exit;
        found->second.lastFrame = s.frame;
        return;
    }
    // Concave faces are cut before the list is begun: a damaged one asks the user, and nothing may
    // draw (a box can make the window redraw) while a list is being made.
    if (!mode.wireframe)
        for (D3Face* face = group.faces.front(); face; face = face->next())
            if (face->shape == D3_SHAPE_CONCAVE && face->count() > 3 && !faceTriangles(*face))
                z3Message(5372, nearestFile(&group));
    Segment segment;
    segment.list = glGenLists(1);
    if (segment.list == 0) { // out of list names: draw directly
        applyOwn(group, mode);
        drawFaces(group, tree, mode, false);
        return;
    }
    // Made first and then called, so that the first frame is drawn from the list exactly as later ones.
    glNewList(segment.list, GL_COMPILE);
    applyOwn(group, mode);
    drawFaces(group, tree, mode, false);
    glEndList();
    glCallList(segment.list);
    segment.exit = c;
    segment.lastFrame = s.frame;
    s.cache->segments.emplace(key, segment);
    ++s.cache->stats.listsBuilt;
}

void drawGroup(D3Group& group, const PassMode& mode, int depth);

void drawChildren(D3Group& group, const PassMode& mode, int depth) {
    SceneDrawState& s = sceneDrawState();
    for (const auto& link : group.children) {
        if (!link->child) continue;
        if (isIdentity(link->matrix)) {
            drawGroup(*link->child, mode, depth + 1);
            continue;
        }
        const D3Matrix saved = s.modelview;
        glPushMatrix();
        glMultMatrixd(link->matrix.data());
        s.modelview = d3MatrixMultiply(link->matrix, saved);
        drawGroup(*link->child, mode, depth + 1);
        glPopMatrix();
        s.modelview = saved;
    }
}

void drawGroup(D3Group& group, const PassMode& mode, int depth) {
    if (depth > D3_MAX_PATH_PAIRS) return; // links never make longer paths; a guard all the same
    DrawCursor& c = sceneDrawState().cursor;
    const bool tree = mode.treeTest && g3IsTreeGroup(&group);
    const int savedMaterial = c.inheritedMaterial;
    const int savedTexture = c.inheritedTexture;
    drawGroupBody(group, tree, mode);
    drawChildren(group, mode, depth);
    applyGroupMaterial(savedMaterial, savedTexture, mode);
    c.inheritedMaterial = savedMaterial;
    c.inheritedTexture = savedTexture;
}

// Only the ground: above a ground group only the links are followed.
void drawGround(D3Group& group, const PassMode& mode, int depth) {
    if (depth > D3_MAX_PATH_PAIRS) return;
    if (g3IsGroundGroup(&group)) {
        drawGroup(group, mode, depth);
        return;
    }
    SceneDrawState& s = sceneDrawState();
    for (const auto& link : group.children) {
        if (!link->child) continue;
        const D3Matrix saved = s.modelview;
        glPushMatrix();
        glMultMatrixd(link->matrix.data());
        s.modelview = d3MatrixMultiply(link->matrix, saved);
        drawGround(*link->child, mode, depth + 1);
        glPopMatrix();
        s.modelview = saved;
    }
}

PassMode passMode(const G3Drawarea& a) {
    PassMode mode;
    mode.textures = a.flags[G3_FLAG_TEXTURE] != 0;
    mode.wireframe = a.flags[G3_FLAG_WIREFRAME] != 0;
    mode.perspective = a.viewMode == G3_VIEW_PERSPECTIVE;
    return mode;
}

// Display lists not used in the last frames are deleted once they outnumber the used ones.
void trimSegments(ContextCache& cache, std::uint64_t frame) {
    std::size_t used = 0;
    for (const auto& [key, segment] : cache.segments)
        used += segment.lastFrame == frame;
    if (cache.segments.size() <= 2 * used + 64) return;
    for (auto it = cache.segments.begin(); it != cache.segments.end();) {
        if (it->second.lastFrame + 2 < frame) {
            glDeleteLists(it->second.list, 1);
            it = cache.segments.erase(it);
        } else {
            ++it;
        }
    }
}

void startFrameCaches() {
    SceneDrawState& s = sceneDrawState();
    ++s.frame;
    s.cache = currentContextCache();
    if (!s.cache) return;
    if (s.cache->revision != d3GetModelRevision()) {
        for (auto& [key, segment] : s.cache->segments)
            glDeleteLists(segment.list, 1);
        s.cache->segments.clear();
        s.cache->revision = d3GetModelRevision();
    }
    prepareTextures();
}

void drawHighlight(const G3Drawarea& a) {
    if (a.highlights.empty()) return;
    glDisable(GL_LIGHTING);
    glLineWidth(3);
    setColor(a.colors[G3_COLOR_HIGHLIGHT]);
    for (const G3SelectionEntry& entry : a.highlights) {
        // A group, link or face deleted since the pick is not read.
        if (entry.path.empty() || !g3IsSelEntryAlive(entry)) continue;
        const int last = std::min(entry.level, static_cast<int>(entry.path.size()) - 1);
        glPushMatrix();
        for (int i = 1; i <= last; ++i)
            if (const D3Link* link = entry.path[static_cast<std::size_t>(i)].link)
                glMultMatrixd(link->matrix.data());
        const D3Group* group = entry.path[static_cast<std::size_t>(last)].group;
        if (entry.mode == 2) {
            if (entry.face) drawFaceOutline(*entry.face);
        } else if (group) {
            // The selected group and everything below it, in its own frame.
            std::function<void(const D3Group&, int)> outline = [&](const D3Group& g, int depth) {
                if (depth > D3_MAX_PATH_PAIRS) return;
                for (const D3Face& f : g.faces) {
                    if (entry.mode == 3 && entry.face && !g3IsSameColorFace(f, *entry.face)) continue;
                    drawFaceOutline(f);
                }
                for (const auto& link : g.children) {
                    if (!link->child) continue;
                    glPushMatrix();
                    glMultMatrixd(link->matrix.data());
                    outline(*link->child, depth + 1);
                    glPopMatrix();
                }
            };
            outline(*group, 0);
        }
        glPopMatrix();
    }
    glEnable(GL_LIGHTING);
    glLineWidth(1);
}

} // namespace

bool g3IsGroundGroup(const D3Group* group) {
    return hasMarker(group, "&GROUND");
}

bool g3IsTreeGroup(const D3Group* group) {
    return hasMarker(group, "&TREE3");
}

void g3SetDrawCaching(bool on) {
    sceneDrawState().caching = on;
}

bool g3GetDrawCaching() {
    return sceneDrawState().caching;
}

G3DrawCacheStats g3GetDrawCacheStats() {
    ContextCache* cache = currentContextCache();
    if (!cache) return {};
    G3DrawCacheStats stats = cache->stats;
    stats.lists = static_cast<int>(cache->segments.size());
    stats.textures = static_cast<int>(cache->textures.size());
    return stats;
}

void g3DrawScene() {
    G3Drawarea* a = g3CurrentDrawareaRecord();
    if (!a || !hasCurrentContext()) return;
    g3DrawAxes();
    g3DrawGrid();
    SceneDrawState& s = sceneDrawState();
    startFrameCaches();
    s.modelview = a->modelview; // the same array, read as a row-vector matrix
    const std::vector<D3Group*> roots = g3GetGroups();
    if (a->flags[G3_FLAG_GROUND_ONLY] != 1) {
        resetFrameCursor();
        const PassMode mode = passMode(*a);
        for (D3Group* root : roots)
            drawGroup(*root, mode, 0);
        if (a->flags[G3_FLAG_GROUND_TEXTURE] && !a->flags[G3_FLAG_TEXTURE]) {
            // The ground again, textured and shaded, over the untextured pass.
            PassMode ground = mode;
            ground.textures = true;
            ground.wireframe = false;
            ground.treeTest = false;
            for (D3Group* root : roots)
                drawGround(*root, ground, 0);
        }
    } else {
        resetFrameCursor();
        PassMode ground = passMode(*a);
        ground.treeTest = false;
        for (D3Group* root : roots)
            drawGround(*root, ground, 0);
    }
    if (a->flags[G3_FLAG_HIGHLIGHT]) drawHighlight(*a);
    if (s.cache) trimSegments(*s.cache, s.frame);
    s.cache = nullptr;
}

void g3DrawFrameScene() {
    const G3Drawarea* a = g3CurrentDrawareaRecord();
    if (!a || !hasCurrentContext()) return;
    if (a->flags[G3_FLAG_LIGHTS]) g3SetupLights();
    if (a->flags[G3_FLAG_BACKGROUND] && a->backImage)
        g3DrawImage(a->backImage->width, a->backImage->height, a->backImage->pixels.data());
    g3DrawScene();
    if (a->flags[G3_FLAG_FOREGROUND] && a->foreImage)
        g3DrawImage(a->foreImage->width, a->foreImage->height, a->foreImage->pixels.data());
}
