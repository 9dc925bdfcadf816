// Pairs of drawing surface and rendering context, in the order of the draw areas; assignment and
// the redraw sequence.
#include "render/binding.h"

#include "env/config/message_catalogue.h"
#include "platform/ui.h"
#include "render/drawarea.h"

#include "draw_state.h"
#include "state.h"

#include <GL/gl.h>

#include <algorithm>

namespace g3detail {

// Never destroyed: at exit Mesa's own statics may already be gone, and a context released then would
// call into them. What the draw areas still hold is the process's to give back.
BindingState& bindingState() {
    static BindingState* state = new BindingState;
    return *state;
}

// The binding records the pair only after the surface accepts it. On failure the recorded surface
// and context stay as they were.
bool makeCurrent(Wg3Surface& surface, Wg3Context& context) {
    auto& b = bindingState();
    if (!surface.makeCurrent(context)) return false;
    b.currentSurface = &surface;
    b.currentContext = &context;
    return true;
}

void releaseCurrent() {
    auto& b = bindingState();
    if (b.currentSurface) b.currentSurface->releaseCurrent();
    b.currentSurface = nullptr;
    b.currentContext = nullptr;
}

void forgetContext(const Wg3Context* context) {
    // Only the current context is released. The context's caches are dropped whether or not it was
    // current.
    if (context && bindingState().currentContext == context) releaseCurrent();
    dropContextCaches(context);
}

bool hasCurrentContext() {
    const auto& b = bindingState();
    // The surface itself is asked, so a context that stopped being current outside this file
    // reports false even while it is still recorded.
    return b.currentSurface && b.currentContext && b.currentSurface->isCurrent(*b.currentContext);
}

} // namespace g3detail

using g3detail::bindingState;

namespace {

int findPair(const Wg3Surface* surface) {
    const auto& pairs = bindingState().pairs;
    // A pair's index is also its draw-area index, because entry and removal keep the two tables in
    // step.
    for (std::size_t i = 0; i < pairs.size(); ++i)
        if (pairs[i].surface == surface) return static_cast<int>(i);
    return -1;
}

} // namespace

void Wg3Surface::detachFromBinding() {
    // Removing the pair first also forgets its context and renumbers the later pairs. The final
    // release covers a surface that was current without having a pair.
    if (findPair(this) >= 0) wg3RemoveDrawarea(this);
    g3detail::sampleSurfaceDestroyed(this);
    if (bindingState().currentSurface == this) g3detail::releaseCurrent();
}

int wg3EntryDrawarea(Wg3Surface* surface, std::unique_ptr<Wg3Context> context) {
    auto& b = bindingState();
    // Returns 0 after message 1411 for a null surface, a surface already paired, or a table
    // already holding WG3_MAX_PAIRS pairs.
    if (!surface || findPair(surface) >= 0 || static_cast<int>(b.pairs.size()) >= WG3_MAX_PAIRS) {
        z3Message(1411);
        return 0;
    }
    int index = g3CreateDrawarea();
    // The new draw area must land at the pairs' next index: with 2 pairs, g3CreateDrawarea has to
    // return 2.
    if (index < 0 || index != static_cast<int>(b.pairs.size())) {
        // Keep the two tables in step: a draw area without its pair would shift every later one.
        if (index >= 0) g3RemoveDrawarea(index);
        z3Message(1413);
        return 0;
    }
    b.pairs.push_back({surface, std::move(context)});
    return 1;
}

int wg3RemoveDrawarea(Wg3Surface* surface) {
    auto& b = bindingState();
    int k = findPair(surface);
    if (k < 0) return 0;
    auto& pair = b.pairs[static_cast<std::size_t>(k)];
    g3detail::forgetContext(pair.context.get());
    if (b.currentSurface == surface) g3detail::releaseCurrent();
    b.pairs.erase(b.pairs.begin() + k);
    g3RemoveDrawarea(k);
    // Later pairs move down by one. With pairs 0 to 3 and pair 3 current, removing pair 1 makes
    // the current index 2, while removing pair 3 itself leaves no pair current.
    if (b.currentPair == k)
        b.currentPair = -1;
    else if (b.currentPair > k)
        --b.currentPair;
    if (b.currentPair >= static_cast<int>(b.pairs.size())) {
        z3Message(1337);
        b.currentPair = -1;
    }
    return 1;
}

