// The main window's selection and editing commands: clicks in the drawing frame, the candidate
// steps, the information boxes, the selection modes, the move window and the material window.
#include "app/qt/main_frame.h"

#include "app/core/commands.h"
#include "app/core/material_assign.h"
#include "app/qt/drawing_frame.h"
#include "app/qt/material_dialogs.h"
#include "app/qt/move_dialog.h"
#include "app/qt/save_dialog.h"
#include "app/qt/scene_dialogs.h"
#include "app/qt/settings_dialog.h"
#include "app/core/selection_info.h"
#include "app/qt/vistra_view.h"
#include "env/config/message_catalogue.h"
#include "render/context_glx.h"
#include "render/drawarea.h"
#include "render/selection.h"
#include "render/view.h"
#include "scenefile/writer.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>

#include <stack>

namespace {

// Shared by every command that needs a current pick (information, camera, move, save group), so
// each reports a missing selection the same way and then returns without acting.
void notSelected() {
    uiMessageBox("   セレクトされていません", "インフォメーション", MbButtons::Ok, MbIcon::Information);
}

} // namespace

// Builds each tool window once, handing it callbacks into this frame rather than the frame itself.
// The move window's ended hook is how an edit started by cmdMoveRotateScale returns the frame to
// idle. The material window asks for its target through currentTarget on each use, so it sees the
// selection of that moment. This must run before clickAt or the commands below dereference
// moveDialog_ or materialWindow_.
void CMainFrame::createToolWindows() {
    CMoveDialog::Hooks move;
    move.redraw = [this] { redraw(); };
    move.highlight = [this](const D3Path& path, int level) { highlightPath(path, level); };
    move.ended = [this](bool finished) { moveEditEnded(finished); };
    moveDialog_ = new CMoveDialog(std::move(move), this);

    MaterialHooks material;
    material.target = [this] { return currentTarget(); };
    material.redraw = [this] { redraw(); };
    // Material edits count as geometry changes (markChanged(true)), while the time window's
    // changes below only mark the document unsaved.
    material.changed = [this] { markChanged(true); };
    materialWindow_ = new CMaterialWindow(std::move(material), this);

    CTimeDialog::Hooks time;
    time.scene = [this] { return currentScene(); };
    time.redraw = [this] { redraw(); };
    time.changed = [this] { markChanged(); };
    timeDialog_ = new CTimeDialog(std::move(time), this);
    gridDialog_ = new CGridDialog([this] { redraw(); }, this);
    sceneChoice_ = new CSceneChoiceDialog([this](int index) { chooseScene(index); }, this);
    settings_ = new CSettingsDialog(this);
}

// Fills entry from the current candidate and returns false when there are no candidates or when
// g3GetSelPath does not return exactly 1; callers read entry only on true.
bool CMainFrame::currentSelection(G3SelectionEntry& entry) const {
    if (g3GetCandidateCount() <= 0) return false;
    return g3GetSelPath(g3GetCurrentCandidate(), entry) == 1;
}

AssignTarget CMainFrame::currentTarget() const {
    G3SelectionEntry entry;
    if (!currentSelection(entry)) return {};
    AssignTarget target;
    target.mode = entry.mode;
    target.group = g3GetSelGroup(entry);
    target.face = entry.face;
    return target;
}

// geometryChanged is only set here, never cleared, so a later call with false keeps an earlier
// geometry flag; the status line is refreshed on every call.
void CMainFrame::markChanged(bool geometry) {
    state_.unsaved = true;
    if (geometry) state_.geometryChanged = true;
    updateStatus();
}

