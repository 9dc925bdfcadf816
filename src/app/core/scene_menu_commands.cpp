// The edit menu's scene, background and foreground commands.
#include "app/core/app_core.h"
#include "modules.h"
#include "scene_commands.h"
#include "scene_images.h"

#include "env/config/environment.h"
#include "env/config/message_catalogue.h"
#include "platform/lifecycle.h"
#include "platform/ui.h"
#include "render/selection.h"
#include "scene/scene.h"

namespace {

// The master image folder from the environment, or an empty string when the key has no value; the
// open dialogs start there.
std::string imageDirectory() { return e3GetEnvText(EnvKey::FILE_PATH_MASTER_IMAGE).value_or(""); }

// Each single-format foreground load gets its own pattern; any other id, the background's
// included, gets the combined list of every format.
std::string imageFilter(int id) {
    switch (id) {
    case cmd::ForegroundSgi: return "SGI 画像 (*.sgi *.rgb *.rgba *.bw)";
    case cmd::ForegroundBmp: return "BMP 画像 (*.bmp)";
    case cmd::ForegroundJpeg: return "JPEG 画像 (*.jpg *.jpeg)";
    default: return "画像 (*.sgi *.rgb *.rgba *.bw *.jpg *.jpeg *.bmp *.tif *.tiff)";
    }
}

const char* const kSgiFilter = "SGI 画像 (*.sgi *.rgb *.rgba)";

// Returns the chosen file, or an empty string when the dialog is cancelled; every caller stops on
// empty.
std::string askImage(const AppCore& core, const std::string& title, int id) {
    FileRequest request;
    request.title = title;
    request.start = imageDirectory();
    request.filter = imageFilter(id);
    return core.askFileName(request);
}

// A save dialog limited to SGI files with "sgi" as its suffix; start is the suggested folder or
// name.
std::string askSgiSave(const AppCore& core, const std::string& start) {
    FileRequest request;
    request.kind = FileRequest::Kind::Save;
    request.title = "前景の保存";
    request.start = start;
    request.filter = kSgiFilter;
    request.suffix = "sgi";
    return core.askFileName(request);
}

// Does nothing outside a scene document or when appending fails with a negative index. The
// document is marked changed before the new scene is chosen, shown and redrawn.
void newScene(AppCore& core) {
    Document& doc = core.document();
    if (!doc.isScene()) return;
    const int index = appendNewScene();
    if (index < 0) return;
    doc.markChanged();
    // A new scene starts at the drawing size the environment gives, as the window did at start.
    if (core.shell().restoreDrawingSize) core.shell().restoreDrawingSize();
    doc.chooseScene(index);
    core.sceneShown(true);
    core.redraw();
}

void deleteScene(AppCore& core) {
    Document& doc = core.document();
    if (!doc.isScene()) return;
    // The only scene cannot go (the delete beeps); any other is deleted only on an explicit Yes.
    if (const S3Scene* scene = doc.currentScene(); scene && s3GetSceneCount() > 1 &&
        uiMessageBox("シーン「" + scene->name + "」を削除しますか?", "シーンの削除", MbButtons::YesNo,
                     MbIcon::Question) != MbAnswer::Yes)
        return;
    // deleteCurrentScene gives the index that becomes current. When it asks for a beep, the
    // command stops before touching the selection, the index or the changed mark.
    const SceneDeleteResult result = deleteCurrentScene(doc.state().currentScene);
    if (result.beep) {
        core.beep();
        return;
    }
    // The selection is cleared, the current index updated, and the whole document state shown
    // again before the redraw.
    g3ClearSelection();
    doc.state().currentScene = result.current;
    doc.markChanged();
    showDocument(doc.state());
    core.sceneShown(true);
    core.redraw();
}

// Any id other than BackgroundSet deletes the background. A null scene is passed on as it is; the
// changed mark is then skipped, but the redraw still happens unless the dialog was cancelled.
void background(AppCore& core, int id) {
    S3Scene* scene = core.document().currentScene();
    bool changed = false;
    if (id == cmd::BackgroundSet) {
        const std::string file = askImage(core, "背景の設定", id);
        if (file.empty()) return;
        changed = setBackgroundFromFile(scene, file);
    } else {
        changed = deleteBackground(scene);
    }
    if (changed && scene) core.document().markChanged();
    core.redraw();
}

// The three loads share one dialog path. TIFF load, BMP and TIFF saves and alpha editing only show
// a catalogue message and change nothing. Unknown ids return without a redraw.
void foreground(AppCore& core, int id) {
    S3Scene* scene = core.document().currentScene();
    bool changed = false;
    switch (id) {
    case cmd::ForegroundSgi:
    case cmd::ForegroundBmp:
    case cmd::ForegroundJpeg: {
        const std::string file = askImage(core, "前景の読み込み", id);
        if (file.empty()) return;
        changed = loadForegroundFromFile(scene, file);
        break;
    }
    case cmd::ForegroundTiff:
    case cmd::ForegroundSaveBmp:
    case cmd::ForegroundSaveTiff: z3Message(5365); return;
    case cmd::ForegroundAlphaEdit: z3Message(5318); return;
    case cmd::ForegroundFromBackground: {
        // made.file is the name the save dialog suggests. The redraw comes first so the new
        // foreground is visible while the user chooses.
        const ForegroundMade made = makeForegroundFromBackground(scene);
        if (!made.made) return;
        core.redraw();
        // The new foreground exists only in memory until it is saved; a scene file must not name a
        // picture that was never written, so an unsaved foreground is taken back.
        const std::string file = askSgiSave(core, made.file);
        if (!file.empty() && saveForegroundAsSgi(scene, file)) {
            if (scene) core.document().markChanged();
            return;
        }
        // Reached on a cancelled dialog as well as on a failed save.
        deleteForeground(scene);
        uiMessageBox("前景を保存しなかったため、作成した前景を取り消しました。", "背景から作成", MbButtons::Ok,
                     MbIcon::Information);
        core.redraw();
        return;
    }
    case cmd::ForegroundSaveSgi: {
        // A plain save starts in the master image folder instead of a suggested name.
        const std::string file = askSgiSave(core, imageDirectory());
        if (file.empty()) return;
        changed = saveForegroundAsSgi(scene, file);
        break;
    }
    case cmd::ForegroundDelete: changed = deleteForeground(scene); break;
    default: return;
    }
    // The common end of load, save and delete: the changed mark needs both a change and a scene.
    if (changed && scene) core.document().markChanged();
    core.redraw();
}

} // namespace

