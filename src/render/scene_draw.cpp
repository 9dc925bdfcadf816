// The scene of a frame: the group trees with inherited material and texture, the ground passes and
// the selection highlight. A group's own material and faces are kept as a display list per context,
// keyed by everything the calls depend on (the group and its content's fingerprint, the display flags
// and the cursor at its start); a list is used only when it was made from the same starting point and
// the materials and texture objects it used are as they were, so an edit remakes only the lists it
// touches. Lists are in their group's own frame: moving a link remakes none. Tree groups are drawn
// directly, since what they show depends on the view; many copies of one are drawn from a list of
// their matrices calling the list of the faces shown this frame.
#include "render/scene_draw.h"

#include "env/config/message_catalogue.h"
#include "render/overlays.h"
#include "render/selection.h"

#include "image/image.h"

#include "draw_state.h"
#include "fingerprint.h"
#include "state.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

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

// Whether the materials and texture objects a list used are still what it gave OpenGL.
bool dependenciesHold(const ContextCache& cache, const Segment& segment) {
    for (const auto& [material, print] : segment.materials)
        if (materialFingerprint(material) != print) return false;
    for (const auto& [texture, name] : segment.textures) {
        auto found = cache.textures.find(texture);
        if ((found == cache.textures.end() ? 0u : found->second.name) != name) return false;
    }
    return true;
}

// Lists of the group made from other content (or of an earlier group at the same address) are of no
// further use.
void dropStaleSegments(ContextCache& cache, const SegmentKey& key) {
    SegmentKey first;
    first.group = key.group;
    first.serial = 0;
    first.content = 0;
    first.textures = first.wireframe = first.treeTest = false;
    first.entry.material = std::numeric_limits<int>::min();
    for (auto it = cache.segments.lower_bound(first); it != cache.segments.end() && it->first.group == key.group;) {
        if (it->first.serial != key.serial || it->first.content != key.content) {
            glDeleteLists(it->second.list, 1);
            it = cache.segments.erase(it);
        } else {
            ++it;
        }
    }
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
    const SegmentKey key{&group, group.serial, groupFingerprint(group), mode.textures, mode.wireframe, mode.treeTest, c};
    auto found = s.cache->segments.find(key);
    if (found != s.cache->segments.end()) {
        if (dependenciesHold(*s.cache, found->second)) {
            glCallList(found->second.list);
            c = found->second.exit;
            found->second.lastFrame = s.frame;
            return;
        }
        glDeleteLists(found->second.list, 1);
        s.cache->segments.erase(found);
    }
    dropStaleSegments(*s.cache, key);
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
    // The cut may have changed a face's kind: the key then takes the content as it is drawn.
    SegmentKey made = key;
    made.content = groupFingerprint(group);
    // Made first and then called, so that the first frame is drawn from the list exactly as later ones.
    s.recording = &segment;
    glNewList(segment.list, GL_COMPILE);
    applyOwn(group, mode);
    drawFaces(group, tree, mode, false);
    glEndList();
    s.recording = nullptr;
    glCallList(segment.list);
    for (auto& [material, print] : segment.materials)
        print = materialFingerprint(material);
    segment.exit = c;
    segment.lastFrame = s.frame;
    if (auto same = s.cache->segments.find(made); same != s.cache->segments.end()) {
        glDeleteLists(same->second.list, 1);
        s.cache->segments.erase(same);
    }
    s.cache->segments.emplace(made, std::move(segment));
    ++s.cache->stats.listsBuilt;
}

void drawGroup(D3Group& group, const PassMode& mode, int depth);

bool isTranslation(const D3Matrix& m) {
    return m[0] == 1 && m[1] == 0 && m[2] == 0 && m[3] == 0 && m[4] == 0 && m[5] == 1 && m[6] == 0 && m[7] == 0 &&
           m[8] == 0 && m[9] == 0 && m[10] == 1 && m[11] == 0 && m[15] == 1;
}

