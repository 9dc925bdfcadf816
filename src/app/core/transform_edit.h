#pragma once
// Moving, rotating and scaling the selected placement of a group: the edit writes into the link at the
// tail of the selection path, so only this placement moves. The tool window fills the values, calls
// these functions, and does the shell's part (edit mode, menus, redraw, unsaved flag) by their results.

#include "app/core/undo_stack.h"
#include "geometry/transform.h"
#include "render/pick.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Selection modes of the picking: a group, a face, or the faces of the same colour.
inline constexpr int SELECT_GROUP = G3_SELECT_GROUP;
inline constexpr int SELECT_FACE = G3_SELECT_FACE;
inline constexpr int SELECT_SAME_COLOUR = G3_SELECT_COLOR;

// The rows of the tool window: translation, rotation in degrees about x, y, z, scale, and the centre of
// rotation and scale.
struct MoveValues {
    D3Vector translate{0, 0, 0};
    D3Vector rotate{0, 0, 0};
    D3Vector scale{1, 1, 1};
    D3Vector centre{0, 0, 0};
};

// One edit in progress: the selection path, its current entry, and the link matrix that entry had when
// the window was filled.
struct MoveEdit {
    bool active = false;
    D3Path path;
    int level = 0;
    D3Matrix saved = d3MatrixIdentity();
    bool savedValid = false; // the current entry has a link whose matrix was saved
    MoveValues values;       // as last filled: the defaults
};

enum class MoveOpenResult {
    Opened,      // the edit runs; show the window
    NotSelected, // no group selection: the information box was shown
    Cancelled,   // the user ended the command (message 5312 or a No to question 7300)
    Failed,      // the intermediate group could not be made (1338, 1339, 1340): leave edit mode
};

// Starts an edit of the entry `level` of `path`. Moves up from a file's ".ROOT" group to the file's
// group; under the summit of a file, offers the intermediate "%s.ORG" group.
MoveOpenResult moveEditOpen(MoveEdit& edit, const D3Path& path, int level, int selectMode);

// The group and link of the current entry (null when there is none).
D3Group* moveEditGroup(const MoveEdit& edit);
D3Link* moveEditLink(const MoveEdit& edit);
// Whether the current entry's link comes straight from a summit (a group with no parents).
bool moveEditUnderSummit(const MoveEdit& edit);

// Puts a new group named "<name>.ORG" (made unique) between the summit and the current group: the
// summit's link keeps its matrix and its place but leads to the new group, which leads to the current
// group through an identity link; the path gets the new entry and the current group stays current.
// Reports 5313 with the name; 1338, 1339 or 1340 on failure (0, nothing changed).
int moveInsertIntermediate(MoveEdit& edit);
// The name the intermediate group of `name` gets: "<name>.ORG", or with a number after it when a group
// of that name exists.
std::string moveIntermediateName(const std::string& name);

// Restores the saved matrix, then moves the group in world coordinates by the values. Under a summit,
// question 7309 offers the intermediate group first. 1, or 0 when the matrix could not be set or the
// insertion failed (then the edit has ended).
int moveEditApply(MoveEdit& edit, const MoveValues& values);
// Restores the matrix saved when the window was filled. 0 when no edit runs.
int moveEditRevert(MoveEdit& edit);
// Keeps the matrix as last applied, detaches the file group the placement belongs to and ends the edit.
// The shell then sets the unsaved flag, clears the selection and leaves edit mode. 0 when no edit runs.
int moveEditFinish(MoveEdit& edit);
// Restores the saved matrix and ends the edit. 0 when no edit runs.
int moveEditCancel(MoveEdit& edit);

// A group a flip turned over, with its serial, so that the flip can be taken back.
struct FlippedGroup {
    D3Group* group = nullptr;
    std::uint64_t serial = 0;
};

// Turns over every face of the current group and of every group below it, each group once however often
// it is reached. The number of groups turned; -1 without a current group (the window beeps). `turned`,
// when given, gets the groups.
int moveEditFlip(MoveEdit& edit, std::vector<FlippedGroup>* turned = nullptr);
// The undo step of a flip: turning the same groups over again takes it back (and does it again), as a
// flip is its own inverse. The step fails, changing nothing, when one of the groups is gone.
std::unique_ptr<UndoStep> flipStep(std::vector<FlippedGroup> groups);
// Turns one face over: its points in the reverse order, cut edges and normals following.
void flipFace(D3Face& face);

// One step towards the root (while the current index is at least 2) or towards the picked group; the
// window is filled anew. False when the step is not allowed (the window beeps).
bool moveEditToParent(MoveEdit& edit);
bool moveEditToChild(MoveEdit& edit);

// "name\r\n階層：level  上からの参照：parents" for the window's selection field.
std::string moveSelectionText(const MoveEdit& edit);
// What the operation will affect, in four lines (each "\r\n"-ended or empty).
std::string moveEffectText(const D3Path& path, int level);
