#pragma once
// The road body between the steps of g3Road: its strips, their depth images, the footprint and the
// cutting of the ground.

#include "geomalg/clip.h"
#include "render/road.h"

#include <array>
#include <vector>

namespace g3detail {

enum class StripKind { Deck, CutSlope, CutBerm, FillSlope, FillBerm };

// One strip between two offset lines of the working line: quad i is inner[i], inner[i+1], outer[i+1],
// outer[i]. The inner line is the one nearer the road.
struct RoadStrip {
    StripKind kind = StripKind::Deck;
    int stage = 0;
    int side = 0; // -1 or +1; 0 for the deck
    std::vector<D3Vector> inner, outer;
    std::vector<bool> dropped; // per quad, by the choice between cut and fill
};

// The working line: the centre line with a point added before and after it, leading down (or up) to
// the ground at the side's slope.
std::vector<D3Vector> extendToGround(std::span<const D3Vector> centre, const G3GroundPixel& ground,
                                     double cutSlopeRatio);
// The deck, and for the cut and the fill every stage's slope and berm strips on both sides. False
// when a strip holds a point that is not finite.
bool createRoadShape(std::span<const D3Vector> line, const G3RoadSettings& settings,
                     std::vector<RoadStrip>& strips);
// Draws the strips of the deck and of one kind of slope (cut or fill) into a depth image over the
// ground's extent and height range. False when the offscreen drawing fails.
bool getDepth(const std::vector<RoadStrip>& strips, bool cut, const G3GroundPixel& ground,
              G3GroundPixel& out);
// Keeps either the cut or the fill quad of each stage, segment and side: the one nearer the ground.
void chooseCutOrFill(std::vector<RoadStrip>& strips, const G3RoadSettings& settings,
                     const G3GroundPixel& ground);
// The body's faces, each slope and berm trimmed where it meets the ground, in a new group.
D3Group* createBodyFaces(const std::vector<RoadStrip>& strips, const G3RoadSettings& settings,
                         const G3GroundPixel& ground);
// Cuts the outline (in plan) out of every face of the ground groups and the groups below them. The
// outline runs along the border of the marked pixels of `mask` (the ground's pixel grid), so a face
// whose plan box holds no marked pixel is left alone without clipping it. Returns the number of faces
// replaced or removed; the time of its steps goes into `phases`.
int cutGround(const std::vector<U3Point>& outline, const std::vector<unsigned char>& mask,
              const G3GroundPixel& ground, G3RoadPhases& phases);

// Wall-clock seconds since the last call (the first call starts the count), for the phase times.
class PhaseClock {
public:
    PhaseClock();
    double lap();

private:
    double last_;
};

} // namespace g3detail
