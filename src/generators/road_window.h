#pragma once
// The road and river window without its widgets: the centre line picked in the window's plan view
// (a polyline, or an open B-spline with 5 divisions per segment), optionally following the ground,
// and the build of the road group from a cross-section file.

#include "generators/road_sweep.h"
#include "geometry/matrix.h"
#include "geometry/model.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

inline constexpr int ROAD_PATH_POLYLINE = 2; // "#BIASA"
inline constexpr int ROAD_PATH_SPLINE = 3;   // "#SPLINE"
inline constexpr int ROAD_SPLINE_DIVISIONS = 5;
inline constexpr const char* ROAD_NO_SECTION = "(断面未指定)";

// The ground height at (x, y), or nothing where there is no ground.
using RoadGroundHeight = std::function<std::optional<double>(double x, double y)>;

struct RoadWindow {
    RoadMode mode = RoadMode::Road;
    std::vector<D3Vector> controls; // the last one is the moving point
    bool placed = false;            // the moving point was set by a pick since it was added
    int pathType = ROAD_PATH_POLYLINE;
    std::vector<D3Vector> curve; // spline mode with at least 5 points only
    bool groundFollow = false;
    double groundOffset = 0;
    std::string sectionName; // empty: none chosen
    double width = 0, height = 0;
    bool built = false;

    // The road group built last, while it is in the model.
    D3Group* road = nullptr;
    std::uint64_t roadSerial = 0;
    // The point set by the last pick, and the point count then.
    std::optional<D3Vector> lastPick;
    std::size_t countAtLastPick = 0;
};

const char* roadWindowTitle(RoadMode mode);
const char* roadSectionListTitle(RoadMode mode);
bool roadExists(const RoadWindow& w);

// A pick at (x, y) in the plan view sets the moving point (the view snaps to the grid first). False
// (the caller beeps) when it repeats the point of the pick before the last next input: that point is
// dropped again.
bool roadPick(RoadWindow& w, double x, double y, const RoadGroundHeight& ground);
// 次入力: a new moving point; false (beep) while the moving point has not been placed.
bool roadNextInput(RoadWindow& w);
// 点取消: the last point goes (one point stays).
void roadCancelPoint(RoadWindow& w, const RoadGroundHeight& ground);
// Typed coordinates: the last point takes them when they differ from the point set last.
void roadSetLastPoint(RoadWindow& w, const D3Vector& p, const RoadGroundHeight& ground);
void roadSetPathType(RoadWindow& w, int type, const RoadGroundHeight& ground);
// A centre line read from a path file replaces the current one.
void roadLoadCentreLine(RoadWindow& w, std::vector<D3Vector> controls, int type, const RoadGroundHeight& ground);
// The points a path file saves: the moving point left out while it is not placed.
std::vector<D3Vector> roadSavedControls(const RoadWindow& w);
// The spline (with the ground under it when following the ground); error -13 when the spline
// refuses.
void roadRecomputeCurve(RoadWindow& w, const RoadGroundHeight& ground);
// The line the road follows: the curve in spline mode with more than 4 points, else the controls.
std::vector<D3Vector> roadCentreLine(const RoadWindow& w);

// 実行: builds the road from the section file at `sectionPath` under `root` (the scene's model root
// or the draw area's root). The new road group, or null (reported) when nothing was built.
D3Group* roadExecute(RoadWindow& w, const std::string& sectionPath, D3Group* root);
// 取消: removes the road built last. False when there is none.
bool roadCancel(RoadWindow& w);
