#pragma once
// The main window's delete command: the selected group (its contents for a root, the whole group, or
// only the selected link to a shared group), or, without a group selection, the empty groups left
// behind by earlier edits. Every question must be answered with Yes to delete anything: closing a box
// or answering Cancel keeps the data.

#include "geometry/transform.h"

// What the window knows when the command is chosen.
struct DeleteRequest {
    bool hasSelection = false;
    int selectMode = 1; // SELECT_GROUP, SELECT_FACE or SELECT_SAME_COLOUR of transform_edit.h
    // The path and level of the current candidate, as g3GetSelPath gives it (so its records are alive).
    D3Path path;
    int level = 0;
    bool layoutWindowActive = false; // the active tool window is the layout (place/copy) window
};

enum class DeleteOutcome {
    Deleted,       // the group, its contents or the link is gone
    GhostsRemoved, // empty groups were removed (message 5303 told how many)
    NothingToDo,   // no selection and no empty group: the information box was shown
    Declined,      // a question was not answered with Yes: nothing changed
    Failed,        // the model refused the deletion: error report -18 was shown
};

struct DeleteResult {
    DeleteOutcome outcome = DeleteOutcome::NothingToDo;
    int ghostsRemoved = 0;
    // The window sets its unsaved flag when the model changed, clears the highlight and the candidates
    // when the selection may name deleted records, and redraws after either.
    bool modelChanged = false;
    bool clearSelection = false;
};

DeleteResult deleteSelection(const DeleteRequest& request);

// The groups that have a parent but neither children nor faces.
int countGhostGroups();
// Question 7308 with their number; on Yes DeleteGhosts below every root group and message 5303 with
// the number removed (a group left empty by the removal goes too, so it may be more). Without any
// ghost, the information box that nothing is selected.
DeleteResult cleanUpGhostGroups();
