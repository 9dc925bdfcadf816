/*
 * Keeps the road window's centre line and builds the road from it. Picks, next inputs, cancels and
 * typed points edit the controls, whose last entry is the moving point, and every edit except next
 * input refreshes the spline through roadRecomputeCurve. roadExecute drops an unplaced moving
 * point and sweeps the section file along the curve or the controls. It then keeps the result with
 * its serial, so roadExists, a second execute and roadCancel can remove it while it is still in
 * the model.
 */
#include "generators/road_window.h"

#include "env/config/message_catalogue.h"
#include "geomalg/bspline.h"
#include "scenefile/geometry_file.h"

namespace {

constexpr const char* kGroundMarker = "&GROUND";

// The curve needs five or more controls; with fewer, spline mode follows the controls as a
// polyline.
bool spline(const RoadWindow& w) { return w.pathType == ROAD_PATH_SPLINE && w.controls.size() >= 5; }

} // namespace

const char* roadWindowTitle(RoadMode mode) {
    return mode == RoadMode::River ? "基本構成要素生成(河川)" : "基本構成要素生成(道路)";
}

const char* roadSectionListTitle(RoadMode mode) {
    return mode == RoadMode::River ? "河川断面ファイルリスト" : "道路断面ファイルリスト";
}

bool roadExists(const RoadWindow& w) { return w.road && d3IsGroupAlive(w.road, w.roadSerial); }

void roadRecomputeCurve(RoadWindow& w, const RoadGroundHeight& ground) {
    w.curve.clear();
    if (!spline(w)) return;
    if (!u3B3Spline(U3_SPLINE_OPEN, w.controls, ROAD_SPLINE_DIVISIONS, w.curve)) {
        ReportError(-13, "u3B3Spline");
        return;
    }
    // Following the ground means every point of the curve, not only the control points.
    if (w.groundFollow && ground)
        for (D3Vector& p : w.curve)
            if (const std::optional<double> h = ground(p.x, p.y)) p.z = *h + w.groundOffset;
}

bool roadPick(RoadWindow& w, double x, double y, const RoadGroundHeight& ground) {
    if (w.controls.empty()) w.controls.push_back({});
    const std::size_t count = w.controls.size();
    // count > countAtLastPick holds only when a point was added since that pick, and only x and y
    // are compared.
    if (w.lastPick && count > w.countAtLastPick && w.lastPick->x == x && w.lastPick->y == y) {
        // The same place picked again after a next input: the new point is taken back.
        w.controls.pop_back();
        w.placed = true;
        roadRecomputeCurve(w, ground);
        return false;
    }
    // The new height is the previous point's when one exists, else the moving point's own, and a
    // followed ground overrides it. For example, after a next input from (0,0,2), a pick at (5,0)
    // gives (5,0,2).
    double z = w.controls.back().z;
    if (count > 1) z = w.controls[count - 2].z;
    if (w.groundFollow && ground)
        if (const std::optional<double> h = ground(x, y)) z = *h + w.groundOffset;
    w.controls.back() = {x, y, z};
    w.placed = true;
    w.lastPick = w.controls.back();
    w.countAtLastPick = count;
    roadRecomputeCurve(w, ground);
    return true;
}

bool roadNextInput(RoadWindow& w) {
    if (!w.placed || w.controls.empty()) return false;
    // The new moving point starts as a copy of the last one and stays unplaced until a pick or a
    // typed point sets it.
    w.controls.push_back(w.controls.back());
    w.placed = false;
    return true;
}

void roadCancelPoint(RoadWindow& w, const RoadGroundHeight& ground) {
    if (w.controls.size() > 1) w.controls.pop_back();
    w.placed = true;
    w.built = false;
    roadRecomputeCurve(w, ground);
}

