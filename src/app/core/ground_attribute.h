#pragma once
// The three-state "地面の属性" box: whether the selected group is ground ("&GROUND" among the
// arguments of its GROUP statements).

#include "app/core/material_assign.h"

enum class GroundBox { Unchecked = 0, Checked = 1, Indeterminate = 2 };

inline constexpr const char* GROUND_MARKER = "&GROUND";

bool hasGroundMarker(const D3Group* group);

// The box for a selection: checked or unchecked for a group selection, the third state otherwise.
GroundBox groundBoxFor(const AssignTarget& target);

// A click on the box, given the state the click left it in (the window system turns it unchecked ->
// checked -> third state -> unchecked). Adds or removes the marker and detaches the group's file group
// when the marker changed; returns the state the box is to show.
GroundBox groundBoxClicked(const AssignTarget& target, GroundBox afterClick);
