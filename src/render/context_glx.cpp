/*
 * Implements the GLX surface. Each GlxWindow opens its own X display connection and offers the
 * screen's GL-capable visuals as its pixel formats, where format i is the i-th such visual. The X
 * child window is created only when a format is set, because its visual and colormap come from
 * that format; contexts are then made on the same visual and bound on the same connection.
 * Requests that may fail run under XErrorTrap, which records X errors in a shared flag instead of
 * ending the process. A size change from resize() or a ConfigureNotify is applied by rebinding the
 * current context and swapping once.
 */
#include "render/context_glx.h"

#include "state.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <GL/gl.h>
#include <GL/glx.h>

#include <algorithm>
#include <bit>
#include <vector>

namespace {

// Owns a GLX context on one display connection. The binding forgets it first; if it is current it
// is finished and unbound, and only then destroyed.
class GlxContext : public Wg3Context {
public:
    GlxContext(Display* display, GLXContext context) : display_(display), context_(context) {}
    ~GlxContext() override {
        g3detail::forgetContext(this);
        if (glXGetCurrentContext() == context_) {
            glFinish();
            glXMakeCurrent(display_, None, nullptr);
        }
        glXDestroyContext(display_, context_);
    }
    GlxContext(const GlxContext&) = delete;
    GlxContext& operator=(const GlxContext&) = delete;

    Display* display() const { return display_; }
    GLXContext handle() const { return context_; }

private:
    Display* display_;
    GLXContext context_;
};

// Xlib's default error handler ends the process; while a request that may fail is made, errors are
// noted here instead.
bool g_xError = false;
// Xlib ignores the handler's return value. The flag is global because the handler receives no user
// data.
int noteXError(Display*, XErrorEvent*) {
    g_xError = true;
    return 0;
}

// The constructor syncs so that errors from earlier requests reach the old handler, then clears
// the flag and installs noteXError; the destructor restores the previous handler. failed() syncs
// again, because X reports errors asynchronously and they must arrive before the flag is read.
class XErrorTrap {
public:
    explicit XErrorTrap(Display* display) : display_(display) {
        XSync(display_, False);
        g_xError = false;
        previous_ = XSetErrorHandler(noteXError);
    }
    ~XErrorTrap() { XSetErrorHandler(previous_); }
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;
    // Whether a request since the trap was set failed.
    bool failed() {
        XSync(display_, False);
        return g_xError;
    }

private:
    Display* display_;
    int (*previous_)(Display*, XErrorEvent*) = nullptr;
};

// glXGetConfig returns 0 on success. Any error reads as 0, which callers treat as absent or false.
int glxValue(Display* display, XVisualInfo* info, int attribute) {
    int value = 0;
    return glXGetConfig(display, info, attribute, &value) == 0 ? value : 0;
}

} // namespace

struct GlxWindow::Impl {
    Display* display = nullptr;
    ::Window parent = 0;
    ::Window window = 0;
    Colormap colormap = 0;
    int x = 0, y = 0, width = 0, height = 0;
    int pixelFormat = 0;
    bool pendingResize = false;       // swap once before the next frame
    std::vector<XVisualInfo> visuals; // the GL-capable visuals of the screen: format i is visuals[i-1]
    // Set on the first read even when no visual qualifies, so the screen is queried once per
    // window.
    bool visualsRead = false;

    // Without a display the empty list is returned and nothing is marked read.
    const std::vector<XVisualInfo>& glVisuals() {
        if (visualsRead || !display) return visuals;
        visualsRead = true;
        XVisualInfo pattern{};
        pattern.screen = DefaultScreen(display);
        int count = 0;
        XVisualInfo* list = XGetVisualInfo(display, VisualScreenMask, &pattern, &count);
        for (int i = 0; i < count; ++i)
            if (glxValue(display, &list[i], GLX_USE_GL)) visuals.push_back(list[i]);
        if (list) XFree(list);
        return visuals;
    }
};

// Negative sizes are clamped to 0. If XOpenDisplay fails, display stays null and the other methods
// do nothing or report failure.
GlxWindow::GlxWindow(unsigned long parent, int x, int y, int width, int height, const char* displayName)
    : impl_(std::make_unique<Impl>()) {
    impl_->display = XOpenDisplay(displayName);
    impl_->x = x;
    impl_->y = y;
    impl_->width = std::max(width, 0);
    impl_->height = std::max(height, 0);
    if (impl_->display)
        impl_->parent = parent ? parent : RootWindow(impl_->display, DefaultScreen(impl_->display));
}

