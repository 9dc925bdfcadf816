// The main window's scene commands: read-into, the time and grid windows, the scene choice, new and
// delete scene, background and foreground pictures, delete; and the keyboard filter.
#include "app/qt/main_frame.h"

#include "app/core/commands.h"
#include "app/core/delete_command.h"
#include "app/core/read_report.h"
#include "app/core/scene_commands.h"
#include "app/core/scene_images.h"
#include "app/core/document_commands.h"
#include "app/qt/drawing_frame.h"
#include "app/qt/material_dialogs.h"
#include "app/qt/save_dialog.h"
#include "app/qt/scene_dialogs.h"
#include "app/qt/vistra_view.h"
#include "env/config/environment.h"
#include "env/config/message_catalogue.h"
#include "geometry/model.h"
#include "render/drawarea.h"
#include "render/selection.h"
#include "render/view.h"
#include "scene/scene.h"
#include "scenefile/document.h"
#include "scenefile/reader.h"
#include "platform/paths.h"

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QWindow>

namespace {

QString imageDirectory() {
    const auto dir = e3GetEnvText(EnvKey::FILE_PATH_MASTER_IMAGE);
    return dir ? QString::fromStdString(*dir) : QString();
}

QString imageFilter(int id) {
    switch (id) {
    case cmd::ForegroundSgi: return QString::fromUtf8("SGI 画像 (*.sgi *.rgb *.rgba *.bw)");
    case cmd::ForegroundBmp: return QString::fromUtf8("BMP 画像 (*.bmp)");
    case cmd::ForegroundJpeg: return QString::fromUtf8("JPEG 画像 (*.jpg *.jpeg)");
    default: return QString::fromUtf8("画像 (*.sgi *.rgb *.rgba *.bw *.jpg *.jpeg *.bmp *.tif *.tiff)");
    }
}

QString sgiFilter() { return QString::fromUtf8("SGI 画像 (*.sgi *.rgb *.rgba)"); }

} // namespace

S3Scene* CMainFrame::currentScene() const {
    return state_.fileKind == FILE_KIND_SCENE ? s3GetScene(state_.currentScene) : nullptr;
}

void CMainFrame::chooseScene(int index) {
    if (state_.fileKind != FILE_KIND_SCENE || !s3GetScene(index)) return;
    timeDialog_->abandon();
    g3ClearSelection();
    state_.currentScene = index;
    showDocument(state_);
    updateStatus();
    redraw();
}

bool CMainFrame::readInto(const std::string& path) {
    if (state_.fileKind != FILE_KIND_GEOMETRY) return false;
    if (platform::isReadableFile(path) && !fileLooksLikeStatementText(path)) {
        uiMessageBox(notOurFileMessage(path), "読み込み", MbButtons::Ok, MbIcon::Exclamation);
        return false;
    }
    i3BeginDocumentLog(path);
    const bool read = readGeometryDocument(path);
    const I3DocumentErrors errors = i3EndDocumentLog();
    if (!read) {
        z3Message(1002, path);
        return false;
    }
    g3ClearSelection();
    g3SetGroups(d3GetRootGroups());
    markChanged(true);
    redraw();
    reportReadErrors(path, errors);
    return true;
}

void CMainFrame::cmdReadInto() {
    const auto dir = e3GetEnvText(EnvKey::FILE_PATH_MASTER_GEOMETRY);
    const QString file = QFileDialog::getOpenFileName(this, QString::fromUtf8("読み込み"),
                                                      dir ? QString::fromStdString(*dir) : QString(),
                                                      QString::fromStdString(fileFilterFor(FILE_KIND_GEOMETRY)));
    if (!file.isEmpty()) readInto(file.toStdString());
}

void CMainFrame::cmdTimeWindow() { timeDialog_->open(); }

void CMainFrame::cmdGrid() { gridDialog_->open(); }

void CMainFrame::cmdSceneChoice() { sceneChoice_->open(state_.currentScene); }

void CMainFrame::cmdNewSceneInFile() {
    if (state_.fileKind != FILE_KIND_SCENE) return;
    const int index = appendNewScene();
    if (index < 0) return;
    markChanged();
    if (sceneChoice_->isVisible()) sceneChoice_->open(index);
    // A new scene starts at the drawing size the environment gives, as the window did at start.
    const WindowPlacement place = mainWindowPlacement();
    if (!isMaximized() && !isFullScreen()) {
        resize(place.width, place.height);
        fitIntoScreen();
    }
    chooseScene(index);
}

void CMainFrame::cmdDeleteScene() {
    if (state_.fileKind != FILE_KIND_SCENE) return;
    // The only scene cannot go (the delete beeps); any other is deleted only on an explicit Yes.
    if (const S3Scene* scene = currentScene(); scene && s3GetSceneCount() > 1 &&
        uiMessageBox("シーン「" + scene->name + "」を削除しますか?", "シーンの削除", MbButtons::YesNo,
                     MbIcon::Question) != MbAnswer::Yes)
        return;
    const SceneDeleteResult result = deleteCurrentScene(state_.currentScene);
    if (result.beep) {
        QApplication::beep();
        return;
    }
    g3ClearSelection();
    state_.currentScene = result.current;
    timeDialog_->abandon();
    if (sceneChoice_->isVisible()) sceneChoice_->open(state_.currentScene);
    markChanged();
    showDocument(state_);
    updateStatus();
    redraw();
}

