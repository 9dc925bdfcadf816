#pragma once
// Roads without a window: a simple section (the same stages on both kinds of slope) turned into the
// settings of g3Road, and g3Road run on the model's ground offscreen. For scripts, vistra-tool and the
// road tools.

#include "render/road.h"

#include <span>

struct G3RoadSection {
    double width = 6;         // road width, metres
    double cutSlopeRatio = 1; // rise per unit of run
    double fillSlopeRatio = 1;
    double stepHeight = 5; // metres per stage, cut and fill alike
    int cutSteps = 1;
    int fillSteps = 1;
    double berm = 0;      // berm width, metres
    double cutFactor = 1; // volume factors (earthwork change rates)
    double fillFactor = 1;
};

G3RoadSettings g3RoadSettingsOf(const G3RoadSection& section);

// Runs g3Road on the current draw area when one is current with a rendering context (the ground it
// shows); otherwise on the model's root groups in an offscreen draw area made for the call and removed
// after it. Returns what g3Road returns.
int g3RoadOffscreen(std::span<const D3Vector> centre, const G3RoadSettings& settings, G3RoadResult& result);