// How many links from `first` on lead to the same group without children (a tree or anything else
// placed many times), each placing it by a translation alone.
std::size_t copiesFrom(const D3Group& parent, std::size_t first) {
    const D3Group* child = parent.children[first]->child;
    if (!child || !child->children.empty() || child->faces.empty()) return 1;
    std::size_t n = 0;
    while (first + n < parent.children.size() && parent.children[first + n]->child == child &&
           isTranslation(parent.children[first + n]->matrix))
        ++n;
    return std::max<std::size_t>(n, 1);
}

// The shown faces of a tree copy, kept as a list for the copies that start where it was made from:
// the same calls as drawn one by one, given once.
struct CopyBody {
    unsigned list = 0;
    DrawCursor entry, exit;
    bool texturing = false, lighting = true;
    bool exitTexturing = false, exitLighting = true;
};

void drawShownFaces(const std::vector<D3Face*>& shown, const PassMode& mode, CopyBody& body, bool& damaged) {
    SceneDrawState& s = sceneDrawState();
    DrawCursor& c = s.cursor;
    closeRun();
    if (body.list && c == body.entry && s.texturing == body.texturing && s.lighting == body.lighting) {
        glCallList(body.list);
        c = body.exit;
        s.texturing = body.exitTexturing;
        s.lighting = body.exitLighting;
        return;
    }
    // Damaged faces ask the user, which nothing may do while a list is being made: such a run is
    // drawn face by face.
    bool plain = !s.caching || damaged;
    for (const D3Face* face : shown)
        plain = plain || (face->shape == D3_SHAPE_CONCAVE && face->count() > 3 && !mode.wireframe);
    const unsigned list = plain ? 0 : glGenLists(1);
    if (list == 0) {
        for (D3Face* face : shown)
            damaged = !drawFace(*face, false, mode) || damaged;
        closeRun();
        return;
    }
    if (body.list) glDeleteLists(body.list, 1);
    body.list = list;
    body.entry = c;
    body.texturing = s.texturing;
    body.lighting = s.lighting;
    glNewList(list, GL_COMPILE);
    for (D3Face* face : shown)
        drawFace(*face, false, mode);
    closeRun();
    glEndList();
    glCallList(list);
    body.exit = c;
    body.exitTexturing = s.texturing;
    body.exitLighting = s.lighting;
}

bool sameMatrices(const CopyRun& run, const D3Group& parent, std::size_t first, std::size_t count) {
    if (run.matrices.size() != count) return false;
    for (std::size_t i = 0; i < count; ++i)
        if (run.matrices[i] != parent.children[first + i]->matrix) return false;
    return true;
}

// The copies from `first` on after one was drawn: once a copy starts and ends at the same cursor,
// every further copy gives OpenGL the same calls under its own matrix, so the calls of one copy are
// made into a list (`step`) and the copies into a list of matrices calling it, kept while the links'
// matrices stay. The calls and their order are those of drawing the copies one by one. False, with
// nothing drawn, when the copies do not settle into one pattern.
bool drawCopyRun(D3Group& parent, std::size_t first, std::size_t count, D3Group& child, const PassMode& mode,
                 const CopyBody& body, int savedMaterial, int savedTexture) {
    SceneDrawState& s = sceneDrawState();
    DrawCursor& c = s.cursor;
    if (!s.cache || !s.caching || !body.list || s.runOpen || s.recording) return false;
    const DrawCursor before = c;
    const bool texturing = s.texturing, lighting = s.lighting;
    CopyRun& run = s.cache->copyRuns[{&parent, first}];
    if (!run.step) run.step = glGenLists(1);
    if (!run.step) return false;
    // What one copy does, as the loop would do it from here (compiled, not drawn).
    glNewList(run.step, GL_COMPILE);
    c.inheritedMaterial = savedMaterial;
    c.inheritedTexture = savedTexture;
    applyOwn(child, mode);
    const bool fromEntry = c == body.entry && s.texturing == body.texturing && s.lighting == body.lighting;
    if (fromEntry) {
        glCallList(body.list);
        c = body.exit;
        s.texturing = body.exitTexturing;
        s.lighting = body.exitLighting;
    }
    closeRun();
    glEndList();
    const bool settled = fromEntry && c == before && s.texturing == texturing && s.lighting == lighting;
    if (!settled) {
        // Nothing was drawn: the cursor goes back to what OpenGL has.
        c = before;
        s.texturing = texturing;
        s.lighting = lighting;
        return false;
    }
    if (!run.list || run.child != &child || !sameMatrices(run, parent, first, count)) {
        if (!run.list) run.list = glGenLists(1);
        if (!run.list) return false;
        glNewList(run.list, GL_COMPILE);
        run.matrices.clear();
        run.matrices.reserve(count);
        for (std::size_t i = first; i < first + count; ++i) {
            const D3Matrix& m = parent.children[i]->matrix;
            glPushMatrix();
            glMultMatrixd(m.data());
            glCallList(run.step);
            glPopMatrix();
            run.matrices.push_back(m);
        }
        glEndList();
        run.child = &child;
        ++s.cache->stats.listsBuilt;
    }
    glCallList(run.list);
    run.lastFrame = s.frame;
    return true;
}

