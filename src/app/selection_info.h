#pragma once
// The texts of the information commands: what the current selection is, the solid (the group and
// everything below it) and the picked face.

#include "render/drawarea.h"

#include <string>

// The selection: the group at its level with its place in the path, the picked face, the mode.
std::string selectionInfoText(const G3SelectionEntry& entry);
// The group at the entry's level and everything below it: groups, faces, points and the world box.
std::string solidInfoText(const G3SelectionEntry& entry);
// The picked face: its points, material, texture, own colour and normal.
std::string faceInfoText(const G3SelectionEntry& entry);
