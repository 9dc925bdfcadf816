// The main window's command handlers.
#include "app/qt/main_frame.h"

#include "app/core/commands.h"
#include "app/core/read_report.h"
#include "app/core/document_commands.h"
#include "app/qt/drawing_frame.h"
#include "app/core/recovery.h"
#include "app/qt/material_dialogs.h"
#include "app/qt/save_dialog.h"
#include "app/qt/scene_dialogs.h"
#include "app/qt/vistra_view.h"
#include "env/store/datastore.h"
#include "env/config/environment.h"
#include "env/config/message_catalogue.h"
#include "geometry/model.h"
#include "scenefile/reader.h"
#include "image/image.h"
#include "image/image_io.h"
#include "platform/paths.h"
#include "render/view.h"
#include "scene/scene.h"
#include "scenefile/writer.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include <cstdio>
#include <cstring>

namespace {

QString dialogFilter(int fileKind) { return QString::fromStdString(fileFilterFor(fileKind)); }

// The directory a file dialog starts in: the master collection's directory of that kind.
QString startDirectory(int fileKind) {
    const auto dir = e3GetEnvText(fileKind == FILE_KIND_SCENE ? EnvKey::FILE_PATH_MASTER_SCENE
                                                              : EnvKey::FILE_PATH_MASTER_GEOMETRY);
    return dir ? QString::fromStdString(*dir) : QString();
}

} // namespace

void CMainFrame::documentReplaced() {
    // Windows that refer to the old document's scenes close without putting anything back.
    timeDialog_->abandon();
    sceneChoice_->hide();
    if (materialWindow_->isVisible()) materialWindow_->takeUpSelection(true);
}

bool CMainFrame::openFile(const std::string& path) {
    // A picture or a program chosen by mistake is refused before the open document is given up.
    if (refuseForeignFile(path)) return false;
    i3BeginDocumentLog(path);
    const bool ok = openDocument(state_, path);
    const I3DocumentErrors errors = i3EndDocumentLog();
    documentReplaced();
    updateMenus();
    updateStatus();
    redraw();
    // Text of which nothing could be read is not ours either: said so, with what the reader found.
    const bool nothingRead = d3GetRootGroups().empty() && s3GetSceneCount() == 0;
    if (errors.count > 0 && nothingRead) {
        // No document then: a save must never write the empty model over that file.
        clearDocument(state_);
        updateMenus();
        updateStatus();
        redraw();
        reportReadErrors(path, errors, notOurFileMessage(path) + "\n\n");
        return false;
    }
    if (!ok) {
        z3Message(1002, path);
        return false;
    }
    reportReadErrors(path, errors);
    return true;
}

bool CMainFrame::saveFile(const std::string& path) {
    // A scene saved under another name takes copies of its models along when they are edited, or
    // when it would not find them from where it goes.
    if (state_.fileKind == FILE_KIND_SCENE && (state_.filePath.empty() || !samePathOnDisk(path, state_.filePath)) &&
        (state_.geometryChanged || !sceneModelsFoundFrom(path)))
        return saveSceneCopy(path);
    if (state_.fileKind == FILE_KIND_SCENE && state_.geometryChanged && !settleModelFiles()) return false;
    const bool ok = saveDocument(state_, path);
    // The geometry writer reports its own failures; a scene file that was not written is said here.
    if (!ok && state_.fileKind == FILE_KIND_SCENE) z3Message(1001);
    // A scene saved without its edited model still holds work that only memory has: quitting asks.
    if (ok && state_.geometryChanged) state_.unsaved = true;
    updateStatus();
    return ok;
}

