#include "delete_command.h"

#include "app/core/transform_edit.h"
#include "env/config/message_catalogue.h"
#include "geometry/model.h"
#include "platform/ui.h"
#include "scenefile/geometry_file.h"

#include <vector>

namespace {

bool yes(MbAnswer answer) {
    return answer == MbAnswer::Yes;
}

DeleteResult declined() {
    return {DeleteOutcome::Declined, 0, false, false};
}

// `changedSoFar`: part of the deletion happened before the failure.
DeleteResult failed(const char* what, bool changedSoFar = false) {
    ReportError(-18, what);
    if (changedSoFar) d3NoteModelChange();
    return {DeleteOutcome::Failed, 0, changedSoFar, changedSoFar};
}

DeleteResult deleted(D3Group* fileMember) {
    // The file that holds the changed group no longer matches what it says.
    i3DetachFileGroup(fileMember);
    d3NoteModelChange();
    return {DeleteOutcome::Deleted, 0, true, true};
}

bool validSelection(const DeleteRequest& r) {
    return r.hasSelection && r.selectMode == SELECT_GROUP && r.level >= 0 &&
           r.level < static_cast<int>(r.path.size()) && r.path[static_cast<std::size_t>(r.level)].group;
}

// Whether some ancestor of `group`, followed through first parent links while each has one parent, has
// several: then the group is drawn at several places and deleting it deletes it at all of them.
bool inSharedSubtree(const D3Group* group) {
    const D3Group* g = group;
    while (g->parentCount() == 1)
        g = g->parents.front()->parent;
    return g->parentCount() > 1;
}

// Deletes every child of a root: the root itself stays, empty, as the file's or scene's top group.
DeleteResult deleteRootContents(D3Group* root) {
    if (!yes(z3AskAnswer(7304))) return declined();
    bool any = false;
    while (!root->children.empty()) {
        D3Group* child = root->children.front()->child;
        if (!d3DeleteGroupAll(child)) return failed("d3DeleteGroupAll", any);
        any = true;
    }
    return deleted(root);
}

} // namespace

int countGhostGroups() {
    int count = 0;
    d3ForEachGroup([&](D3Group* g) {
        if (!g->parents.empty() && g->children.empty() && g->faces.empty()) ++count;
        return 1;
    });
    return count;
}

DeleteResult cleanUpGhostGroups() {
    const int ghosts = countGhostGroups();
    if (ghosts == 0) {
        uiMessageBox("セレクトされていません", "インフォメーション", MbButtons::Ok, MbIcon::Information);
        return {DeleteOutcome::NothingToDo, 0, false, false};
    }
    if (!yes(z3AskAnswer(7308, ghosts))) return declined();
    // Roots are never ghosts, so the handles stay valid while groups below them go.
    const std::vector<D3Group*> roots = d3GetRootGroups();
    int removed = 0;
    for (D3Group* root : roots)
        removed += DeleteGhosts(root);
    z3Message(5303, removed);
    d3NoteModelChange();
    return {DeleteOutcome::GhostsRemoved, removed, removed > 0, false};
}

DeleteResult deleteSelection(const DeleteRequest& request) {
    if (!validSelection(request)) return cleanUpGhostGroups();
    if (request.layoutWindowActive && !yes(z3AskAnswer(7312))) return declined();

    const D3Path& path = request.path;
    int level = request.level;
    D3Group* g = path[static_cast<std::size_t>(level)].group;
    if (!path[static_cast<std::size_t>(level)].link) return deleteRootContents(g);

    // A chain of groups that each hold only the next one goes as a whole, up to the last group below a
    // root or a group with other children.
    while (level > 0 && g->parentCount() == 1) {
        D3Group* parent = path[static_cast<std::size_t>(level) - 1].group;
        if (parent->childCount() != 1 || parent->isRoot()) break;
        --level;
        g = parent;
    }
    D3Group* above = path[static_cast<std::size_t>(level) - 1].group;

    if (g->parentCount() == 1) {
        if (!yes(z3AskAnswer(7305, g->name))) return declined();
        if (inSharedSubtree(g) && !yes(z3AskAnswer(7302))) return declined();
        if (!d3DeleteGroupUnshared(g)) return failed("d3DeleteGroupAll");
        return deleted(above);
    }
    // Placed several times (or the path's link is stale): only this placement goes.
    if (!yes(z3AskAnswer(7306, g->name))) return declined();
    if (!d3DeleteLink(path[static_cast<std::size_t>(level)].link)) return failed("d3DeleteLink");
    return deleted(above);
}
