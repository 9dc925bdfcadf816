#pragma once
// A road laid into the ground with cut and fill slopes: its body (deck, slope stages with berms)
// built from offset lines of the centre line, the cut and fill volumes measured by comparing the
// body's depth images with the ground's, the body's footprint cut out of the ground faces and the
// body's faces added to the model. For the slope tool, the batch entry (road_batch.h) and scripts.

#include "geometry/matrix.h"
#include "geometry/model.h"
#include "render/ground.h"

#include <array>
#include <span>
#include <vector>

// One kind of slope: the cut (rising from the road to the ground above it) or the fill (falling from
// the road to the ground below it).
struct G3RoadSide {
    int steps = 1;         // stages, each a slope and a berm
    double stepHeight = 1; // metres per stage
    double slopeRatio = 1; // rise per unit of run; the run of a stage is stepHeight / slopeRatio
                           // (stepHeight when the ratio is not positive)
    double berm = 0;       // berm width, metres
    std::array<float, 4> slopeColor{0.55f, 0.45f, 0.3f, 1};
    std::array<float, 4> bermColor{0.5f, 0.6f, 0.35f, 1};
    int slopeMaterial = 0; // material numbers, 0 = none
    int bermMaterial = 0;
    double volumeFactor = 1; // multiplies the volume (earthwork change rate)
};

struct G3RoadSettings {
    double width = 0; // road width, metres
    std::array<float, 4> roadColor{0.35f, 0.35f, 0.35f, 1};
    int roadMaterial = 0;
    G3RoadSide cut;
    G3RoadSide fill;
    bool changeModel = true; // false: only the volumes, the model stays as it is (no body, ground uncut)
    // false: the body's deck is made only where the ends are led to the ground, not along the centre
    // line, where a swept section lies on it
    bool deckAlongCentre = true;
};

// Where one call's time went: seconds of wall time per step, for bench/ and for profiling a slow road.
struct G3RoadPhases {
    double groundImage = 0;  // the ground drawn into its depth image and read back
    double shape = 0;        // the working line and the strips of the body
    double bodyImages = 0;   // the cut and the fill body drawn into theirs
    double volumes = 0;      // the images compared
    double outline = 0;      // the footprint marked and its outline traced
    double cutOrFill = 0;    // the choice between cut and fill quads
    double groundSelect = 0; // the ground faces near the footprint found
    double groundClip = 0;   // those clipped by the outline
    double groundModel = 0;  // the clipped faces replaced in the model (faces added and removed, boxes)
    double bodyFaces = 0;    // the body's faces made
};

struct G3RoadResult {
    double cutVolume = 0;       // cubic metres, times the cut's volume factor
    double fillVolume = 0;      // cubic metres, times the fill's volume factor
    D3Group* body = nullptr;    // a new root group with the body's faces (the caller links or deletes it)
    int outlinePoints = 0;      // corners of the footprint outline cut out of the ground
    int groundFacesChanged = 0; // ground faces replaced by pieces or removed
    G3GroundPixel ground;       // the ground height map the body was built on
    G3RoadPhases phases;
};

// The line moved by side * h along each point's plan normal (to the left of the direction of travel)
// and up by dz. Inner points take the bisector of their two segments' normals, lengthened so that the
// offset keeps the distance h from both (at most 20 h at a very sharp turn; at a turn-back the first
// segment's normal). Points that coincide with their neighbour take the normal of the nearest segment
// that has a direction; a line without any direction moves along x.
std::vector<D3Vector> g3OffsetLine(std::span<const D3Vector> line, int side, double h, double dz);

// Builds the road along the centre line (at least 2 points) on the ground of the current draw area.
// Returns 1 with the volumes, the body's group and the ground cut; 0 when it cannot (catalogue message
// 7272 naming the step that failed: "g3AplGroundDepthNearFar()" when there is no ground,
// "l_CreateRoadShape()" for geometry that cannot be built, "l_GetDepth()" when the body cannot be
// drawn), and then the model is left as it was.
int g3Road(std::span<const D3Vector> centre, const G3RoadSettings& settings, G3RoadResult& result);
