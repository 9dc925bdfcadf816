#pragma once
// Picking: a ray from a point of the current view through the group trees of the draw area, with
// every face it meets ordered by the ray parameter, nearest first. The candidates become the draw
// area's candidate list (render/selection.h works on them).

#include "render/drawarea.h"

#include <vector>

// The nearest hits kept from one root group's tree; farther ones are dropped, never nearer ones.
inline constexpr int G3_MAX_PICK_HITS = 256;

// Selection modes: what a candidate stands for.
inline constexpr int G3_SELECT_GROUP = 1;
inline constexpr int G3_SELECT_FACE = 2;
inline constexpr int G3_SELECT_COLOR = 3; // every face of the picked face's colour

// One face met by a ray: the parameter t of the hit point near + t (far - near) in world
// coordinates, the group and face, and the path from the root down to the group.
struct G3PickHit {
    double t = 0;
    D3Group* group = nullptr;
    D3Face* face = nullptr;
    D3Path path;
};

// 1 and out = 2 v / size - 1 (a window coordinate to -1..1), or 0 when size <= 0, v < 0 or v > size.
int g3WindowToDevice(double v, double size, double& out);

// The world points of the device point (x, y) at depths -1 (near) and -0.9 in the current draw
// area's view. false without a draw area or with a view that cannot be inverted.
bool g3DeviceRay(double x, double y, D3Vector& nearPoint, D3Vector& farPoint);

// The faces of the root's tree that the ray from `nearPoint` through `farPoint` meets at t >= 0, at
// most G3_MAX_PICK_HITS of the nearest, ordered by t (equal t in the order of the walk). A face is
// met where the hit point lies inside its whole outline (even-odd), so a concave face's notch and
// the hole of a face with seams are not hits. Polylines count as their closed outline.
std::vector<G3PickHit> g3CastRay(D3Group* root, const D3Vector& nearPoint, const D3Vector& farPoint);

// Empties the candidate list of the current draw area and fills it with the faces under the device
// point (x, y), nearest first over all root groups, as entries of the given mode at their hit group's
// level. In group mode each path is listed once. At most G3_MAX_SELECTION entries. Returns their
// number; 0 without a current draw area or for a mode other than 1, 2 or 3 (the list then unchanged).
int g3Pick(double x, double y, int mode);
