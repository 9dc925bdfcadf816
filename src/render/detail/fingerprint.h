#pragma once
// Fingerprints of what a display list was made from. Edits in place reach the renderer only as a new
// model revision, without saying what changed, so each cached list is checked against fingerprints
// of its own group and of the materials it gave OpenGL; they are worked out at most once per revision.

#include "geometry/geometry.h"

#include <cstdint>

namespace g3detail {

// Everything a group's own list is made from: its material and texture, and its faces (records and
// points, in order, and where each is held). Computed afresh.
std::uint64_t hashGroupContent(const D3Group& group);
// The same, kept per group until the model revision changes.
std::uint64_t groupFingerprint(const D3Group& group);
// A material's record and texture number (the defaults for 0 and entries without a record).
std::uint64_t materialFingerprint(int material);
// Forgets the fingerprints kept (the module's reset); how many groups have one kept now.
void forgetFingerprints();
std::size_t keptGroupFingerprints();

} // namespace g3detail
