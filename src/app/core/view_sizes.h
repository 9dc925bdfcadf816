#pragma once
// Drawing sizes per view mode, the zoom correction when the perspective view comes back at another
// window size, and the grid switch of the view menu.

#include <array>

struct DrawSize {
    int width = 0;
    int height = 0;

    bool empty() const { return width <= 0 || height <= 0; }
    bool operator==(const DrawSize&) const = default;
};

// The drawing size each view mode (32 perspective, 1 south, 2 plan, 4 east, 8 north, 16 west) was
// last left at. The main window owns one.
class ViewSizes {
public:
    // Zero for a mode not left yet and for a code that is no view mode.
    DrawSize get(int mode) const;
    // Ignored for a code that is no view mode.
    void set(int mode, DrawSize size);

private:
    std::array<DrawSize, 6> sizes_{};
};

// The factor the perspective zoom is divided by so that the picture keeps its scale:
// current height x stored width / current width / stored height. 1 when either size is empty.
double perspectiveZoomFactor(DrawSize stored, DrawSize current);

// Our camera has a vertical view angle instead of a zoom value; the zoom goes with 1 / tan(angle / 2),
// so dividing it by `factor` makes tan(angle / 2) `factor` times larger. The result stays within
// 0.01 and 179.99 degrees (the projection falls back to a standard lens outside (0, 180)); an angle
// outside (0, 180) or a factor that is not finite and above 0 is returned unchanged.
double correctedViewAngle(double angle, double factor);

enum class ZoomCorrection {
    Unchanged,        // not entering perspective, or the size is the same
    Corrected,        // the camera's angle was corrected
    StoredSizeMissing // no perspective size was stored: message 3369, the current size is stored
};

// The window's view switch at the current drawing size: stores that size for the mode being left;
// entering perspective, compares the stored perspective size with it and corrects the current draw
// area's perspective camera (angle, and aspect to the current size). Call it after the draw area is
// in perspective mode; the perspective size then counts as the current one.
ZoomCorrection switchViewSize(ViewSizes& sizes, int leavingMode, int enteringMode, DrawSize current);

// ---------------------------------------------------------------------------------------------------
// Grid

// Spacings below 0.0001 (and NaN) are ignored.
bool gridSpacingAccepted(double spacing);
// The grid on (display flag 2) with that spacing; false when the spacing is not accepted and the one
// in force stays.
bool applyGridOn(double spacing);
void applyGridOff();
