// The ground pixel: the ground drawn straight down into an offscreen depth buffer and read back.
#include "render/ground.h"

#include "platform/ui.h"
#include "render/drawarea.h"
#include "render/scene_draw.h"
#include "render/view.h"

#include "state.h"

// Defined before the GL headers so that glext.h declares the framebuffer and renderbuffer
// functions used below as ordinary prototypes.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

// What mode 1 changed, for mode 2 to put back. Framebuffer objects belong to the context that made
// them, so they live only from mode 1 to mode 2.
struct GroundSession {
    // Set between a successful begin and the next end; begin refuses while it is set, so offscreen
    // passes cannot nest.
    bool active = false;
    GLuint framebuffer = 0, colour = 0, depth = 0;
    // The framebuffer binding found at begin; it is bound again at end, or at once when the new
    // buffer is incomplete.
    GLint previousFramebuffer = 0;
    std::array<GLint, 4> viewport{};
    std::array<int, 6> flags{}; // texture, wireframe, grid, axes, highlight, ground only
};

// One session for the whole renderer, shared by begin and end whichever draw area is current.
GroundSession& session() {
    static GroundSession s;
    return s;
}

// Renderer-wide resolution, read by imageSize at each begin; resetGroundPixel puts it back to
// 1024.
int& resolution() {
    static int pixels = 1024;
    return pixels;
}

// The draw-area flags saved at begin and put back at end; mode 3 zeroes each of them for its pass,
// then sets ground only.
constexpr std::array<int, 6> kPassFlags{G3_FLAG_TEXTURE, G3_FLAG_WIREFRAME, G3_FLAG_GRID,
                                        G3_FLAG_AXES,    G3_FLAG_HIGHLIGHT, G3_FLAG_GROUND_ONLY};

// Square pixels over the extent, about resolution^2 of them, each side within what the buffer allows.
void imageSize(double dx, double dy, int& width, int& height) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    // The driver's limit, or 4096 when the query gives nothing, capped at 16384 and never below
    // 16.
    const int limit = std::max(16, std::min<int>(maxSize > 0 ? maxSize : 4096, 16384));
    const double n = resolution();
    const double aspect = dx / dy;
    // The product w * h stays n * n and w / h equals dx / dy: n 1024 over 400 by 100 gives aspect
    // 4, so 2048 by 512.
    const double w = n * std::sqrt(aspect), h = n / std::sqrt(aspect);
    // Each side is clamped on its own, so past the limit the pixels are no longer square.
    width = std::clamp(static_cast<int>(std::lround(w)), 1, limit);
    height = std::clamp(static_cast<int>(std::lround(h)), 1, limit);
}

void releaseBuffers(GroundSession& s) {
    if (s.framebuffer) glDeleteFramebuffers(1, &s.framebuffer);
    if (s.colour) glDeleteRenderbuffers(1, &s.colour);
    if (s.depth) glDeleteRenderbuffers(1, &s.depth);
    // Names are zeroed so a second release deletes nothing.
    s.framebuffer = s.colour = s.depth = 0;
}

bool makeBuffers(GroundSession& s, int width, int height) {
    // The old binding is saved first so that the failure path below can restore it.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &s.previousFramebuffer);
    glGenFramebuffers(1, &s.framebuffer);
    glGenRenderbuffers(1, &s.colour);
    glGenRenderbuffers(1, &s.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, s.colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, s.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s.colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s.depth);
    // On success the new framebuffer stays bound, so the drawing that follows goes into it rather
    // than the window.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(s.previousFramebuffer));
        releaseBuffers(s);
        return false;
    }
    return true;
}