// Copies of one childless group, each moved by a translation: drawn one after the other exactly as
// one at a time (each under its own matrix, so every vertex lands where it did), but with the
// material, texture and switches set for the first copy and left for the rest instead of being put
// back after each. The faces of a tree are turned the same way in every copy, so which ones show is
// decided once.
void drawCopies(D3Group& parent, std::size_t first, std::size_t count, const PassMode& mode, int depth) {
    if (depth + 1 > D3_MAX_PATH_PAIRS) return;
    SceneDrawState& s = sceneDrawState();
    DrawCursor& c = s.cursor;
    D3Group& child = *parent.children[first]->child;
    const bool tree = mode.treeTest && g3IsTreeGroup(&child);
    const int savedMaterial = c.inheritedMaterial;
    const int savedTexture = c.inheritedTexture;
    const D3Matrix saved = s.modelview;
    std::vector<D3Face*> shown;
    if (tree) {
        s.modelview = d3MatrixMultiply(parent.children[first]->matrix, saved);
        for (D3Face* face = child.faces.front(); face; face = face->next())
            if (!(mode.perspective && treeFaceHidden(*face))) shown.push_back(face);
    }
    bool damaged = false;
    CopyBody body;
    for (std::size_t i = first; i < first + count; ++i) {
        const D3Link& link = *parent.children[i];
        closeRun();
        glPushMatrix();
        glMultMatrixd(link.matrix.data());
        s.modelview = d3MatrixMultiply(link.matrix, saved);
        c.inheritedMaterial = savedMaterial;
        c.inheritedTexture = savedTexture;
        if (tree) {
            applyOwn(child, mode);
            drawShownFaces(shown, mode, body, damaged);
            if (i <= first + 1 && !damaged && first + count - i > 2) {
                closeRun();
                glPopMatrix();
                if (drawCopyRun(parent, i + 1, first + count - (i + 1), child, mode, body, savedMaterial,
                                savedTexture))
                    break;
                glPushMatrix();
                glMultMatrixd(link.matrix.data());
            }
        } else {
            drawGroupBody(child, false, mode);
        }
        closeRun();
        glPopMatrix();
    }
    if (body.list) glDeleteLists(body.list, 1);
    endFaceSwitches();
    s.modelview = saved;
    applyGroupMaterial(savedMaterial, savedTexture, mode);
    c.inheritedMaterial = savedMaterial;
    c.inheritedTexture = savedTexture;
    // Told once the copies are drawn: the box may redraw the window.
    if (damaged) z3Message(5372, nearestFile(&child));
}

void drawChildren(D3Group& group, const PassMode& mode, int depth) {
    SceneDrawState& s = sceneDrawState();
    for (std::size_t i = 0; i < group.children.size(); ++i) {
        const auto& link = group.children[i];
        if (!link->child) continue;
        if (const std::size_t copies = copiesFrom(group, i); copies > 1) {
            drawCopies(group, i, copies, mode, depth);
            i += copies - 1;
            continue;
        }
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
    for (auto it = cache.copyRuns.begin(); it != cache.copyRuns.end();) {
        if (it->second.lastFrame + 8 < frame) {
            if (it->second.list) glDeleteLists(it->second.list, 1);
            if (it->second.step) glDeleteLists(it->second.step, 1);
            it = cache.copyRuns.erase(it);
        } else {
            ++it;
        }
    }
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
