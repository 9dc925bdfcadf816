#include "app/qt/main_frame.h"

#include "app/core/commands.h"
#include "app/core/read_report.h"
#include "app/core/document_commands.h"
#include "app/qt/drawing_frame.h"
#include "app/qt/material_dialogs.h"
#include "app/qt/move_dialog.h"
#include "app/qt/settings_dialog.h"
#include "app/qt/vistra_view.h"
#include "env/store/datastore.h"
#include "render/context_glx.h"
#include "render/drawarea.h"
#include "render/selection.h"
#include "scenefile/reader.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

#include <algorithm>
#include <stack>

namespace {
constexpr const char* kTitle = "Vistra 2.07(NV)";
} // namespace

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent) {
    // The catalogue's lookup of BIN_PATH reads the environment file: both exist from here on.
    StartMainWindow();
    const WindowPlacement place = mainWindowPlacement();
    setWindowTitle(QString::fromUtf8(kTitle));
    move(place.x, place.y);
    view_ = new CVistraView(place.drawWidth, place.drawHeight, this);
    setCentralWidget(view_);
    registerCommands();
    buildMenus();
    createToolWindows();
    qApp->installEventFilter(this);
    connect(view_->drawingFrame(), &CDrawingFrame::clicked, this, [this](QPoint p, Qt::MouseButton button) {
        if (button == Qt::LeftButton) clickAt(p);
        if (button == Qt::RightButton) {
            clickAt(p);
            G3SelectionEntry entry;
            if (!moveDialog_->editing() && currentSelection(entry))
                objectMenu()->popup(view_->drawingFrame()->mapToGlobal(
                    QPointF(p) / view_->drawingFrame()->devicePixelRatioF()).toPoint());
        }
    });
    resize(place.width, place.height);
    fitIntoScreen();
    updateStatus();
    // Reader errors go to the error log while the window runs.
    i3SetErrorMode(4);
}

void CMainFrame::fitIntoScreen() {
    const QScreen* screen = this->screen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    // The frame's decorations are not known before the window is shown; leave room for a title bar.
    const QSize frameExtra = frameGeometry().size() - geometry().size();
    const QSize decorations(std::max(frameExtra.width(), 0), std::max(frameExtra.height(), 32));
    const QSize room = available.size() - decorations;
    if (width() > room.width() || height() > room.height())
        resize(std::min(width(), room.width()), std::min(height(), room.height()));
    QPoint at = pos();
    at.setX(std::clamp(at.x(), available.left(), std::max(available.left(), available.right() + 1 - width() - decorations.width())));
    at.setY(std::clamp(at.y(), available.top(), std::max(available.top(), available.bottom() + 1 - height() - decorations.height())));
    move(at);
}

CMainFrame::~CMainFrame() { qApp->removeEventFilter(this); }

FrameStartResult CMainFrame::startDrawing() {
    const std::vector<StartupStep> steps = LibraryStartupSteps();
    StartHost host;
    // A document named at start is read as one opened later: its errors are shown once it is read.
    host.loadScene = [this](const std::string& name) {
        if (refuseForeignFile(dbResolveScenePath(name).value_or(name))) return false;
        i3BeginDocumentLog(name);
        const bool ok = openStartScene(state_, name);
        reportStartRead(name, ok, i3EndDocumentLog());
        return ok;
    };
    host.loadGeometry = [this](const std::string& name) {
        if (refuseForeignFile(dbResolveGeometryPath(name).value_or(name))) return false;
        i3BeginDocumentLog(name);
        const bool ok = openStartGeometry(state_, name);
        reportStartRead(name, ok, i3EndDocumentLog());
        return ok;
    };
    host.setSceneTime = [](double time) { dbSetSceneTime(static_cast<float>(time)); };
    host.selectSlot = [](int slot) { return dbSetDB(slot) == 1; };
    host.setUserGeometryDirectory = [](const std::string& dir) { dbSetUserGeometryDirectory(dir); };
    host.showName = [this](const std::string&) { updateStatus(); };
    FrameStartResult result = view_->drawingFrame()->start(steps, host);
    // The picked object is outlined from the start.
    if (result.status == 0 && !result.exitCode) {
        g3SetFlag(G3_FLAG_HIGHLIGHT);
        viewSizes_.set(G3_VIEW_PERSPECTIVE, {view_->drawingFrame()->width(), view_->drawingFrame()->height()});
    }
    updateMenus();
    updateStatus();
    return result;
}

