#pragma once
// Offscreen drawing through OSMesa: an RGBA buffer in memory, single-buffered, with depth 24,
// stencil 8 and a 16-bit accumulation buffer. For vistra-tool and the tests.

#include "render/binding.h"

#include <array>
#include <cstdint>
#include <vector>

struct RgbaImage;

class OsmesaSurface : public Wg3Surface {
public:
    // Sizes below 0 are taken as 0. A surface of size 0 keeps a one-pixel buffer to draw into.
    OsmesaSurface(int width, int height);
    ~OsmesaSurface() override;
    OsmesaSurface(const OsmesaSurface&) = delete;
    OsmesaSurface& operator=(const OsmesaSurface&) = delete;

    int pixelFormatCount() override { return 1; }
    bool describePixelFormat(int index, Wg3PixelFormat& out) override;
    int choosePixelFormat(const Wg3PixelFormat& wanted) override;
    int pixelFormat() const override { return pixelFormat_; }
    bool setPixelFormat(int index) override;

    std::unique_ptr<Wg3Context> createContext() override;
    bool makeCurrent(Wg3Context& context) override;
    bool isCurrent(const Wg3Context& context) const override;
    void releaseCurrent() override;
    // Single-buffered: finishes the drawing so that the buffer holds it.
    void swapBuffers() override;

    int width() const override { return width_; }
    int height() const override { return height_; }
    const char* kind() const override { return "osmesa"; }

    // New size; the buffer is rebound when one of this surface's contexts is current.
    void resize(int width, int height);
    // The pixel at (x, y), row 0 at the bottom, as R, G, B, A; zeros outside the surface.
    std::array<std::uint8_t, 4> pixel(int x, int y) const;
    // The whole buffer as a picture (bottom row first).
    RgbaImage image() const;

private:
    int width_;
    int height_;
    int pixelFormat_ = 0;
    std::vector<std::uint8_t> buffer_;
};
