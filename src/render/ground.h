#pragma once
// The ground as a height map: the "&GROUND" groups of the current draw area drawn straight down into an
// offscreen depth image (a framebuffer object of its own size, so the result does not depend on the
// window or on whether it is visible), read back as heights and looked up bilinearly.

#include <optional>
#include <vector>

// One depth image over a plan extent (left..right in x, bottom..top in y) and a height range (high at
// depth 0, low at depth 1).
struct G3GroundPixel {
    double left = 0, right = 0, bottom = 0, top = 0;
    double high = 0, low = 0;
    int width = 0, height = 0; // pixels
    // (width + 1) * (height + 1) values, row j at j * (width + 1), bottom row first; 1.0 where nothing
    // was drawn. The extra column and row repeat their neighbours, so that every grid corner has a value.
    std::vector<float> depth;

    float at(int i, int j) const { return depth[static_cast<std::size_t>(j) * (width + 1) + i]; }
    double heightOf(double d) const { return high + (low - high) * d; }
    // The plan area of one pixel.
    double pixelArea() const { return (right - left) / width * ((top - bottom) / height); }
    bool empty() const { return depth.empty() || width < 1 || height < 1; }
};

inline constexpr int G3_GROUND_BEGIN = 1; // offscreen view set up, depth cleared, image allocated
inline constexpr int G3_GROUND_END = 2;   // image read back, view restored
inline constexpr int G3_GROUND_DRAW = 3;  // both, around drawing the ground only

// The depth image size of the ground pixel: about `pixels` x `pixels` pixels in all, laid out so that
// pixels are square over the extent (each side at most what the offscreen buffer allows). Renderer-wide;
// 1024 at start and after g3Reset. Values below 16 are taken as 16.
void g3SetGroundPixelResolution(int pixels);
int g3GetGroundPixelResolution();

// Mode 1 begins an offscreen depth drawing over the extent (orthographic, looking down, depth from high
// to low), mode 2 ends it and reads the image into `record`, mode 3 does both around the ground pass
// and returns 0 when nothing of the ground was drawn. A record still holding an image at mode 1 is
// released with the box "また地面を掘るの？". 0 without a current draw area and context, when the
// offscreen buffer cannot be made, for an empty extent or range, or for mode 2 without a mode 1.
int g3CreateGroundPixel(double left, double right, double bottom, double top, double high, double low,
                        G3GroundPixel& record, int mode);

// The ground pixel over the scene box, its height range widened to take in low and high and padded at
// both ends, so that ground lying exactly on the box's top or bottom is still drawn. 0 without a valid
// scene box or without ground.
int g3AplGroundDepthNearFar(G3GroundPixel& record, double low, double high);

// The ground height at (x, y), bilinear between the four pixel centres around it; nothing outside the
// extent or where one of the four pixels holds no ground.
std::optional<double> g3GetGroundHeight(const G3GroundPixel& record, double x, double y);

// Whether the debug texts of the ground and road operations are printed (VISTRA_DEBUG set and not "0").
bool g3GroundDebug();