bool begin(double left, double right, double bottom, double top, double high, double low,
           G3GroundPixel& record) {
    G3Drawarea* a = g3CurrentDrawareaRecord();
    GroundSession& s = session();
    // The area, context and session are checked before the extent, and the box about a leftover
    // image is shown only after both checks pass.
    if (!a || !g3detail::hasCurrentContext() || s.active) return false;
    // Written with negation so that NaN bounds also fail.
    if (!(right > left) || !(top > bottom) || !(high > low)) return false;
    if (!record.depth.empty()) {
        uiMessageBox("また地面を掘るの？", "g3CreateGroundPixel()");
        record.depth.clear();
    }
    int width = 0, height = 0;
    imageSize(right - left, top - bottom, width, height);
    glGetIntegerv(GL_VIEWPORT, s.viewport.data());
    if (!makeBuffers(s, width, height)) return false;
    // Marked active only once the buffers exist, so a failure leaves no session for end to close.
    s.active = true;
    for (std::size_t i = 0; i < kPassFlags.size(); ++i)
        s.flags[i] = a->flags[static_cast<std::size_t>(kPassFlags[i])];

    glViewport(0, 0, width, height);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // With an identity modelview the view looks down -z, so z = high lands at depth 0 and z = low
    // at depth 1; with high 10 and low 0, a point at z 5 reads 0.5, and heightOf(0.5) gives 5.
    glOrtho(left, right, bottom, top, -high, -low);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    record.left = left;
    record.right = right;
    record.bottom = bottom;
    record.top = top;
    record.high = high;
    record.low = low;
    record.width = width;
    record.height = height;
    // Starts at 1.0, the value for nothing drawn, and already holds the extra column and row.
    record.depth.assign(static_cast<std::size_t>(width + 1) * (height + 1), 1.0f);
    return true;
}

bool end(G3GroundPixel& record) {
    GroundSession& s = session();
    G3Drawarea* a = g3CurrentDrawareaRecord();
    if (!s.active) return false;
    // Cleared first, so the session ends and its buffers are released even when nothing can be
    // read back.
    s.active = false;
    if (a)
        for (std::size_t i = 0; i < kPassFlags.size(); ++i)
            a->flags[static_cast<std::size_t>(kPassFlags[i])] = s.flags[i];
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    const int w = record.width, h = record.height;
    // Reads only when the record still has the shape begin gave it; otherwise 0 is returned, yet
    // the view and binding are still restored.
    bool read = w > 0 && h > 0 && record.depth.size() == static_cast<std::size_t>(w + 1) * (h + 1);
    if (read) {
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        // A row length of w + 1 puts each row at its final stride: with w 4 the rows start at 0,
        // 5, 10, leaving index 4 of each free to be filled from index 3.
        glPixelStorei(GL_PACK_ROW_LENGTH, w + 1);
        glReadPixels(0, 0, w, h, GL_DEPTH_COMPONENT, GL_FLOAT, record.depth.data());
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        const std::size_t stride = static_cast<std::size_t>(w) + 1;
        for (int j = 0; j < h; ++j)
            record.depth[j * stride + w] = record.depth[j * stride + w - 1];
        // The spare top row copies row h - 1 whole, its spare corner included.
        std::memcpy(&record.depth[h * stride], &record.depth[(h - 1) * stride], stride * sizeof(float));
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(s.previousFramebuffer));
    releaseBuffers(s);
    glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    // When the area has a size, its full extent replaces the viewport saved at begin.
    if (a && (a->width > 0 || a->height > 0)) glViewport(0, 0, a->width, a->height);
    return read;
}

// True when this group or any group below it is a ground group; recursion stops past
// D3_MAX_PATH_PAIRS levels.
bool anyGround(const D3Group* group, int depth) {
    if (!group || depth > D3_MAX_PATH_PAIRS) return false;
    if (g3IsGroundGroup(group)) return true;
    for (const auto& link : group->children)
        if (anyGround(link->child, depth + 1)) return true;
    return false;
}

} // namespace

namespace g3detail {
// Forgets an offscreen pass left open (its buffers went with their context).
void resetGroundPixel() {
    // Only the bookkeeping is forgotten; no GL names are deleted here.
    session() = GroundSession{};
    resolution() = 1024;
}
} // namespace g3detail

void g3SetGroundPixelResolution(int pixels) {
    // Small values are raised: 8 becomes 16.
    resolution() = std::max(pixels, 16);
}

int g3GetGroundPixelResolution() {
    return resolution();
}

bool g3GroundDebug() {
    const char* value = std::getenv("VISTRA_DEBUG");
    // Unset, empty and "0" all mean off; any other value turns the texts on.
    return value && *value && std::strcmp(value, "0") != 0;
}

