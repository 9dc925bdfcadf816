#pragma once
// A walkthrough path: control points edited in plan, the frames the camera visits (the control points
// themselves, or the open cubic B-spline through them with a typed number of divisions), and where
// the camera looks at each frame.

#include "geometry/matrix.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Where the camera looks while it walks.
enum class WalkGaze {
    Travel,          // "進行方向": ahead along the path
    ObjectCentre,    // "対象物の中心": at the target the camera already has
    ObjectDirection, // "対象物方向": towards the target's x and y, level with the eye
    Unknown,         // any other text of the gaze box
};
WalkGaze walkGazeFromText(const std::string& text);

// The part of the perspective camera the path moves; the rest (lens, near, far) stays with the view.
struct WalkCamera {
    D3Vector eye;
    D3Vector centre;
    D3Vector up{0, 0, 1};
};

// The elevation angle of the camera settings is used up to this many degrees either way: at 90 the
// camera would look along its up vector and the view would have no direction.
inline constexpr int WALK_MAX_ELEVATION = 89;

struct WalkPath {
    std::vector<D3Vector> controls;
    bool showCurve = false; // "曲線表示"
    int divisions = 10;     // "移動間隔分割数": curve points per segment, at least 1

    // The frames the camera visits: the curve when it is shown and there are at least 5 control
    // points ((count - 1) * divisions + 1 frames), else the control points.
    std::vector<D3Vector> frames() const;

    // The typed number of divisions; below 1 reports message 1337 and keeps the old value (false).
    bool setDivisions(int value);
    // "削除": drops the last point; with fewer than 2 points left the path is cleared.
    void removeLast();
};

enum class WalkPlace { Placed, NoPath, BadGaze };

// Places the camera for frame i of `frames`: the eye on the frame, the target by the gaze mode and
// tilted by the elevation angle (degrees, clamped to +-WALK_MAX_ELEVATION). `camera` holds the camera
// as it is (its target is kept where the path gives no direction: a single frame, or a next or
// previous frame at the eye's own place). NoPath for no frames or i out of range, BadGaze for an
// unknown gaze (the camera untouched).
WalkPlace walkPlaceCamera(const std::vector<D3Vector>& frames, int i, WalkGaze gaze, int elevation,
                          WalkCamera& camera);

// The height of the ground under (x, y); the renderer's height map gives 0 where there is no ground.
using WalkGroundHeight = std::function<double(double x, double y)>;

// The camera remote of the path window.
enum class WalkArrow { Up, Down, Left, Right };
struct WalkRemoteSettings {
    int elevation = 0;      // degrees
    double eyeHeight = 1.5; // metres above the ground
    WalkGroundHeight ground; // null: no ground (height 0)
};
// One arrow: up zooms in by 10/9, down out by 0.9, left and right turn by -15 and +15 degrees; then
// the eye is set on the ground plus the eye height, the target level with it and tilted, and the last
// path point (when there is one) moved to the eye.
void walkRemote(WalkArrow arrow, const WalkRemoteSettings& settings, WalkCamera& camera, WalkPath& path);