bool CMainFrame::saveSceneCopy(const std::string& path) {
    const std::vector<ModelFile> files = sceneModelFiles();
    if (files.empty() || !modelFilesCoverAllRoots(files)) {
        // Nothing to copy, or no copy would keep every group: as a plain save does.
        if (!files.empty() && state_.geometryChanged && !settleModelFiles()) return false;
        const bool ok = saveDocument(state_, path);
        if (!ok) z3Message(1001);
        if (ok && state_.geometryChanged) state_.unsaved = true;
        updateStatus();
        return ok;
    }
    // Each model's copy: derived from the new scene's name, never a file the document was read from,
    // and an existing file only when the user says so.
    std::vector<std::string> targets;
    std::vector<bool> replaced; // the user chose to write over an existing file
    auto taken = [&](const std::string& candidate) {
        for (const ModelFile& f : files)
            if (samePathOnDisk(candidate, f.path)) return true;
        for (const std::string& t : targets)
            if (samePathOnDisk(candidate, t)) return true;
        return false;
    };
    for (const ModelFile& f : files) {
        std::string target = modelCopyPath(path, f.path, files.size() > 1);
        if (taken(target)) {
            target = freeFileName(target, taken);
        } else if (platform::findFileIgnoreCase(target)) {
            const std::string other = freeFileName(target, taken);
            const MbAnswer answer = uiMessageBox(
                target + " は既にあります。上書きしますか?\n「いいえ」では形状を " + other + " に保存します。",
                "名前を付けて保存", MbButtons::YesNoCancel, MbIcon::Question);
            if (answer == MbAnswer::No) target = other;
            else if (answer != MbAnswer::Yes) return false;
        }
        if (target.empty()) {
            z3Message(1001);
            return false;
        }
        replaced.push_back(platform::findFileIgnoreCase(target).has_value());
        targets.push_back(target);
    }
    // The copies first: a scene file never names a model that was not written. Should one fail, the
    // new files written before it go again (a file written over stays: its old content is gone).
    for (std::size_t i = 0; i < files.size(); ++i)
        if (i3SaveFile(targets[i], files[i].roots, 0, files[i].roots.front()) != 1) {
            for (std::size_t j = 0; j < i; ++j)
                if (!replaced[j]) std::remove(targets[j].c_str());
            return false;
        }
    // The scene names the copies; should it not be written, it names its old files again.
    std::vector<std::pair<S3Model*, std::string>> before;
    for (int i = 0; i < s3GetSceneCount(); ++i)
        if (S3Model* m = s3GetSceneModel(s3GetScene(i))) before.emplace_back(m, m->file);
    for (std::size_t i = 0; i < files.size(); ++i)
        rebindModelFile(files[i], targets[i]);
    // The copies are named as the new scene will be read back, from its own directory.
    const std::optional<std::string> userDirectory = dbGetUserGeometryDirectory();
    useSceneDirectory(path);
    if (!saveDocument(state_, path)) {
        dbSetUserGeometryDirectory(userDirectory);
        for (const ModelFile& f : files)
            rebindModelFile(f, f.path);
        for (auto& [model, file] : before)
            model->file = file;
        z3Message(1001);
        updateStatus();
        return false;
    }
    state_.geometryChanged = false;
    updateStatus();
    return true;
}

bool CMainFrame::settleModelFiles() {
    const std::vector<ModelFile> files = sceneModelFiles();
    if (files.empty()) return true;
    if (!modelFilesCoverAllRoots(files)) {
        // Writing the model files could drop groups they hold beside the ones shown: the user saves
        // the edited groups with the object menu instead.
        const MbAnswer answer = uiMessageBox(
            "形状の変更はシーンファイルには保存されません。\n"
            "変更した形状を残すには、グループを選んでオブジェクトメニューの「このグループを保存」で保存してください。\n"
            "シーンファイルを保存しますか?",
            "保存", MbButtons::OkCancel, MbIcon::Exclamation);
        return answer == MbAnswer::Ok;
    }
    std::string names;
    for (const ModelFile& f : files)
        names += "\n  " + f.path;
    const MbAnswer answer = uiMessageBox(
        "シーンが使う形状が変更されています。形状ファイルにも保存しますか?" + names +
            "\n「いいえ」ではシーンファイルだけを保存し、形状の変更は保存されません。",
        "保存", MbButtons::YesNoCancel, MbIcon::Question);
    if (answer == MbAnswer::No) return true;
    if (answer != MbAnswer::Yes) return false;
    // The writer has said which file failed; the scene file is not saved either.
    std::vector<std::string> written;
    if (!saveModelFiles(files, &written)) {
        if (!written.empty()) {
            std::string list;
            for (const std::string& w : written)
                list += "\n  " + w;
            uiMessageBox("シーンファイルは保存されませんでした。次の形状ファイルは保存済みです:" + list, "保存",
                         MbButtons::Ok, MbIcon::Exclamation);
        }
        return false;
    }
    state_.geometryChanged = false;
    return true;
}

bool CMainFrame::offerRecovery() {
    return recoveryOfferAtStart(recoveryDirectory(), [this](const std::string& path) {
        if (!settleUnsavedWork() || !openFile(path)) return false;
        // The recovered work is new data: it is saved under a name the user gives, with copies of its
        // models beside it.
        state_.filePath.clear();
        state_.unsaved = true;
        state_.geometryChanged = state_.fileKind == FILE_KIND_SCENE;
        updateMenus();
        updateStatus();
        return true;
    });
}

void CMainFrame::cmdNew(int fileKind) {
    if (!settleUnsavedWork()) return;
    newDocument(state_, fileKind);
    documentReplaced();
    updateStatus();
    redraw();
}