// Detaches first, while the window and connection still exist. Any context current on this window
// is unbound before the window goes, and the connection is closed last.
GlxWindow::~GlxWindow() {
    detachFromBinding();
    if (!impl_->display) return;
    if (impl_->window) {
        if (glXGetCurrentDrawable() == impl_->window) glXMakeCurrent(impl_->display, None, nullptr);
        XDestroyWindow(impl_->display, impl_->window);
    }
    if (impl_->colormap) XFreeColormap(impl_->display, impl_->colormap);
    XCloseDisplay(impl_->display);
}

bool GlxWindow::isOpen() const {
    return impl_->display != nullptr;
}

unsigned long GlxWindow::windowId() const {
    return impl_->window;
}

int GlxWindow::connectionFd() const {
    return impl_->display ? ConnectionNumber(impl_->display) : -1;
}

int GlxWindow::pixelFormatCount() {
    return static_cast<int>(impl_->glVisuals().size());
}

// Colour bits count red, green and blue only. Shifts are the trailing zero bits of the visual's
// masks, e.g. red_mask 0xff0000 gives shift 16.
bool GlxWindow::describePixelFormat(int index, Wg3PixelFormat& out) {
    const auto& visuals = impl_->glVisuals();
    if (index < 1 || index > static_cast<int>(visuals.size())) return false;
    XVisualInfo info = visuals[static_cast<std::size_t>(index - 1)];
    Display* d = impl_->display;
    out = Wg3PixelFormat{};
    out.dwFlags = WG3_PF_DRAW_TO_WINDOW | WG3_PF_SUPPORT_OPENGL;
    if (glxValue(d, &info, GLX_DOUBLEBUFFER)) out.dwFlags |= WG3_PF_DOUBLEBUFFER;
    if (glxValue(d, &info, GLX_STEREO)) out.dwFlags |= WG3_PF_STEREO;
    // A visual without GLX_RGBA is colour-index, 1 in iPixelType.
    out.iPixelType = glxValue(d, &info, GLX_RGBA) ? 0 : 1;
    out.cRedBits = glxValue(d, &info, GLX_RED_SIZE);
    out.cGreenBits = glxValue(d, &info, GLX_GREEN_SIZE);
    out.cBlueBits = glxValue(d, &info, GLX_BLUE_SIZE);
    out.cAlphaBits = glxValue(d, &info, GLX_ALPHA_SIZE);
    out.cColorBits = out.cRedBits + out.cGreenBits + out.cBlueBits;
    out.cRedShift = info.red_mask ? std::countr_zero(info.red_mask) : 0;
    out.cGreenShift = info.green_mask ? std::countr_zero(info.green_mask) : 0;
    out.cBlueShift = info.blue_mask ? std::countr_zero(info.blue_mask) : 0;
    out.cAccumRedBits = glxValue(d, &info, GLX_ACCUM_RED_SIZE);
    out.cAccumGreenBits = glxValue(d, &info, GLX_ACCUM_GREEN_SIZE);
    out.cAccumBlueBits = glxValue(d, &info, GLX_ACCUM_BLUE_SIZE);
    out.cAccumAlphaBits = glxValue(d, &info, GLX_ACCUM_ALPHA_SIZE);
    out.cAccumBits = out.cAccumRedBits + out.cAccumGreenBits + out.cAccumBlueBits + out.cAccumAlphaBits;
    out.cDepthBits = glxValue(d, &info, GLX_DEPTH_SIZE);
    out.cStencilBits = glxValue(d, &info, GLX_STENCIL_SIZE);
    out.cAuxBuffers = glxValue(d, &info, GLX_AUX_BUFFERS);
    out.iLayerType = glxValue(d, &info, GLX_LEVEL);
    return true;
}

