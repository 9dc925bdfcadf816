#pragma once
// The selection of the current draw area: its candidate list (filled by g3Pick, render/pick.h), the
// current candidate, the single highlight that the scene drawing outlines (flag 10), moves to the
// parent and child groups along a candidate's path, and what an entry stands for. Program-wide
// state (selection mode, current candidate) is reset by g3Initialize.

#include "render/drawarea.h"
#include "render/pick.h"

#include <vector>

// ---------------------------------------------------------------------------------------------------
// Selection mode (program-wide; group at start)

// 1 for modes 1, 2 and 3; anything else is refused (0) and the mode stays.
int g3SetSelectMode(int mode);
int g3GetSelectMode();

// ---------------------------------------------------------------------------------------------------
// Entries

// 1 with a copy of candidate `index`, or 0 when the index is not below the candidate count or the
// candidate's groups, links or face have been deleted since the pick.
int g3GetSelPath(int index, G3SelectionEntry& out);
// Empties the highlight list and copies the entry into it as its only entry. 1, or 0 (nothing
// changed) without a draw area, for an empty path, a level outside it or an entry that is no longer
// alive.
int g3SetSingleHilight(const G3SelectionEntry& entry);
void g3ClearHilight();
// Empties the candidate list; the current candidate returns to 0.
void g3ClearSelPath();

// One level up the path (towards the root) or down (towards the hit group). 1, or 0 with the entry
// unchanged: for face entries (mode 2), at level 0 (parent), at the last element or with an empty
// path (child).
int g3ParentGroup(G3SelectionEntry& entry);
int g3ChildGroup(G3SelectionEntry& entry);

// The number of candidates of the current draw area (0 without one) and the current candidate.
int g3GetCandidateCount();
int g3GetCurrentCandidate();

// ---------------------------------------------------------------------------------------------------
// What the window does for a click and the selection commands. Each returns 1 when a candidate is
// current afterwards and highlights it when flag 10 is on; the caller redraws.

// A click at window pixel (mouseX, mouseY), rows counted downwards, in a draw area of the stored
// window size: clears the highlight, picks in the current mode, makes candidate 0 current. 0 for a
// click outside the window (nothing picked) and when nothing lies under it.
int g3SelectAtWindow(double mouseX, double mouseY);
// The next candidate, back to the first after the last.
int g3SelectNext();
// The current candidate one level up or down; 0 (nothing changed) where g3ParentGroup or
// g3ChildGroup refuse.
int g3SelectParent();
int g3SelectChild();
// Clears the highlight and the candidates.
void g3ClearSelection();

// ---------------------------------------------------------------------------------------------------
// What an entry stands for

// Whether the entry's links, groups and face are all still in the model (entries made by g3Pick
// carry the serials to tell; others count as alive). Entries that are not are never highlighted.
bool g3IsSelEntryAlive(const G3SelectionEntry& entry);
// The group at the entry's level, or null for an empty path or a level outside it.
D3Group* g3GetSelGroup(const G3SelectionEntry& entry);
// Whether two faces have the same colour: red, green and blue each within 0.001.
bool g3IsSameColorFace(const D3Face& a, const D3Face& b);
// The faces the entry stands for: mode 2 the picked face; mode 1 every face of the group at its
// level and of the groups below it; mode 3 those of them with the picked face's colour. A face
// reached by several paths is listed once.
std::vector<D3Face*> g3GetSelFaces(const G3SelectionEntry& entry);