void roadSetLastPoint(RoadWindow& w, const D3Vector& p, const RoadGroundHeight& ground) {
    // All three coordinates are compared, unlike roadPick's repeat test; the typed point is stored
    // as given, with no ground height applied.
    if (w.lastPick && w.lastPick->x == p.x && w.lastPick->y == p.y && w.lastPick->z == p.z) return;
    if (w.controls.empty()) w.controls.push_back({});
    w.controls.back() = p;
    w.lastPick = p;
    w.placed = true;
    roadRecomputeCurve(w, ground);
}

void roadSetPathType(RoadWindow& w, int type, const RoadGroundHeight& ground) {
    // Any type other than ROAD_PATH_POLYLINE selects the spline, whereas roadLoadCentreLine stores
    // its type unchanged.
    w.pathType = type == ROAD_PATH_POLYLINE ? ROAD_PATH_POLYLINE : ROAD_PATH_SPLINE;
    w.built = false;
    roadRecomputeCurve(w, ground);
}

void roadLoadCentreLine(RoadWindow& w, std::vector<D3Vector> controls, int type, const RoadGroundHeight& ground) {
    w.controls = std::move(controls);
    w.pathType = type;
    w.placed = true;
    w.built = false;
    // Forgetting the last pick stops the first pick on the loaded line from counting as a repeat.
    w.lastPick.reset();
    roadRecomputeCurve(w, ground);
}

std::vector<D3Vector> roadSavedControls(const RoadWindow& w) {
    std::vector<D3Vector> points = w.controls;
    if (!w.placed && !points.empty()) points.pop_back();
    return points;
}

std::vector<D3Vector> roadCentreLine(const RoadWindow& w) {
    if (w.pathType == ROAD_PATH_SPLINE && w.controls.size() > 4) return w.curve;
    return w.controls;
}

D3Group* roadExecute(RoadWindow& w, const std::string& sectionPath, D3Group* root) {
    // Until roadCancelPoint, roadSetPathType, roadLoadCentreLine or roadCancel clears built, a
    // repeated call returns null without any message.
    if (w.built) return nullptr;
    if (w.sectionName.find('.') == std::string::npos) {
        z3Message(3015, ROAD_NO_SECTION);
        return nullptr;
    }
    if (roadExists(w)) d3DeleteGroupAll(w.road);
    w.road = nullptr;
    // An unplaced moving point is only a copy of the point before it, so it is dropped before
    // building.
    if (!w.placed && !w.controls.empty()) {
        w.controls.pop_back();
        w.placed = true;
        w.lastPick.reset();
    }
    std::vector<D3Vector> centre;
    if (w.pathType == ROAD_PATH_SPLINE && w.controls.size() > 4) {
        if (w.curve.empty()) {
            z3Message(1337);
            return nullptr;
        }
        centre = w.curve;
    } else {
        if (w.controls.size() < 2) {
            z3Message(3333);
            return nullptr;
        }
        centre = w.controls;
    }
    std::vector<D3Group*> sectionRoots;
    if (!i3ReadGeometryFile(sectionPath, &sectionRoots) || sectionRoots.empty()) {
        ReportError(-7, w.sectionName.c_str());
        return nullptr;
    }
    // Every top group of the file is part of the section: they are held together while it is used.
    D3Group* section = d3CreateGroup(d3NewGroupName(), D3_GROUP_ORDINARY, "unknown");
    for (D3Group* g : sectionRoots) d3CreateLink(section, g);
    roadScaleSection(section, w.width, w.height);
    D3Group* road = roadSweep(section, centre);
    // The temporary holder group is deleted after the sweep, whether or not the sweep succeeded.
    d3DeleteGroupAll(section);
    if (!road) {
        ReportError(-14, "CreateRoadGroup");
        return nullptr;
    }
    d3AppendGroupString(road, kGroundMarker);
    if (root) d3CreateLink(root, road);
    w.road = road;
    w.roadSerial = road->serial;
    w.built = true;
    return road;
}

bool roadCancel(RoadWindow& w) {
    const bool removed = roadExists(w);
    if (removed) d3DeleteGroupAll(w.road);
    w.road = nullptr;
    w.built = false;
    return removed;
}
