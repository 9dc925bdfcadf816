#include "animation/walk/path.h"

#include "env/config/message_catalogue.h"
#include "geomalg/bspline.h"

#include <algorithm>
#include <cmath>

namespace {

// Degrees to radians as the path and camera code has always converted them.
constexpr double kDegree = 0.01745328888888889;

bool sameXY(const D3Vector& a, const D3Vector& b) {
    return a.x == b.x && a.y == b.y;
}

// target.z += d tan(a), d the horizontal distance from the eye, a the clamped elevation.
void tilt(const D3Vector& eye, D3Vector& target, int elevation) {
    const int a = std::clamp(elevation, -WALK_MAX_ELEVATION, WALK_MAX_ELEVATION);
    const double d = d3Length(d3Sub(target, eye));
    const double sign = a < 0 ? -1.0 : 1.0;
    target.z += d * std::tan(std::abs(a) * kDegree) * sign;
}

} // namespace

WalkGaze walkGazeFromText(const std::string& text) {
    if (text == "進行方向") return WalkGaze::Travel;
    if (text == "対象物の中心") return WalkGaze::ObjectCentre;
    if (text == "対象物方向") return WalkGaze::ObjectDirection;
    return WalkGaze::Unknown;
}

std::vector<D3Vector> WalkPath::frames() const {
    if (showCurve && controls.size() >= 5) {
        std::vector<D3Vector> out;
        if (u3B3Spline(U3_SPLINE_OPEN, controls, divisions, out)) return out;
    }
    return controls;
}

bool WalkPath::setDivisions(int value) {
    if (value < 1) {
        z3Message(1337);
        return false;
    }
    divisions = value;
    return true;
}

void WalkPath::removeLast() {
    if (!controls.empty()) controls.pop_back();
    if (controls.size() < 2) controls.clear();
}

WalkPlace walkPlaceCamera(const std::vector<D3Vector>& frames, int i, WalkGaze gaze, int elevation,
                          WalkCamera& camera) {
    if (gaze == WalkGaze::Unknown) return WalkPlace::BadGaze;
    if (frames.empty() || i < 0 || i >= static_cast<int>(frames.size())) return WalkPlace::NoPath;
    const D3Vector eye = frames[i];
    const std::size_t n = frames.size();
    switch (gaze) {
    case WalkGaze::ObjectCentre:
        camera.eye = eye;
        return WalkPlace::Placed;
    case WalkGaze::ObjectDirection: {
        D3Vector target{camera.centre.x, camera.centre.y, eye.z};
        camera.eye = eye;
        if (sameXY(target, eye)) return WalkPlace::Placed; // looking straight down at it: keep the target
        tilt(eye, target, elevation);
        camera.centre = target;
        return WalkPlace::Placed;
    }
    case WalkGaze::Travel: {
        std::optional<D3Vector> ahead;
        if (static_cast<std::size_t>(i) + 1 < n) {
            ahead = frames[i + 1];
        } else if (n >= 2) {
            // Past the last frame the camera keeps looking along the last segment.
            const D3Vector& prev = frames[i - 1];
            ahead = D3Vector{2 * eye.x - prev.x, 2 * eye.y - prev.y, eye.z};
        }
        // Without a direction (one frame, or the neighbour at the eye's own place) the camera keeps
        // its target: looking at its own eye would leave the view without a direction.
        if (!ahead || sameXY(*ahead, eye)) {
            camera.eye = eye;
            return WalkPlace::Placed;
        }
        D3Vector target{ahead->x, ahead->y, eye.z};
        tilt(eye, target, elevation);
        camera.eye = eye;
        camera.centre = target;
        return WalkPlace::Placed;
    }
    case WalkGaze::Unknown: break;
    }
    return WalkPlace::BadGaze;
}

void walkRemote(WalkArrow arrow, const WalkRemoteSettings& settings, WalkCamera& camera, WalkPath& path) {
    const D3Vector v = d3Sub(camera.eye, camera.centre);
    switch (arrow) {
    case WalkArrow::Up:
    case WalkArrow::Down: {
        const double z = arrow == WalkArrow::Up ? 1.1111111111111112 : 0.9;
        camera.eye = d3Add(camera.centre, d3Scale(v, 1 / z));
        break;
    }
    case WalkArrow::Left:
    case WalkArrow::Right: {
        // Turning keeps the eye and swings the target about the up axis.
        D3Vector axis = camera.up;
        if (d3Length(v) == 0 || d3Normalize(axis) == 0) break;
        const double degrees = arrow == WalkArrow::Left ? -15.0 : 15.0;
        const D3Vector r = d3TransformVector(v, d3MatrixRotation(degrees, axis.x, axis.y, axis.z));
        camera.centre = d3Sub(camera.eye, r);
        break;
    }
    }
    const double ground = settings.ground ? settings.ground(camera.eye.x, camera.eye.y) : 0.0;
    camera.eye.z = (std::isfinite(ground) ? ground : 0.0) + settings.eyeHeight;
    camera.centre.z = camera.eye.z;
    if (!sameXY(camera.centre, camera.eye)) tilt(camera.eye, camera.centre, settings.elevation);
    if (!path.controls.empty()) path.controls.back() = camera.eye;
}
