#pragma once
// The window binding: each draw area is paired with its window's drawing surface and an OpenGL
// rendering context; a surface and a context are made current together before any drawing. Two
// kinds of surface exist: an X11 child window with a GLX visual (context_glx.h) and an offscreen
// OSMesa buffer (context_osmesa.h). Everything here runs on the user-interface thread.

#include <memory>
#include <string>
#include <vector>

// A pixel format in the fields of the desktop platform's pixel-format descriptor, which the format
// reports print. Each surface kind translates its own formats into it.
struct Wg3PixelFormat {
    int nSize = 40;
    int nVersion = 1;
    unsigned dwFlags = 0;
    int iPixelType = 0; // 0 RGBA, 1 colour index
    int cColorBits = 0, cRedBits = 0, cRedShift = 0, cGreenBits = 0, cGreenShift = 0;
    int cBlueBits = 0, cBlueShift = 0, cAlphaBits = 0, cAlphaShift = 0;
    int cAccumBits = 0, cAccumRedBits = 0, cAccumGreenBits = 0, cAccumBlueBits = 0, cAccumAlphaBits = 0;
    int cDepthBits = 0, cStencilBits = 0, cAuxBuffers = 0;
    int iLayerType = 0;
    int bReserved = 0;
    unsigned dwLayerMask = 0, dwVisibleMask = 0, dwDamageMask = 0;
};

// Flag bits of Wg3PixelFormat::dwFlags, in the order the reports list them.
inline constexpr unsigned WG3_PF_DOUBLEBUFFER = 0x1;
inline constexpr unsigned WG3_PF_STEREO = 0x2;
inline constexpr unsigned WG3_PF_DRAW_TO_WINDOW = 0x4;
inline constexpr unsigned WG3_PF_DRAW_TO_BITMAP = 0x8;
inline constexpr unsigned WG3_PF_SUPPORT_GDI = 0x10;
inline constexpr unsigned WG3_PF_SUPPORT_OPENGL = 0x20;
inline constexpr unsigned WG3_PF_GENERIC_FORMAT = 0x40;
inline constexpr unsigned WG3_PF_NEED_PALETTE = 0x80;
inline constexpr unsigned WG3_PF_NEED_SYSTEM_PALETTE = 0x100;
inline constexpr unsigned WG3_PF_SWAP_EXCHANGE = 0x200;
inline constexpr unsigned WG3_PF_SWAP_COPY = 0x400;
inline constexpr unsigned WG3_PF_SWAP_LAYER_BUFFERS = 0x800;
inline constexpr unsigned WG3_PF_GENERIC_ACCELERATED = 0x1000;
inline constexpr unsigned WG3_PF_DEPTH_DONTCARE = 0x20000000;
inline constexpr unsigned WG3_PF_DOUBLEBUFFER_DONTCARE = 0x40000000;
inline constexpr unsigned WG3_PF_STEREO_DONTCARE = 0x80000000;

// The format the program asks for: a double-buffered RGBA window format for OpenGL with 24 colour
// bits, 8 alpha, 16 accumulation bits per channel, 32 depth and 8 stencil bits.
Wg3PixelFormat wg3WantedPixelFormat();
// The report text of one format: a line of 35 dashes, one line per field, one of 39 dashes.
std::string wg3DescribePixelFormatText(const Wg3PixelFormat& format);

// An OpenGL rendering context made by a surface; deleting it releases it first when it is current.
class Wg3Context {
public:
    virtual ~Wg3Context() = default;
};

// A drawing surface (the device context of the desktop platform).
class Wg3Surface {
public:
    virtual ~Wg3Surface() = default;

    // Pixel formats: indices from 1 to the count.
    virtual int pixelFormatCount() = 0;
    virtual bool describePixelFormat(int index, Wg3PixelFormat& out) = 0;
    // The index closest to `wanted`, or 0 when there is none.
    virtual int choosePixelFormat(const Wg3PixelFormat& wanted) = 0;
    virtual int pixelFormat() const = 0; // 0 until set
    virtual bool setPixelFormat(int index) = 0;