int GlxWindow::choosePixelFormat(const Wg3PixelFormat& wanted) {
    Display* d = impl_->display;
    if (!d) return 0;
    // The visual asks for at least the sizes given; 24 depth bits is what the software rasteriser
    // offers where 32 are wanted, and the closest match is what the choice is for.
    int perChannel = wanted.cColorBits / 3;
    // With the program's wanted format, 24 colour bits ask for 8 per channel and 32 depth bits are
    // asked as 24.
    int depth = std::min(wanted.cDepthBits, 24);
    std::vector<int> attributes{GLX_RGBA,   GLX_RED_SIZE,     perChannel,         GLX_GREEN_SIZE,
                                perChannel, GLX_BLUE_SIZE,    perChannel,         GLX_DEPTH_SIZE,
                                depth,      GLX_STENCIL_SIZE, wanted.cStencilBits};
    // GLX_DOUBLEBUFFER is a boolean attribute with no value after it.
    if (wanted.dwFlags & WG3_PF_DOUBLEBUFFER) attributes.push_back(GLX_DOUBLEBUFFER);
    // Both lists share the base attributes; the first adds the accumulation sizes and is tried
    // first.
    std::vector<int> withAccum = attributes;
    withAccum.insert(withAccum.end(), {GLX_ACCUM_RED_SIZE, wanted.cAccumRedBits, GLX_ACCUM_GREEN_SIZE,
                                       wanted.cAccumGreenBits, GLX_ACCUM_BLUE_SIZE, wanted.cAccumBlueBits});
    // glXChooseVisual needs each list ended by None.
    withAccum.push_back(None);
    attributes.push_back(None);
    XVisualInfo* chosen = glXChooseVisual(d, DefaultScreen(d), withAccum.data());
    // Without an accumulation buffer the program still draws; anti-aliasing then stays off.
    if (!chosen) chosen = glXChooseVisual(d, DefaultScreen(d), attributes.data());
    if (!chosen) return 0;
    // The chosen visual is matched by id back to its place in the GL visual list, giving the
    // 1-based format index. A visual not in that list gives 0.
    VisualID id = chosen->visualid;
    XFree(chosen);
    const auto& visuals = impl_->glVisuals();
    for (std::size_t i = 0; i < visuals.size(); ++i)
        if (visuals[i].visualid == id) return static_cast<int>(i) + 1;
    return 0;
}

int GlxWindow::pixelFormat() const {
    return impl_->pixelFormat;
}

// Works once per window: once a window exists it fails, since the window's visual is fixed at
// creation.
bool GlxWindow::setPixelFormat(int index) {
    const auto& visuals = impl_->glVisuals();
    if (!impl_->display || impl_->window || index < 1 || index > static_cast<int>(visuals.size()))
        return false;
    XVisualInfo info = visuals[static_cast<std::size_t>(index - 1)];
    Display* d = impl_->display;
    // A colormap for the visual is needed when the child's visual differs from its parent's. It
    // stays until the destructor, even if window creation fails.
    impl_->colormap = XCreateColormap(d, RootWindow(d, info.screen), info.visual, AllocNone);
    // Set after the colormap, so only the window request's errors are caught.
    XErrorTrap trap(d);
    XSetWindowAttributes attributes{};
    attributes.colormap = impl_->colormap;
    attributes.border_pixel = 0;
    attributes.background_pixmap = None; // nothing painted under the GL drawing
    // These masks produce the Expose and ConfigureNotify events that processEvents reads.
    attributes.event_mask = ExposureMask | StructureNotifyMask;
    // X refuses windows of size 0: such a window keeps one pixel and draws nothing.
    impl_->window =
        XCreateWindow(d, impl_->parent, impl_->x, impl_->y, static_cast<unsigned>(std::max(impl_->width, 1)),
                      static_cast<unsigned>(std::max(impl_->height, 1)), 0, info.depth, InputOutput,
                      info.visual, CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask, &attributes);
    // An id is returned even when the server later rejects the request, so it is destroyed and
    // cleared on failure. The format index then stays unset.
    if (trap.failed() || !impl_->window) {
        if (impl_->window) XDestroyWindow(d, impl_->window);
        impl_->window = 0;
        return false;
    }
    impl_->pixelFormat = index;
    return true;
}

// Needs the format set first. True asks for direct rendering; null shares no display lists.
std::unique_ptr<Wg3Context> GlxWindow::createContext() {
    if (!impl_->display || impl_->pixelFormat < 1) return nullptr;
    XVisualInfo info = impl_->glVisuals()[static_cast<std::size_t>(impl_->pixelFormat - 1)];
    GLXContext context = glXCreateContext(impl_->display, &info, nullptr, True);
    if (!context) return nullptr;
    return std::make_unique<GlxContext>(impl_->display, context);
}

bool GlxWindow::makeCurrent(Wg3Context& context) {
    auto* own = dynamic_cast<GlxContext*>(&context);
    // A context lives on one display connection; it cannot be bound to another's window.
    if (!own || own->display() != impl_->display || !impl_->window) return false;
    // A failed bind may show only as an X error, so both the return value and the trap are
    // checked.
    XErrorTrap trap(impl_->display);
    if (!glXMakeCurrent(impl_->display, impl_->window, own->handle()) || trap.failed()) return false;
    // The first bind after a pending resize swaps once, as the header describes.
    if (impl_->pendingResize) {
        impl_->pendingResize = false;
        glXSwapBuffers(impl_->display, impl_->window);
    }
    return true;
}