int wg3AssignDrawarea(Wg3Surface* surface) {
    auto& b = bindingState();
    if (!surface) {
        // A null surface only releases the current context and returns 999; the current pair index
        // stays as it was.
        g3detail::releaseCurrent();
        return 999;
    }
    int k = findPair(surface);
    if (k < 0) {
        z3Message(1410);
        return 0;
    }
    auto& pair = b.pairs[static_cast<std::size_t>(k)];
    bool freshContext = false;
    // When the pair and surface are still the recorded ones, the stored context is made current
    // again if needed. A failure there reports 1407 and does not create a new context.
    if (k == b.currentPair && b.currentSurface == surface) {
        if (!(pair.context && surface->isCurrent(*pair.context))) {
            g3detail::releaseCurrent();
            if (!pair.context || !g3detail::makeCurrent(*surface, *pair.context)) {
                z3Message(1407);
                return 0;
            }
        }
    } else {
        g3detail::releaseCurrent();
        if (!pair.context || !g3detail::makeCurrent(*surface, *pair.context)) {
            // The stored context is missing or was refused, so it is replaced by a new one. If
            // that one fails too, 0 is returned with no message, and the pair keeps whatever
            // createContext gave.
            pair.context.reset();
            pair.context = surface->createContext();
            if (!pair.context || !g3detail::makeCurrent(*surface, *pair.context)) return 0;
            freshContext = true;
        }
        b.currentPair = k;
    }
    int selected = g3SelectDrawarea(k);
    // A new context starts from OpenGL's defaults; give it the draw area's start state and size.
    if (freshContext) {
        g3InitializeWindow();
        int w = 0, h = 0;
        if (g3GetWindowSize(w, h)) g3SetWindowSize(w, h);
    }
    return selected;
}

void wg3SwapBuffers() {
    auto& b = bindingState();
    if (b.currentPair < 0 || b.currentPair >= static_cast<int>(b.pairs.size())) return;
    if (!g3detail::hasCurrentContext()) return;
    b.pairs[static_cast<std::size_t>(b.currentPair)].surface->swapBuffers();
    glFlush();
}

int wg3Redraw(Wg3Surface* surface) {
    // On success this pair is current, so the wg3SwapBuffers call below swaps this surface.
    if (!wg3AssignDrawarea(surface)) {
        uiMessageBox("wg3Redraw", "アサイン");
        return 0;
    }
    g3Clear();
    g3Draw();
    wg3SwapBuffers();
    return 1;
}

int wg3GetPairCount() {
    return static_cast<int>(bindingState().pairs.size());
}

int wg3GetCurrentPair() {
    return bindingState().currentPair;
}

bool wg3HasPair(const Wg3Surface* surface) {
    return surface && findPair(surface) >= 0;
}

Wg3Surface* wg3GetCurrentSurface() {
    const auto& b = bindingState();
    if (b.currentPair < 0 || b.currentPair >= static_cast<int>(b.pairs.size())) return nullptr;
    return b.pairs[static_cast<std::size_t>(b.currentPair)].surface;
}

bool wg3HasCurrentContext() {
    return g3detail::hasCurrentContext();
}

int wg3CreateWindowDrawing(Wg3Surface& surface) {
    if (!wg3SetPixelFormat(surface)) return -1;
    std::unique_ptr<Wg3Context> context = surface.createContext();
    if (!context) {
        z3Message(1407);
        return -1;
    }
    // The context just made is stored with the pair. When wg3AssignDrawarea makes that context
    // current, freshContext stays false, so the start state and window size are set here.
    if (!wg3EntryDrawarea(&surface, std::move(context))) return -1;
    if (!wg3AssignDrawarea(&surface)) return -1;
    if (!g3InitializeWindow()) return -1;
    g3SetWindowSize(surface.width(), surface.height());
    return g3GetCurrentDrawarea();
}

void wg3ResetBinding() {
    auto& b = bindingState();
    // The current context is released before the caches and pairs are dropped.
    g3detail::releaseCurrent();
    g3detail::dropAllContextCaches();
    b.pairs.clear();
    b.currentPair = -1;
    b.chosenFormat.clear();
}
