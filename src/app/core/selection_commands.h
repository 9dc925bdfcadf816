#pragma once
// The selection as the commands see it: the current candidate of the current draw area.

#include "app/core/material_assign.h"

struct G3SelectionEntry;

// The current candidate (false without one, or when it is no longer in the model).
bool currentSelection(G3SelectionEntry& entry);
// What the material window assigns to: the selected group or face, or nothing.
AssignTarget currentTarget();
// The object menu's "このグループを保存" without its dialog: the selected group and what is below it,
// written as the document of the file. False without a selected group or when it was not written.
bool saveSelectedGroup(const std::string& path);