bool GlxWindow::isCurrent(const Wg3Context& context) const {
    const auto* own = dynamic_cast<const GlxContext*>(&context);
    // The context, the drawable and the display must all match: the same context could be current
    // on another window or connection.
    return own && impl_->window && glXGetCurrentContext() == own->handle() &&
           glXGetCurrentDrawable() == impl_->window && glXGetCurrentDisplay() == impl_->display;
}

void GlxWindow::releaseCurrent() {
    // Unbinds whatever GLX context is current on this thread, not only one on this window.
    // glFinish lets queued commands complete first.
    if (!impl_->display || !glXGetCurrentContext()) return;
    glFinish();
    glXMakeCurrent(impl_->display, None, nullptr);
}

void GlxWindow::swapBuffers() {
    if (impl_->display && impl_->window) glXSwapBuffers(impl_->display, impl_->window);
}

int GlxWindow::width() const {
    return impl_->width;
}

int GlxWindow::height() const {
    return impl_->height;
}

void GlxWindow::show() {
    if (!impl_->window) return;
    XMapWindow(impl_->display, impl_->window);
    XSync(impl_->display, False);
}

void GlxWindow::hide() {
    if (!impl_->window) return;
    XUnmapWindow(impl_->display, impl_->window);
    XSync(impl_->display, False);
}

void GlxWindow::resize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    // The size is stored even before a window exists, so setPixelFormat creates the window at it;
    // an unchanged size does nothing.
    if (width == impl_->width && height == impl_->height) return;
    impl_->width = width;
    impl_->height = height;
    if (!impl_->window) return;
    XResizeWindow(impl_->display, impl_->window, static_cast<unsigned>(std::max(width, 1)),
                  static_cast<unsigned>(std::max(height, 1)));
    // The sync makes the server apply the new size before the driver is rebound below.
    XSync(impl_->display, False);
    impl_->pendingResize = true;
    // The window is current already: the next make-current would find it so and not swap.
    if (glXGetCurrentDrawable() == impl_->window) {
        impl_->pendingResize = false;
        GLXContext current = glXGetCurrentContext();
        // Unbinding and rebinding the same context makes the driver read the drawable's size
        // again; the swap is when it takes effect.
        glXMakeCurrent(impl_->display, None, nullptr);
        glXMakeCurrent(impl_->display, impl_->window, current);
        glXSwapBuffers(impl_->display, impl_->window);
    }
}

bool GlxWindow::passPointerThrough() {
    Display* d = impl_->display;
    if (!d || !impl_->window) return false;
    int eventBase = 0, errorBase = 0;
    if (!XShapeQueryExtension(d, &eventBase, &errorBase)) return false;
    // An empty input region: the window still shows, but takes no pointer input.
    XShapeCombineRectangles(d, impl_->window, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    XFlush(d);
    return true;
}

// Drains every pending event of this connection, so events for other windows are read and dropped.
GlxWindow::Events GlxWindow::processEvents() {
    Events events;
    Display* d = impl_->display;
    if (!d) return events;
    while (XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
        if (event.xany.window != impl_->window) continue;
        // Of a run of Expose events, only the last (count 0) is reported.
        if (event.type == Expose && event.xexpose.count == 0) events.exposed = true;
        if (event.type == ConfigureNotify) {
            int w = event.xconfigure.width, h = event.xconfigure.height;
            // A window asked to be 0 wide is 1 wide on the server; keep what was asked.
            bool same = (w == std::max(impl_->width, 1)) && (h == std::max(impl_->height, 1));
            // ConfigureNotify also arrives for moves and restacking. Example: with width 0 stored,
            // the server reports 1, which counts as the same, so width() stays 0 and no resize is
            // reported.
            if (!same) {
                impl_->width = w;
                impl_->height = h;
                impl_->pendingResize = true;
                events.resized = true;
            }
        }
    }
    // Already current, the window will not be made current again before the next frame: bind it
    // again so that the driver looks at its size, and swap once, which is when it takes the new size.
    if (impl_->pendingResize && impl_->window && glXGetCurrentDrawable() == impl_->window) {
        impl_->pendingResize = false;
        GLXContext current = glXGetCurrentContext();
        glXMakeCurrent(d, None, nullptr);
        glXMakeCurrent(d, impl_->window, current);
        glXSwapBuffers(d, impl_->window);
    }
    return events;
}
