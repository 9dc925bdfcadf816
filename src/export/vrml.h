#pragma once
// VRML 2.0 export: the groups below a list of top groups as a world of Transform nodes, a group
// reached again written as a USE of its first writing, each group's faces as one IndexedFaceSet
// (its polylines as one IndexedLineSet), textures embedded as PixelTexture. Coordinates turn from
// the model's z-up frame into the file's y-up frame: (x, y, z) is written as (x, z, -y).

#include "geometry/matrix.h"

#include <array>
#include <string>
#include <vector>

struct D3Group;

// Writes the groups to `path` (atomically). More than one top group first shows the notice "VRML"
// captioned "FILE FORMAT". 1 when the file was written; 0 when it could not be created (a box
// captioned "Can't write open" with the name) or a write, the close or the replacement failed.
// Faces and polylines with a point that is not a finite number are left out of the file, and a box
// captioned "VRML" says how many.
int ExportVRML(const std::string& path, const std::vector<D3Group*>& groups);

// A link matrix as the file's scale, rotation and translation, all in the file's frame.
struct VrmlLinkInfo {
    std::array<double, 3> scale{1, 1, 1};
    std::array<double, 4> rotation{0, 0, 1, 0}; // axis and angle in radians (right-handed)
    std::array<double, 3> translation{0, 0, 0};
    bool hasScale = false;
    bool hasRotation = false;
    bool hasTranslation = false;
    // The checks that found the matrix not to be a scale followed by a rotation and a translation
    // (then the written transform only approximates it): "AXIS SISA" or "PUTAR SISA" with the residual.
    struct Check {
        std::string name;
        double residual = 0;
    };
    std::vector<Check> failed;
};

// Scale, then rotation, then translation, rebuilt in the file's frame, give the matrix back for every
// matrix that is such a product (a mirroring included, as a negative x scale).
VrmlLinkInfo vrmlDecomposeLink(const D3Matrix& matrix);