void CMainFrame::cmdOpen(int fileKind) {
    if (!settleUnsavedWork()) return;
    const QString file =
        QFileDialog::getOpenFileName(this, QString::fromUtf8("開く"), startDirectory(fileKind), dialogFilter(fileKind));
    if (!file.isEmpty()) openFile(file.toStdString());
}

void CMainFrame::cmdSave() {
    if (state_.fileKind == FILE_KIND_NONE) return;
    if (state_.filePath.empty()) {
        cmdSaveAs();
        return;
    }
    saveFile(state_.filePath);
}

void CMainFrame::cmdSaveAs() {
    if (state_.fileKind == FILE_KIND_NONE) return;
    const QString start = state_.filePath.empty() ? startDirectory(state_.fileKind)
                                                  : QString::fromStdString(state_.filePath);
    const QString file = askSaveFileName(this, QString::fromUtf8("名前を付けて保存"), start,
                                         dialogFilter(state_.fileKind),
                                         state_.fileKind == FILE_KIND_SCENE ? "scn" : "geo");
    if (!file.isEmpty()) saveFile(file.toStdString());
}

void CMainFrame::cmdSaveJpeg() {
    int width = 0, height = 0;
    const std::vector<unsigned char> pixels = view_->drawingFrame()->readPixels(width, height);
    if (pixels.empty()) return;
    const auto dir = e3GetEnvText(EnvKey::FILE_PATH_SNAPSHOT);
    const QString file = askSaveFileName(this, QString::fromUtf8("JPEG形式で出力"),
                                         dir ? QString::fromStdString(*dir) : QString(),
                                         QString::fromUtf8("JPEG ファイル (*.jpg *.jpeg)"), "jpg");
    if (file.isEmpty()) return;
    RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    std::memcpy(image.pixels.data(), pixels.data(), pixels.size());
    if (!WriteJpegImage(file.toStdString(), image)) z3Message(1001);
}

void CMainFrame::cmdView(int id) {
    const int mode = viewModeForCommand(id);
    if (viewSwitchFor(g3GetViewMode(), mode) == ViewSwitch::Beep) {
        QApplication::beep();
        return;
    }
    const int leaving = g3GetViewMode();
    CDrawingFrame* frame = view_->drawingFrame();
    const DrawSize size{frame->width(), frame->height()};
    g3SetViewMode(mode);
    // The perspective picture keeps its scale when the window has been resized in another view.
    switchViewSize(viewSizes_, leaving, mode, size);
    redraw();
}

void CMainFrame::cmdDisplay(int id) {
    const std::optional<FlagChange> change = displayFlagsForCommand(id);
    if (!change) return;
    for (int f : change->on)
        g3SetFlag(f);
    for (int f : change->off)
        g3ClearFlag(f);
    redraw();
}

void CMainFrame::cmdWholeView() {
    g3FitWholeScene();
    redraw();
}

void CMainFrame::cmdInitialView() {
    if (state_.fileKind != FILE_KIND_SCENE) return;
    showDocument(state_);
    redraw();
}

void CMainFrame::cmdHelp() { showWindowHelp("mainfrm.txt", "ヘルプ"); }

void CMainFrame::cmdScanner() {
    // Programs started before and ended since are collected here, so that none is left a zombie.
    std::erase_if(children_, [](platform::Process& p) {
        const platform::Process::State st = p.poll();
        return st == platform::Process::State::Exited || st == platform::Process::State::Signalled;
    });
    const std::string line = e3GetEnvText(EnvKey::SCANNER).value_or("");
    const std::optional<std::vector<std::string>> argv = splitCommandLine(line);
    if (!argv || argv->empty()) {
        uiMessageBox(argv ? "スキャナー入力のコマンドが設定されていません (作業環境設定の SCANNER)。"
                          : "スキャナー入力のコマンドの引用符が閉じていません: " + line,
                     "スキャナー入力", MbButtons::Ok, MbIcon::Exclamation);
        return;
    }
    std::string error;
    platform::Process process = platform::startProcess({.argv = *argv}, &error);
    if (!process.valid()) {
        uiMessageBox("スキャナー入力のコマンドを起動できません: " + (*argv)[0] + "\n" + error, "スキャナー入力",
                     MbButtons::Ok, MbIcon::Exclamation);
        return;
    }
    children_.push_back(std::move(process));
}

void CMainFrame::cmdAbout() {
    uiMessageBox("Vistra 2.07(NV)\n3次元景観作成プログラム", "バージョン情報", MbButtons::Ok, MbIcon::Information);
}
