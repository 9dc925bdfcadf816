#pragma once
// Link matrices, traversal of the group graph with accumulated world matrices, and paths of
// (link, group) pairs by which a group reached from a root is addressed and moved.

#include "geometry/matrix.h"
#include "geometry/model.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// Modes of d3SetLinkMatrix.
inline constexpr int D3_LOAD = 1; // replace the link's matrix
inline constexpr int D3_PRE = 2;  // matrix x link: the new transform acts first, in the child's frame
inline constexpr int D3_POST = 3; // link x matrix: the new transform acts last, in the parent's frame

// 1, or 0 with a message box for a null link or an unknown mode.
int d3SetLinkMatrix(D3Link* link, const D3Matrix& matrix, int mode);
// 1 with a copy of the link's matrix, or 0 for a null link.
int d3GetLinkMatrix(const D3Link* link, D3Matrix& out);

// One step of a path. Pair 0 is the root and has no link.
struct D3PathPair {
    D3Link* link = nullptr;
    D3Group* group = nullptr;
};
// The pairs from a root down to a group; its depth is size() - 1. Never longer than
// D3_MAX_PATH_PAIRS pairs, since longer link chains are refused.
using D3Path = std::vector<D3PathPair>;

// The serials of each pair's link (0 without one) and group, taken to tell later whether a path kept
// elsewhere still stands.
using D3PathSerials = std::vector<std::array<std::uint64_t, 2>>;
D3PathSerials d3PathSerials(const D3Path& path);
// Whether every group and link of the path is still the one whose serial was taken.
bool d3IsPathAlive(const D3Path& path, const D3PathSerials& serials);

// Called with each group and its world matrix; returning 0 ends the whole traversal.
using D3TraverseCallback = std::function<int(D3Group*, const D3Matrix&)>;

// Visits everything below `group`, then `group`, with accumulated matrix linkMatrix x parentMatrix;
// children in creation order, each pushed on the traversal path while it is visited. A group shared
// by several parents is visited once per path. Returns the last callback result (0 ends the walk), or
// 0 with message 1062 for a null group.
int d3TraverseGroupRec(D3Group* group, const D3TraverseCallback& callback, const D3Matrix& parentMatrix,
                       const D3Matrix& linkMatrix);
// The same from `group` as a root: both matrices the identity, the path holding just the group.
int d3TraverseGroup(D3Group* group, const D3TraverseCallback& callback);
// The current traversal path, for use inside a callback; empty outside a traversal.
const D3Path& d3GetPath();
// The world matrix of the group at the end of the path: L_depth x ... x L_1.
D3Matrix d3PathMatrix(const D3Path& path);
// Moves the group at the end of the path in world coordinates: subtract the centre, scale, rotate
// about z, y, then x (degrees), add the centre, translate. Composed onto the path's last link so
// that the group's new world matrix is its old one followed by the move. 1, or 0 (with error report
// -21) when the last link cannot be set.
int d3AddTravMatrixToTailLink(const D3Path& path, const D3Vector& translate, const D3Vector& rotate,
                              const D3Vector& scale, const D3Vector& centre);
