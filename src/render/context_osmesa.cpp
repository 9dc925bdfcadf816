/*
 * Implements the offscreen surface. The colour buffer is an RGBA byte array owned by the surface,
 * and an OSMesa context draws into it once made current with the array's address and size. There
 * is a single pixel format. A context counts as bound to this surface when its colour buffer is
 * the array's address, and reads and reallocations call glFinish first so they see completed
 * drawing.
 */
#include "render/context_osmesa.h"

#include "image/image.h"

#include "state.h"

#include <GL/osmesa.h>

#include <GL/gl.h>

#include <algorithm>

namespace {

// The binding forgets the context before it is unbound, if current, and destroyed.
class OsmesaContext : public Wg3Context {
public:
    explicit OsmesaContext(OSMesaContext context) : context_(context) {}
    ~OsmesaContext() override {
        g3detail::forgetContext(this);
        if (OSMesaGetCurrentContext() == context_) {
            glFinish(); // destroying a context with drawing in flight crashes the driver
            OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
        }
        OSMesaDestroyContext(context_);
    }
    OsmesaContext(const OsmesaContext&) = delete;
    OsmesaContext& operator=(const OsmesaContext&) = delete;

    OSMesaContext handle() const { return context_; }

private:
    OSMesaContext context_;
};

// The buffer always has at least one pixel: OSMesa refuses to bind an empty one.
std::size_t bufferBytes(int width, int height) {
    // 4 bytes per pixel. Example: a 0 by 0 surface still gets 4 bytes.
    return static_cast<std::size_t>(std::max(width, 1)) * static_cast<std::size_t>(std::max(height, 1)) * 4;
}

} // namespace

// The buffer starts zero-filled.
OsmesaSurface::OsmesaSurface(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), buffer_(bufferBytes(width_, height_), 0) {}

OsmesaSurface::~OsmesaSurface() {
    detachFromBinding();
    // A context made current here outside the binding must not keep drawing into freed memory.
    if (OSMesaGetCurrentContext()) {
        void* colour = nullptr;
        GLint w = 0, h = 0, format = 0;
        // Only a context drawing into this buffer is unbound; one bound to another buffer is left
        // alone.
        if (OSMesaGetColorBuffer(OSMesaGetCurrentContext(), &w, &h, &format, &colour) &&
            colour == buffer_.data()) {
            glFinish();
            OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
        }
    }
}

bool OsmesaSurface::describePixelFormat(int index, Wg3PixelFormat& out) {
    if (index != 1) return false;
    // The one format OSMesa is asked for: RGBA bytes in memory, single-buffered.
    out = Wg3PixelFormat{};
    out.dwFlags = WG3_PF_DRAW_TO_BITMAP | WG3_PF_SUPPORT_OPENGL | WG3_PF_GENERIC_FORMAT;
    out.iPixelType = 0;
    // As in the GLX translation, colour bits exclude alpha. The shifts follow the byte order R, G,
    // B, A in memory.
    out.cColorBits = 24;
    out.cRedBits = out.cGreenBits = out.cBlueBits = out.cAlphaBits = 8;
    out.cRedShift = 0;
    out.cGreenShift = 8;
    out.cBlueShift = 16;
    out.cAlphaShift = 24;
    out.cAccumBits = 64;
    out.cAccumRedBits = out.cAccumGreenBits = out.cAccumBlueBits = out.cAccumAlphaBits = 16;
    out.cDepthBits = 24;
    out.cStencilBits = 8;
    return true;
}

// The wanted format is ignored, since 1 is the only format.
int OsmesaSurface::choosePixelFormat(const Wg3PixelFormat&) {
    return 1;
}

bool OsmesaSurface::setPixelFormat(int index) {
    if (index != 1) return false;
    pixelFormat_ = index;
    return true;
}

std::unique_ptr<Wg3Context> OsmesaSurface::createContext() {
    // Asks for 24 depth, 8 stencil and 16 accumulation bits, as describePixelFormat reports, and
    // shares nothing.
    OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 8, 16, nullptr);
    if (!context) return nullptr;
    return std::make_unique<OsmesaContext>(context);
}

bool OsmesaSurface::makeCurrent(Wg3Context& context) {
    auto* own = dynamic_cast<OsmesaContext*>(&context);
    if (!own) return false;
    // Width and height are at least 1, matching the buffer's minimum size.
    return OSMesaMakeCurrent(own->handle(), buffer_.data(), GL_UNSIGNED_BYTE, std::max(width_, 1),
                             std::max(height_, 1)) == GL_TRUE;
}

bool OsmesaSurface::isCurrent(const Wg3Context& context) const {
    const auto* own = dynamic_cast<const OsmesaContext*>(&context);
    if (!own || OSMesaGetCurrentContext() != own->handle()) return false;
    void* colour = nullptr;
    GLint w = 0, h = 0, format = 0;
    // A context can be current on another surface's buffer, so its colour buffer must be this
    // array.
    return OSMesaGetColorBuffer(own->handle(), &w, &h, &format, &colour) && colour == buffer_.data();
}

void OsmesaSurface::releaseCurrent() {
    if (!OSMesaGetCurrentContext()) return;
    glFinish();
    OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
}

void OsmesaSurface::swapBuffers() {
    // Single-buffered, so there is nothing to swap; finishing leaves the completed frame in the
    // array.
    if (OSMesaGetCurrentContext()) glFinish();
}

void OsmesaSurface::resize(int width, int height) {
    OSMesaContext bound = nullptr;
    if (OSMesaContext c = OSMesaGetCurrentContext()) {
        void* colour = nullptr;
        GLint w = 0, h = 0, format = 0;
        // A context drawing here must be rebound to the new array, because assign may reallocate
        // while OSMesa keeps the old address. glFinish keeps drawing from landing in freed memory.
        if (OSMesaGetColorBuffer(c, &w, &h, &format, &colour) && colour == buffer_.data()) {
            glFinish();
            bound = c;
        }
    }
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    // The resized buffer is cleared to zero.
    buffer_.assign(bufferBytes(width_, height_), 0);
    if (bound)
        OSMesaMakeCurrent(bound, buffer_.data(), GL_UNSIGNED_BYTE, std::max(width_, 1), std::max(height_, 1));
}

std::array<std::uint8_t, 4> OsmesaSurface::pixel(int x, int y) const {
    // Out-of-range points give all zeros.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    if (OSMesaGetCurrentContext()) glFinish();
    std::size_t at =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4;
    return {buffer_[at], buffer_[at + 1], buffer_[at + 2], buffer_[at + 3]};
}

RgbaImage OsmesaSurface::image() const {
    if (OSMesaGetCurrentContext()) glFinish();
    RgbaImage out;
    out.width = width_;
    out.height = height_;
    // A 0-sized surface gives an empty image, although its buffer holds one pixel.
    out.pixels.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    for (std::size_t i = 0; i < out.pixels.size(); ++i)
        out.pixels[i] = packRgba(buffer_[i * 4], buffer_[i * 4 + 1], buffer_[i * 4 + 2], buffer_[i * 4 + 3]);
    return out;
}