void CMainFrame::clickAt(QPoint position) {
    CDrawingFrame* frame = view_->drawingFrame();
    // The draw area must be bound to this frame's GL window before any pick or window-to-world
    // conversion; with no window, or a failed bind, the click is ignored.
    if (!frame->glxWindow() || !wg3AssignDrawarea(frame->glxWindow())) return;
    // The size is given before each pick so that click coordinates map correctly after a resize.
    g3SetWindowSize(frame->glxWindow()->width(), frame->glxWindow()->height());
    // While a placement is edited, clicks give the move window its points and leave the selection.
    if (moveDialog_->editing()) {
        D3Vector point;
        // A point is passed only when the move window is waiting for one and the position maps to
        // a world point; otherwise the click is dropped, and the return still skips selection.
        if (moveDialog_->clickTarget() != CMoveDialog::TARGET_NONE &&
            g3WindowToWorld(position.x(), position.y(), point))
            moveDialog_->takeClickPoint(g3GetViewMode(), point);
        return;
    }
    g3SelectAtWindow(position.x(), position.y());
    redraw();
    // The material window is told this is a new selection so it takes up the picked object's
    // values.
    if (materialWindow_->isVisible()) materialWindow_->takeUpSelection(true);
}

// Reached through the move window's highlight hook; the path is shown as a whole group at the
// given level, and only while the highlight flag is on.
void CMainFrame::highlightPath(const D3Path& path, int level) {
    G3SelectionEntry entry;
    entry.path = path;
    entry.level = level;
    entry.mode = SELECT_GROUP;
    if (g3GetFlag(G3_FLAG_HIGHLIGHT)) g3SetSingleHilight(entry);
}

// Each g3Select call returns non-zero on success. A failed step beeps but still redraws, and the
// material window follows only a step that succeeded. Unknown ids return without a redraw.
void CMainFrame::cmdSelectStep(int id) {
    int ok = 0;
    switch (id) {
    case cmd::NextCandidate: ok = g3SelectNext(); break;
    case cmd::ParentGroup: ok = g3SelectParent(); break;
    case cmd::ChildGroup: ok = g3SelectChild(); break;
    default: return;
    }
    if (!ok) QApplication::beep();
    redraw();
    if (ok && materialWindow_->isVisible()) materialWindow_->takeUpSelection(true);
}

void CMainFrame::cmdSelectionInfo(int id) {
    G3SelectionEntry entry;
    if (!currentSelection(entry)) {
        notSelected();
        return;
    }
    // Any id other than SolidInfo or FaceInfo shows the general selection text.
    const std::string text = id == cmd::SolidInfo  ? solidInfoText(entry)
                             : id == cmd::FaceInfo ? faceInfoText(entry)
                                                   : selectionInfoText(entry);
    uiMessageBox(text, "情報", MbButtons::Ok, MbIcon::Information);
}

void CMainFrame::cmdClearSelection() {
    g3ClearSelection();
    redraw();
    if (materialWindow_->isVisible()) materialWindow_->takeUpSelection(true);
}

void CMainFrame::cmdObjectCamera(int id) {
    G3SelectionEntry entry;
    if (!currentSelection(entry)) {
        notSelected();
        return;
    }
    // Any id other than AimAtObject or ViewFromObject looks back from the selection.
    const bool moved = id == cmd::AimAtObject     ? aimCameraAtSelection(entry)
                       : id == cmd::ViewFromObject ? viewFromSelection(entry)
                                                   : lookBackFromSelection(entry);
    // Outside the perspective view, or on an object without faces, there is nothing to look at.
    if (!moved) QApplication::beep();
    redraw();
}

void CMainFrame::cmdSelectMode(int id) {
    // Any id other than the face and same-colour modes selects whole groups.
    const int mode = id == cmd::SelectFaceMode ? SELECT_FACE : id == cmd::SelectSameColourMode ? SELECT_SAME_COLOUR
                                                                                                : SELECT_GROUP;
    g3SetSelectMode(mode);
}

// A running edit is only raised, so the move window is never started twice. shellMode is set to
// edit before start and put back to idle if the window does not open; on success the edit menus
// stay greyed until moveEditEnded.
void CMainFrame::cmdMoveRotateScale() {
    if (moveDialog_->editing()) {
        moveDialog_->raise();
        return;
    }
    G3SelectionEntry entry;
    if (!currentSelection(entry)) {
        notSelected();
        return;
    }
    state_.shellMode = SHELL_MODE_EDIT;
    const MoveOpenResult result = moveDialog_->start(entry.path, entry.level, entry.mode);
    if (result != MoveOpenResult::Opened) {
        state_.shellMode = SHELL_MODE_IDLE;
        redraw();
        return;
    }
    setEditMenusEnabled(false);
    redraw();
}