// Registers the reset hook for the scene images and then the commands. New and delete scene are
// enabled only in a scene document while no edit is running; the background and foreground
// commands are given no enabling condition.
void installSceneMenuCommands(AppCore& core) {
    // The pictures shown without a scene are held here until they are replaced, deleted or reset.
    lifecycle::registerModule({"app.scene images", {}, {}, resetSceneImages});
    CommandRegistry& c = core.commands();
    // The lambdas hold core by reference, so core has to outlive the registered commands.
    auto sceneAndIdle = [&core] { return !core.editing() && core.document().isScene(); };
    c.add(cmd::NewSceneInFile, [&core] { newScene(core); }, sceneAndIdle);
    c.add(cmd::DeleteScene, [&core] { deleteScene(core); }, sceneAndIdle);
    for (int id : {cmd::BackgroundSet, cmd::BackgroundDelete})
        c.add(id, [&core, id] { background(core, id); });
    for (int id : {cmd::ForegroundSgi, cmd::ForegroundBmp, cmd::ForegroundJpeg, cmd::ForegroundTiff,
                   cmd::ForegroundFromBackground, cmd::ForegroundAlphaEdit, cmd::ForegroundSaveSgi,
                   cmd::ForegroundSaveBmp, cmd::ForegroundSaveTiff, cmd::ForegroundDelete})
        c.add(id, [&core, id] { foreground(core, id); });
}
