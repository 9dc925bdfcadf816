#include "app/core/document.h"

#include "read_report.h"
#include "env/config/message_catalogue.h"
#include "env/store/datastore.h"
#include "geometry/model.h"
#include "platform/paths.h"
#include "platform/ui.h"
#include "render/drawarea.h"
#include "render/selection.h"
#include "scene/scene.h"
#include "scenefile/document.h"
#include "scenefile/reader.h"
#include "scenefile/writer.h"

#include <cstdio>

S3Scene* Document::currentScene() const {
    return state_.fileKind == FILE_KIND_SCENE ? s3GetScene(state_.currentScene) : nullptr;
}

void Document::notifyReplaced() {
    // Another model: no step of the old one may be replayed on it.
    history_.clear();
    if (changeDepth_ > 0) replacedInChange_ = true;
    for (const auto& listener : replaced_)
        listener();
}

void Document::notifyChanged() {
    for (const auto& listener : changed_)
        listener();
}

bool Document::open(const std::string& path) {
    // A picture or a program chosen by mistake is refused before the open document is given up.
    if (refuseForeignFile(path)) return false;
    i3BeginDocumentLog(path);
    const bool ok = openDocument(state_, path);
    const I3DocumentErrors errors = i3EndDocumentLog();
    notifyReplaced();
    // Text of which nothing could be read is not ours either: said so, with what the reader found.
    const bool nothingRead = d3GetRootGroups().empty() && s3GetSceneCount() == 0;
    if (errors.count > 0 && nothingRead) {
        // No document then: a save must never write the empty model over that file.
        clearDocument(state_);
        notifyReplaced();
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

bool Document::read(const std::string& path) {
    clearDocument(state_);
    if (documentKindOf(path) == DOCUMENT_SCENE) {
        std::vector<S3Scene*> scenes;
        if (!readSceneDocument(path, &scenes)) return false;
        state_.fileKind = FILE_KIND_SCENE;
        state_.currentScene = scenes.empty() ? -1 : s3GetSceneIndex(scenes.front());
    } else {
        if (!readGeometryDocument(path)) return false;
        state_.fileKind = FILE_KIND_GEOMETRY;
    }
    state_.filePath = path;
    notifyReplaced();
    return true;
}

bool Document::openStart(const std::string& name, bool scene) {
    const std::string resolved =
        (scene ? dbResolveScenePath(name) : dbResolveGeometryPath(name)).value_or(name);
    if (refuseForeignFile(resolved)) return false;
    // A document named at start is read as one opened later: its errors are shown once it is read.
    i3BeginDocumentLog(name);
    const bool ok = scene ? ::openStartScene(state_, name) : ::openStartGeometry(state_, name);
    reportStartRead(name, ok, i3EndDocumentLog());
    notifyReplaced();
    return ok;
}

bool Document::openStartScene(const std::string& name) { return openStart(name, true); }
bool Document::openStartGeometry(const std::string& name) { return openStart(name, false); }

bool Document::createNew(int fileKind) {
    const bool ok = newDocument(state_, fileKind);
    notifyReplaced();
    return ok;
}

void Document::clear() {
    clearDocument(state_);
    notifyReplaced();
}

bool Document::readInto(const std::string& path) {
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
    reportReadErrors(path, errors);
    return true;
}

bool Document::chooseScene(int index) {
    if (state_.fileKind != FILE_KIND_SCENE || !s3GetScene(index)) return false;
    g3ClearSelection();
    state_.currentScene = index;
    showDocument(state_);
    return true;
}

void Document::markChanged(bool geometry) {
    state_.unsaved = true;
    if (geometry) state_.geometryChanged = true;
    notifyChanged();
}

bool Document::saveTo(const std::string& path) {
    // A scene saved under another name takes copies of its models along when they are edited, or
    // when it would not find them from where it goes.
    if (state_.fileKind == FILE_KIND_SCENE && (state_.filePath.empty() || !samePathOnDisk(path, state_.filePath)) &&
        (state_.geometryChanged || !sceneModelsFoundFrom(path)))
        return saveSceneCopy(path);
    if (state_.fileKind == FILE_KIND_SCENE && state_.geometryChanged && !settleModelFiles()) return false;
    return write(path);
}

bool Document::write(const std::string& path) {
    const bool ok = saveDocument(state_, path);
    // The geometry writer reports its own failures; a scene file that was not written is said here.
    if (!ok && state_.fileKind == FILE_KIND_SCENE) z3Message(1001);
    // A scene saved without its edited model still holds work that only memory has: quitting asks.
    if (ok && state_.geometryChanged) state_.unsaved = true;
    // What is on disk now: undo back to here shows the document unchanged.
    if (ok && !state_.unsaved) history_.markSaved();
    notifyChanged();
    return ok;
}

bool Document::saveSceneCopy(const std::string& path) {
    const std::vector<ModelFile> files = sceneModelFiles();
    if (files.empty() || !modelFilesCoverAllRoots(files)) {
        // Nothing to copy, or no copy would keep every group: as a plain save does.
        if (!files.empty() && state_.geometryChanged && !settleModelFiles()) return false;
        return write(path);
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
        notifyChanged();
        return false;
    }
    state_.geometryChanged = false;
    if (!state_.unsaved) history_.markSaved();
    notifyChanged();
    return true;
}

bool Document::settleModelFiles() {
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

bool Document::settleUnsavedWork(const std::function<void()>& save) {
    if (!state_.unsaved) return true;
    switch (saveOutcomeFor(askToSave(state_))) {
    case SaveOutcome::Proceed: return true;
    case SaveOutcome::Stay: return false;
    case SaveOutcome::SaveThenProceed:
        if (save) save();
        // A save that did not happen keeps the work where it is.
        return !state_.unsaved;
    }
    return false;
}