    // A new context for this surface (null on failure); makes a context current on this surface.
    virtual std::unique_ptr<Wg3Context> createContext() = 0;
    virtual bool makeCurrent(Wg3Context& context) = 0;
    // Whether `context` is current on this surface right now.
    virtual bool isCurrent(const Wg3Context& context) const = 0;
    // Makes no context current (of this surface's kind).
    virtual void releaseCurrent() = 0;
    virtual void swapBuffers() = 0;

    virtual int width() const = 0;
    virtual int height() const = 0;
    // The kind of surface ("osmesa", "glx"): the program's pixel format is kept per kind.
    virtual const char* kind() const = 0;

protected:
    // Derived destructors call this first: it removes the surface's pair (with its draw area) and any
    // sample-area registration, and releases a context current on it, while the surface still works.
    void detachFromBinding();
};

// Sets MESA_EXTENSION_OVERRIDE=-GL_EXT_framebuffer_sRGB unless already set, so that accumulation
// results are not gamma-encoded, and prepares Mesa's shader cache (wg3PrepareShaderCache). Programs
// call it before their first context.
void wg3PrepareEnvironment();
// When the user has set neither MESA_SHADER_CACHE_DIR nor MESA_GLSL_CACHE_DIR and Mesa's default
// cache directory ($XDG_CACHE_HOME, else ~/.cache, then mesa_shader_cache) cannot be written, points
// MESA_SHADER_CACHE_DIR at a private directory (mode 0700) under $TMPDIR or /tmp. Returns the
// directory set, or an empty text when nothing was changed.
std::string wg3PrepareShaderCache();

// ---------------------------------------------------------------------------------------------------
// Pixel format (one for the program)

// Applies the program's pixel format to the surface: chosen on the first surface (the two report files
// "pixeluse.txt" and "pixelall.txt" are written into TEMP_PATH then) and reused after. Returns the
// index, or 0 with message 1406 when there is none or it cannot be set; the caller then ends.
int wg3SetPixelFormat(Wg3Surface& surface);
// The format chosen for a kind of surface ("osmesa", "glx"); 0 before the first choice.
int wg3GetChosenPixelFormat(const std::string& kind);

// ---------------------------------------------------------------------------------------------------
// Pairs of surface and context, in the order of the draw areas

inline constexpr int WG3_MAX_PAIRS = 512;

// Registers the pair and creates its draw area (whose index must equal the pair's). 1, or 0 with
// message 1411 (surface already registered, table full) or 1413 (no draw area). The pair takes the
// context; the surface stays the caller's and must be removed before it is destroyed.
int wg3EntryDrawarea(Wg3Surface* surface, std::unique_ptr<Wg3Context> context);
// Removes the pair with its context and its draw area. 0 when the surface is not registered.
int wg3RemoveDrawarea(Wg3Surface* surface);
// Makes the surface's context current and selects its draw area: nonzero on success. Null releases
// the current context and returns 999.
int wg3AssignDrawarea(Wg3Surface* surface);
// Swaps the current pair's buffers and flushes.
void wg3SwapBuffers();
// Assign, clear, draw, swap. 1, or 0 with a box when the surface cannot be assigned.
int wg3Redraw(Wg3Surface* surface);
int wg3GetPairCount();
int wg3GetCurrentPair(); // -1 when none
// The surface of the current pair, or null when none is current.
Wg3Surface* wg3GetCurrentSurface();
// Whether the surface has a pair (and so a draw area).
bool wg3HasPair(const Wg3Surface* surface);

// The steps every 3-D window runs when it is created, after it exists: pixel format, context,
// pair and draw area, assignment, OpenGL start state, window size. Returns the draw area's index, or
// -1 after the step's message; the program ends then.
int wg3CreateWindowDrawing(Wg3Surface& surface);

// Forgets every pair (deleting their contexts), the current pair and the chosen pixel format.
void wg3ResetBinding();

// Whether some context made through the binding is current (the buffer probe needs one).
bool wg3HasCurrentContext();