void CMainFrame::cmdBackground(int id) {
    bool changed = false;
    if (id == cmd::BackgroundSet) {
        const QString file =
            QFileDialog::getOpenFileName(this, QString::fromUtf8("背景の設定"), imageDirectory(), imageFilter(id));
        if (file.isEmpty()) return;
        changed = setBackgroundFromFile(currentScene(), file.toStdString());
    } else {
        changed = deleteBackground(currentScene());
    }
    if (changed && currentScene()) markChanged();
    redraw();
}

void CMainFrame::cmdForeground(int id) {
    S3Scene* scene = currentScene();
    bool changed = false;
    switch (id) {
    case cmd::ForegroundSgi:
    case cmd::ForegroundBmp:
    case cmd::ForegroundJpeg: {
        const QString file =
            QFileDialog::getOpenFileName(this, QString::fromUtf8("前景の読み込み"), imageDirectory(), imageFilter(id));
        if (file.isEmpty()) return;
        changed = loadForegroundFromFile(scene, file.toStdString());
        break;
    }
    case cmd::ForegroundTiff:
    case cmd::ForegroundSaveBmp:
    case cmd::ForegroundSaveTiff: z3Message(5365); return;
    case cmd::ForegroundAlphaEdit: z3Message(5318); return;
    case cmd::ForegroundFromBackground: {
        const ForegroundMade made = makeForegroundFromBackground(scene);
        if (!made.made) return;
        redraw();
        // The new foreground exists only in memory until it is saved; a scene file must not name a
        // picture that was never written, so an unsaved foreground is taken back.
        const QString file = askSaveFileName(this, QString::fromUtf8("前景の保存"), QString::fromStdString(made.file),
                                             sgiFilter(), "sgi");
        if (!file.isEmpty() && saveForegroundAsSgi(scene, file.toStdString())) {
            if (scene) markChanged();
            return;
        }
        deleteForeground(scene);
        uiMessageBox("前景を保存しなかったため、作成した前景を取り消しました。", "背景から作成", MbButtons::Ok,
                     MbIcon::Information);
        redraw();
        return;
    }
    case cmd::ForegroundSaveSgi: {
        const QString file =
            askSaveFileName(this, QString::fromUtf8("前景の保存"), imageDirectory(), sgiFilter(), "sgi");
        if (file.isEmpty()) return;
        changed = saveForegroundAsSgi(scene, file.toStdString());
        break;
    }
    case cmd::ForegroundDelete: changed = deleteForeground(scene); break;
    default: return;
    }
    if (changed && scene) markChanged();
    redraw();
}

void CMainFrame::cmdDelete() {
    DeleteRequest request;
    G3SelectionEntry entry;
    request.hasSelection = currentSelection(entry);
    request.selectMode = request.hasSelection ? entry.mode : g3GetSelectMode();
    if (request.hasSelection) {
        request.path = entry.path;
        request.level = entry.level;
    }
    request.layoutWindowActive = state_.activeTool == ACTIVE_TOOL_LAYOUT;
    const DeleteResult result = deleteSelection(request);
    if (result.clearSelection) g3ClearSelection();
    if (result.modelChanged) {
        markChanged(true);
        // The draw area's roots may have gone with the deletion.
        if (state_.fileKind == FILE_KIND_GEOMETRY) g3SetGroups(d3GetRootGroups());
        else g3ComputeSceneBox();
    }
    state_.shellMode = SHELL_MODE_IDLE;
    redraw();
    if (materialWindow_->isVisible()) materialWindow_->takeUpSelection(true);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // Claimed while Ctrl is held, so that no shortcut fires; the key press that follows is dropped.
        // Only in the main window: text fields of the tool windows keep Ctrl+A, Ctrl+C and Ctrl+V.
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != this) break;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (keyFilter_.ctrlHeld() || key->key() == Qt::Key_Control) {
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A key event from the window system reaches the window first and then its widgets; it is
        // judged once, at the window.
        if (!watched->isWindowType()) break;
        const KeyEventKind kind = event->type() == QEvent::KeyPress ? KeyEventKind::Down : KeyEventKind::Up;
        // Ctrl's release clears the held state wherever it happens; key-downs are judged only in the
        // main window (the drawing frame and the menus).
        if (kind == KeyEventKind::Down && watched != static_cast<QObject*>(windowHandle())) break;
        if (keyFilter_.swallow(kind, key->key() == Qt::Key_Control)) return true;
        break;
    }
    case QEvent::ApplicationDeactivate: keyFilter_.reset(); break;
    default: break;
    }
    return QMainWindow::eventFilter(watched, event);
}