int g3CreateGroundPixel(double left, double right, double bottom, double top, double high, double low,
                        G3GroundPixel& record, int mode) {
    if (mode == G3_GROUND_BEGIN) return begin(left, right, bottom, top, high, low, record) ? 1 : 0;
    if (mode == G3_GROUND_END) return end(record) ? 1 : 0;
    // Modes other than 1, 2 and 3 return 0 without touching the session.
    if (mode != G3_GROUND_DRAW) return 0;
    if (!begin(left, right, bottom, top, high, low, record)) return 0;
    G3Drawarea* a = g3CurrentDrawareaRecord();
    bool ground = false;
    for (D3Group* root : g3GetGroups())
        ground = ground || anyGround(root, 0);
    if (ground) {
        // Only the ground, untextured and filled; no grid, axes or highlight in the depth image.
        for (int flag : kPassFlags)
            a->flags[static_cast<std::size_t>(flag)] = 0;
        a->flags[G3_FLAG_GROUND_ONLY] = 1;
        glDisable(GL_LIGHTING);
        g3DrawScene();
        glEnable(GL_LIGHTING);
    }
    // End runs after every successful begin, so the session is closed even when no ground exists;
    // the depth image is then emptied.
    if (!end(record) || !ground) {
        record.depth.clear();
        return 0;
    }
    const bool drawn =
        std::any_of(record.depth.begin(), record.depth.end(), [](float d) { return d < 1.0f; });
    if (!drawn) record.depth.clear();
    return drawn ? 1 : 0;
}

int g3AplGroundDepthNearFar(G3GroundPixel& record, double low, double high) {
    G3Drawarea* a = g3CurrentDrawareaRecord();
    if (!a) return 0;
    if (!a->sceneBox.valid) g3ComputeSceneBox();
    if (!a->sceneBox.valid) return 0;
    const G3SceneBox& box = a->sceneBox;
    double top = std::max(box.max.z, high);
    double bottom = std::min(box.min.z, low);
    // A flat box with low and high at 0 gives top 0.001; the pad, at most 0.001 here, widens the
    // range to -0.001 through 0.002.
    if (top - bottom < 0.0001) top = std::max(top, bottom) + 0.001;
    // Ground lying exactly on the near or far plane would be clipped or read back as "nothing drawn".
    const double pad = std::max(0.01 * (top - bottom), 0.001);
    top += pad;
    bottom -= pad;
    record.depth.clear(); // the image of the last call is replaced, not "left over"
    // The plan extent is the scene box's x and y; the padded top and bottom become the high and
    // low of the depth range.
    return g3CreateGroundPixel(box.min.x, box.max.x, box.min.y, box.max.y, top, bottom, record,
                               G3_GROUND_DRAW);
}

std::optional<double> g3GetGroundHeight(const G3GroundPixel& r, double x, double y) {
    if (r.empty() || !(x >= r.left && x <= r.right && y >= r.bottom && y <= r.top)) return std::nullopt;
    // Pixel i holds the height at its centre, left + (i + 0.5) dx; the half pixel at each border takes
    // the border pixel's value.
    const double fx = std::clamp((x - r.left) / (r.right - r.left) * r.width - 0.5, 0.0, r.width - 1.0);
    const double fy = std::clamp((y - r.bottom) / (r.top - r.bottom) * r.height - 0.5, 0.0, r.height - 1.0);
    // Capping ix at width - 2 keeps ix + 1 in range: fx 3.0 gives ix 2 with tx 1.0, which reads
    // pixel 3 alone. A single-pixel width uses pixel 0 twice.
    const int ix = std::min(static_cast<int>(fx), std::max(r.width - 2, 0));
    const int iy = std::min(static_cast<int>(fy), std::max(r.height - 2, 0));
    const int ix1 = std::min(ix + 1, r.width - 1), iy1 = std::min(iy + 1, r.height - 1);
    const double tx = fx - ix, ty = fy - iy;
    const float d00 = r.at(ix, iy), d10 = r.at(ix1, iy), d01 = r.at(ix, iy1), d11 = r.at(ix1, iy1);
    // A sample without ground would blend the far plane into the height.
    if (d00 >= 1.0f || d10 >= 1.0f || d01 >= 1.0f || d11 >= 1.0f) return std::nullopt;
    const double d = (1 - ty) * ((1 - tx) * d00 + tx * d10) + ty * ((1 - tx) * d01 + tx * d11);
    return r.heightOf(d);
}