void CMainFrame::registerCommands() {
    handlers_[cmd::NewScene] = [this] { cmdNew(FILE_KIND_SCENE); };
    handlers_[cmd::NewGeometry] = [this] { cmdNew(FILE_KIND_GEOMETRY); };
    handlers_[cmd::OpenScene] = [this] { cmdOpen(FILE_KIND_SCENE); };
    handlers_[cmd::OpenGeometry] = [this] { cmdOpen(FILE_KIND_GEOMETRY); };
    handlers_[cmd::Save] = [this] { cmdSave(); };
    handlers_[cmd::SaveAs] = [this] { cmdSaveAs(); };
    handlers_[cmd::SaveJpeg] = [this] { cmdSaveJpeg(); };
    handlers_[cmd::Exit] = [this] { close(); };
    for (int id : {cmd::Perspective, cmd::Plan, cmd::South, cmd::East, cmd::North, cmd::West})
        handlers_[id] = [this, id] { cmdView(id); };
    for (int id : {cmd::TextureMode, cmd::ShadingMode, cmd::WireframeMode, cmd::GroundOnly, cmd::GroundTexture,
                   cmd::GroundOptionsOff})
        handlers_[id] = [this, id] { cmdDisplay(id); };
    handlers_[cmd::WholeView] = [this] { cmdWholeView(); };
    handlers_[cmd::InitialView] = [this] { cmdInitialView(); };
    handlers_[cmd::Help] = [this] { cmdHelp(); };
    handlers_[cmd::Scanner] = [this] { cmdScanner(); };
    handlers_[cmd::Settings] = [this] { settings_->showFile(); };
    for (int id : {cmd::NextCandidate, cmd::ParentGroup, cmd::ChildGroup})
        handlers_[id] = [this, id] { cmdSelectStep(id); };
    for (int id : {cmd::SelectionInfo, cmd::SolidInfo, cmd::FaceInfo})
        handlers_[id] = [this, id] { cmdSelectionInfo(id); };
    handlers_[cmd::ClearSelection] = [this] { cmdClearSelection(); };
    for (int id : {cmd::AimAtObject, cmd::ViewFromObject, cmd::LookBackFromObject})
        handlers_[id] = [this, id] { cmdObjectCamera(id); };
    for (int id : {cmd::SelectGroupMode, cmd::SelectFaceMode, cmd::SelectSameColourMode})
        handlers_[id] = [this, id] { cmdSelectMode(id); };
    handlers_[cmd::MoveRotateScale] = [this] { cmdMoveRotateScale(); };
    handlers_[cmd::MaterialWindow] = [this] { cmdMaterialWindow(); };
    handlers_[cmd::ReadGeometry] = [this] { cmdReadInto(); };
    handlers_[cmd::TimeWindow] = [this] { cmdTimeWindow(); };
    handlers_[cmd::Grid] = [this] { cmdGrid(); };
    handlers_[cmd::SceneChoice] = [this] { cmdSceneChoice(); };
    handlers_[cmd::NewSceneInFile] = [this] { cmdNewSceneInFile(); };
    handlers_[cmd::DeleteScene] = [this] { cmdDeleteScene(); };
    handlers_[cmd::Delete] = [this] { cmdDelete(); };
    for (int id : {cmd::BackgroundSet, cmd::BackgroundDelete})
        handlers_[id] = [this, id] { cmdBackground(id); };
    for (int id : {cmd::ForegroundSgi, cmd::ForegroundBmp, cmd::ForegroundJpeg, cmd::ForegroundTiff,
                   cmd::ForegroundFromBackground, cmd::ForegroundAlphaEdit, cmd::ForegroundSaveSgi,
                   cmd::ForegroundSaveBmp, cmd::ForegroundSaveTiff, cmd::ForegroundDelete})
        handlers_[id] = [this, id] { cmdForeground(id); };
    handlers_[cmd::About] = [this] { cmdAbout(); };
}

