// The edit menu's and the object menu's selection commands: the candidate steps, the information
// boxes, clear, the selection modes, the camera turned to or from the object, delete, and saving the
// selected group.
#include "app/core/selection_commands.h"

#include "app/core/app_core.h"
#include "delete_command.h"
#include "modules.h"
#include "app/core/selection_info.h"
#include "app/core/transform_edit.h"
#include "geometry/model.h"
#include "platform/ui.h"
#include "render/drawarea.h"
#include "render/selection.h"
#include "render/view.h"
#include "scenefile/writer.h"

namespace {

// The shared answer of every command that needs a current candidate and finds none.
void notSelected() {
    uiMessageBox("   セレクトされていません", "インフォメーション", MbButtons::Ok, MbIcon::Information);
}

// Each g3 step returns nonzero when it moved. A failed step beeps; the view is redrawn either way,
// and selectionChanged is sent only after a move.
void selectStep(AppCore& core, int id) {
    int ok = 0;
    switch (id) {
    case cmd::NextCandidate: ok = g3SelectNext(); break;
    case cmd::ParentGroup: ok = g3SelectParent(); break;
    case cmd::ChildGroup: ok = g3SelectChild(); break;
    default: return;
    }
    if (!ok) core.beep();
    core.redraw();
    if (ok) core.selectionChanged();
}

// SolidInfo and FaceInfo have their own texts; any other id gets the general selection text.
void showSelectionInfo(int id) {
    G3SelectionEntry entry;
    if (!currentSelection(entry)) {
        notSelected();
        return;
    }
    const std::string text = id == cmd::SolidInfo  ? solidInfoText(entry)
                             : id == cmd::FaceInfo ? faceInfoText(entry)
                                                   : selectionInfoText(entry);
    uiMessageBox(text, "情報", MbButtons::Ok, MbIcon::Information);
}

// AimAtObject and ViewFromObject are matched by id; any other id looks back from the object.
void objectCamera(AppCore& core, int id) {
    G3SelectionEntry entry;
    if (!currentSelection(entry)) {
        notSelected();
        return;
    }
    const bool moved = id == cmd::AimAtObject     ? aimCameraAtSelection(entry)
                       : id == cmd::ViewFromObject ? viewFromSelection(entry)
                                                   : lookBackFromSelection(entry);
    // Outside the perspective view, or on an object without faces, there is nothing to look at.
    if (!moved) core.beep();
    core.redraw();
}

int selectModeFor(int id) {
    // The face and same-colour commands map to their modes; every other id gives group mode.
    return id == cmd::SelectFaceMode ? SELECT_FACE : id == cmd::SelectSameColourMode ? SELECT_SAME_COLOUR : SELECT_GROUP;
}

// With a selection, the request carries its mode, path and level; without one, it carries only the
// draw area's current mode. deleteSelection decides what goes and reports whether to clear the
// selection and whether the model changed.
void deleteCommand(AppCore& core) {
    MainState& state = core.document().state();
    DeleteRequest request;
    G3SelectionEntry entry;
    request.hasSelection = currentSelection(entry);
    request.selectMode = request.hasSelection ? entry.mode : g3GetSelectMode();
    if (request.hasSelection) {
        request.path = entry.path;
        request.level = entry.level;
    }
    request.layoutWindowActive = state.activeTool == ACTIVE_TOOL_LAYOUT;
    const DeleteResult result = deleteSelection(request);
    if (result.clearSelection) g3ClearSelection();
    if (result.modelChanged) {
        core.document().markChanged(true);
        // The draw area's roots may have gone with the deletion.
        if (state.fileKind == FILE_KIND_GEOMETRY) g3SetGroups(d3GetRootGroups());
        else g3ComputeSceneBox();
    }
    // The shell returns to idle whatever the deletion did, and listeners always hear of a
    // selection change.
    state.shellMode = SHELL_MODE_IDLE;
    core.redraw();
    core.selectionChanged();
}

void saveGroupCommand(AppCore& core) {
    G3SelectionEntry entry;
    // Needs both a current candidate and a group at its level before the dialog opens.
    if (!currentSelection(entry) || !g3GetSelGroup(entry)) {
        notSelected();
        return;
    }
    FileRequest request;
    request.kind = FileRequest::Kind::Save;
    request.title = "このグループを保存";
    request.filter = fileFilterFor(FILE_KIND_GEOMETRY);
    request.suffix = "geo";
    const std::string file = core.askFileName(request);
    if (!file.empty()) saveSelectedGroup(file);
}

} // namespace

// False when there are no candidates. Otherwise the entry is filled from the current candidate,
// and the call succeeds only when g3GetSelPath returns 1.
bool currentSelection(G3SelectionEntry& entry) {
    if (g3GetCandidateCount() <= 0) return false;
    return g3GetSelPath(g3GetCurrentCandidate(), entry) == 1;
}

// A default AssignTarget without a selection. Otherwise it holds the entry's mode, the group at
// its level (which may be null) and the picked face.
AssignTarget currentTarget() {
    G3SelectionEntry entry;
    if (!currentSelection(entry)) return {};
    AssignTarget target;
    target.mode = entry.mode;
    target.group = g3GetSelGroup(entry);
    target.face = entry.face;
    return target;
}

bool saveSelectedGroup(const std::string& path) {
    G3SelectionEntry entry;
    D3Group* group = currentSelection(entry) ? g3GetSelGroup(entry) : nullptr;
    if (!group) return false;
    // As the document of the file, the group is written with its contents even when it stands for an
    // included file.
    return i3SaveFile(path, {group}, 0, group) == 1;
}

// Clear answers Esc. The mode commands show a check by comparing against the current mode. Delete
// answers the Delete key and is disabled while an edit is running.
void installSelectionCommands(AppCore& core) {
    CommandRegistry& c = core.commands();
    for (int id : {cmd::NextCandidate, cmd::ParentGroup, cmd::ChildGroup})
        c.add(id, [&core, id] { selectStep(core, id); });
    for (int id : {cmd::SelectionInfo, cmd::SolidInfo, cmd::FaceInfo})
        c.add(id, [id] { showSelectionInfo(id); });
    c.add(cmd::ClearSelection, [&core] {
        g3ClearSelection();
        core.redraw();
        core.selectionChanged();
    }).shortcuts = {"Esc"};
    for (int id : {cmd::AimAtObject, cmd::ViewFromObject, cmd::LookBackFromObject})
        c.add(id, [&core, id] { objectCamera(core, id); });
    for (int id : {cmd::SelectGroupMode, cmd::SelectFaceMode, cmd::SelectSameColourMode}) {
        // The mode is computed once per id and captured by value, so each command sets and checks
        // its own mode.
        const int mode = selectModeFor(id);
        c.add(id, [mode] { g3SetSelectMode(mode); }).checked = [mode] { return g3GetSelectMode() == mode; };
    }
    c.add(cmd::Delete, [&core] { deleteCommand(core); }, [&core] { return !core.editing(); }).shortcuts = {"Delete"};
    c.add(cmd::SaveGroup, [&core] { saveGroupCommand(core); });
}