// Called through the move window's ended hook. Only a finished edit marks the geometry changed,
// but the selection is cleared and the menus restored either way; no redraw is done here.
void CMainFrame::moveEditEnded(bool finished) {
    if (finished) markChanged(true);
    g3ClearSelection();
    state_.shellMode = SHELL_MODE_IDLE;
    setEditMenusEnabled(true);
}

void CMainFrame::setEditMenusEnabled(bool enabled) {
    // updateMenus runs first so the two overrides below win over what it sets. The shape menu is
    // found by its title text, so renaming that menu breaks this.
    updateMenus();
    // The shape menu and the shutter are greyed while a placement is edited.
    for (QAction* a : menuBar()->actions())
        if (a->text() == QString::fromUtf8("形状生成")) a->setEnabled(enabled);
    if (QAction* shutter = action(cmd::Shutter)) shutter->setEnabled(enabled && handlers_.count(cmd::Shutter));
}

void CMainFrame::cmdMaterialWindow() {
    // Reopens in whichever mode the window last had.
    materialWindow_->open(materialWindow_->state().colourMode);
    redraw();
}

void CMainFrame::cmdSaveGroup() {
    G3SelectionEntry entry;
    // A selection whose group is null counts as none. A cancelled dialog saves nothing, and
    // saveSelectedGroup's result is not checked here.
    if (!currentSelection(entry) || !g3GetSelGroup(entry)) {
        notSelected();
        return;
    }
    const QString file = askSaveFileName(this, QString::fromUtf8("このグループを保存"), QString(),
                                         QString::fromStdString(fileFilterFor(FILE_KIND_GEOMETRY)), "geo");
    if (!file.isEmpty()) saveSelectedGroup(file.toStdString());
}

bool CMainFrame::saveSelectedGroup(const std::string& path) {
    G3SelectionEntry entry;
    // The selection is read again here rather than taken from cmdSaveGroup, so this also works
    // when called on its own; it returns true only when i3SaveFile returns 1.
    D3Group* group = currentSelection(entry) ? g3GetSelGroup(entry) : nullptr;
    if (!group) return false;
    // As the document of the file, the group is written with its contents even when it stands for an
    // included file.
    return i3SaveFile(path, {group}, 0, group) == 1;
}

// Built on the first call and cached, so later calls return the same menu and keep the enabled
// states found then. The layout is a flat list where Submenu opens a level and End closes it, and
// the stack holds the menu items go into. For example, Item A, Submenu B, Item C, End, Item D puts
// C inside B, and A and D at the top.
QMenu* CMainFrame::objectMenu() {
    if (objectMenu_) return objectMenu_;
    objectMenu_ = new QMenu(this);
    objectMenu_->setObjectName("objectMenu");
    std::stack<QMenu*> open;
    open.push(objectMenu_);
    for (const MenuNode& node : objectMenuLayout()) {
        switch (node.kind) {
        case MenuNodeKind::Submenu: open.push(open.top()->addMenu(QString::fromStdString(node.label))); break;
        case MenuNodeKind::End: open.pop(); break;
        case MenuNodeKind::Separator: open.top()->addSeparator(); break;
        case MenuNodeKind::Item: {
            QAction* a = open.top()->addAction(QString::fromStdString(node.label));
            a->setObjectName(QString("obj%1").arg(node.id));
            const int id = node.id;
            // On this menu "save" means the selected group.
            if (id == cmd::SaveAs)
                connect(a, &QAction::triggered, this, [this] { cmdSaveGroup(); });
            else
                connect(a, &QAction::triggered, this, [this, id] { runCommand(id); });
            // SaveAs has its own handler and is always enabled; any other item only when a handler
            // is registered for its id.
            a->setEnabled(id == cmd::SaveAs || handlers_.count(id) != 0);
            break;
        }
        }
    }
    return objectMenu_;
}
