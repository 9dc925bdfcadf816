#pragma once
// The texts of the information commands: what the current selection is, the solid (the group and
// everything below it) and the picked face.

#include "geometry/matrix.h"
#include "render/drawarea.h"

#include <string>

struct SelectionSolid {
    long groups = 0; // distinct groups at and below the entry's level
    long faces = 0;  // their faces, each group counted once
    long points = 0;
    bool hasBox = false; // false when no face lies below
    D3Vector min{0, 0, 0};
    D3Vector max{0, 0, 0}; // world box over every placement below the entry
};
// The group at the entry's level and everything below it.
SelectionSolid selectionSolid(const G3SelectionEntry& entry);

// The object menu's camera commands on the perspective camera of the current draw area. Each returns
// false (nothing changed) without a selection with faces or outside the perspective view.
// Aim at the object: the look-at point moves to the middle of its box, the eye stays.
bool aimCameraAtSelection(const G3SelectionEntry& entry);
// View from the object: the eye moves to the middle of the top of its box, looking the same way.
bool viewFromSelection(const G3SelectionEntry& entry);
// Look back from the object: the eye moves to the middle of the top of its box and looks at where the
// eye was.
bool lookBackFromSelection(const G3SelectionEntry& entry);

// The selection: the group at its level with its place in the path, the picked face, the mode.
std::string selectionInfoText(const G3SelectionEntry& entry);
// The group at the entry's level and everything below it: groups, faces, points and the world box.
std::string solidInfoText(const G3SelectionEntry& entry);
// The picked face: its points, material, texture, own colour and normal.
std::string faceInfoText(const G3SelectionEntry& entry);
