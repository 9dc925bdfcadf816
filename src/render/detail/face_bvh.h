#pragma once
// A bounding-volume hierarchy over the faces of one large group, in the group's own frame, for
// picking: it names the faces whose boxes a ray may meet, and the exact test then runs on those.

#include "geometry/geometry.h"

#include <array>
#include <vector>

namespace g3detail {

struct FaceBvh {
    struct Node {
        std::array<double, 3> lo, hi;
        int first = 0; // leaves: the range [first, first + count) of `order`
        int count = 0;
        int right = 0; // inner nodes: the second child (the first follows the node)
    };
    std::vector<Node> nodes;
    std::vector<int> order;      // face numbers, leaf by leaf
    std::vector<D3Face*> faces;  // the group's faces in list order (a face's number is its place)
    std::vector<std::array<double, 6>> boxes; // by face number: low x, y, z, then high x, y, z
};

// Groups with fewer faces are tested face by face.
inline constexpr int kBvhMinFaces = 64;

// The hierarchy of the group's faces, made on first use and again when its faces have changed; null
// for a group with fewer than kBvhMinFaces faces.
const FaceBvh* groupFaceBvh(const D3Group& group);

// The numbers of the faces whose (slightly widened) boxes the ray origin + t dir, t >= 0, meets, in
// increasing order (the group's list order). The ray is in the group's frame.
void bvhCandidates(const FaceBvh& bvh, const D3Vector& origin, const D3Vector& dir, std::vector<int>& out);

// Whether picking uses the hierarchies (on unless a test compares with the face-by-face walk).
bool pickUsesHierarchy();
void setPickUsesHierarchy(bool on);

// Forgets every hierarchy made (the module's reset); how many are kept now.
void forgetFaceHierarchies();
std::size_t faceHierarchyCount();

} // namespace g3detail