void CMainFrame::buildMenus() {
    std::stack<QMenu*> open;
    for (const MenuNode& node : mainMenuLayout()) {
        const QString label = QString::fromStdString(node.label);
        switch (node.kind) {
        case MenuNodeKind::Submenu:
            open.push(open.empty() ? menuBar()->addMenu(label) : open.top()->addMenu(label));
            break;
        case MenuNodeKind::End: open.pop(); break;
        case MenuNodeKind::Separator: open.top()->addSeparator(); break;
        case MenuNodeKind::Item: {
            QAction* a = open.empty() ? menuBar()->addAction(label) : open.top()->addAction(label);
            a->setData(node.id);
            a->setObjectName(QString("cmd%1").arg(node.id));
            const int id = node.id;
            connect(a, &QAction::triggered, this, [this, id] { runCommand(id); });
            actions_[id] = a;
            break;
        }
        }
    }
    updateMenus();
}

void CMainFrame::updateMenus() {
    for (auto& [id, a] : actions_)
        a->setEnabled(handlers_.count(id) != 0);
    const bool open = state_.fileKind != FILE_KIND_NONE;
    for (int id : {cmd::Save, cmd::SaveAs})
        actions_[id]->setEnabled(open);
    actions_[cmd::InitialView]->setEnabled(state_.fileKind == FILE_KIND_SCENE);
    for (int id : {cmd::SceneChoice, cmd::NewSceneInFile, cmd::DeleteScene})
        actions_[id]->setEnabled(state_.fileKind == FILE_KIND_SCENE);
    actions_[cmd::ReadGeometry]->setEnabled(state_.fileKind == FILE_KIND_GEOMETRY);
    const int mode = g3GetSelectMode();
    const std::pair<int, int> modes[] = {{cmd::SelectGroupMode, 1}, {cmd::SelectFaceMode, 2},
                                         {cmd::SelectSameColourMode, 3}};
    for (const auto& [id, m] : modes) {
        actions_[id]->setCheckable(true);
        actions_[id]->setChecked(mode == m);
    }
    // While a placement is edited nothing may replace or delete the groups the move window holds, and
    // nothing may save a change that Cancel would take back.
    if (moveDialog_ && moveDialog_->editing())
        for (int id : {cmd::NewScene, cmd::NewGeometry, cmd::OpenScene, cmd::OpenGeometry, cmd::ReadGeometry,
                       cmd::Save, cmd::SaveAs, cmd::MoveRotateScale, cmd::Delete, cmd::NewSceneInFile,
                       cmd::DeleteScene, cmd::SceneChoice})
            if (actions_.count(id)) actions_[id]->setEnabled(false);
}

bool CMainFrame::runCommand(int id) {
    auto it = handlers_.find(id);
    if (it == handlers_.end()) return false;
    // A greyed entry does nothing, however it is reached (the object menu shares the identifiers).
    if (QAction* a = action(id); a && !a->isEnabled()) return false;
    it->second();
    updateMenus();
    return true;
}

QAction* CMainFrame::action(int id) const {
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

void CMainFrame::redraw() { view_->drawingFrame()->redraw(); }

void CMainFrame::updateStatus() { view_->setStatusText(statusText(state_)); }

bool CMainFrame::settleUnsavedWork() {
    if (!state_.unsaved) return true;
    switch (saveOutcomeFor(askToSave(state_))) {
    case SaveOutcome::Proceed: return true;
    case SaveOutcome::Stay: return false;
    case SaveOutcome::SaveThenProceed:
        cmdSave();
        // A save that did not happen keeps the work where it is.
        return !state_.unsaved;
    }
    return false;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // An edit in progress ends first, so that nothing saves a placement that Cancel would take back;
    // the user may keep it and stay.
    if (moveDialog_ && moveDialog_->editing()) {
        if (uiMessageBox("移動／回転／スケールの編集中です。編集を中止して終了しますか?", "終了", MbButtons::YesNo,
                         MbIcon::Question) != MbAnswer::Yes) {
            moveDialog_->raise();
            event->ignore();
            return;
        }
        moveDialog_->cancelEdit(true);
        state_.shellMode = SHELL_MODE_IDLE;
        setEditMenusEnabled(true);
    }
    if (!settleUnsavedWork()) {
        event->ignore();
        return;
    }
    // The selection is cleared in the frame's own draw area, whose context must be current for it.
    CDrawingFrame* drawing = view_->drawingFrame();
    if (drawing->glxWindow() && !wg3AssignDrawarea(drawing->glxWindow())) uiMessageBox("mainExitCG()", "Error");
    g3ClearSelection();
    // Text windows close with the main window, so that the program ends.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible()) w->close();
    event->accept();
}
