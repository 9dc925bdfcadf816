/*
 * Saves unsaved work when an allocation fails, and offers it at the next start. recoveryInstall
 * reserves memory and sets outOfMemory as the new-handler. On a failed allocation, that handler
 * frees the reserve through recoveryEmergencySave, writes the document with recoverySave, tells
 * the user and exits. recoverySave clears any older set, writes the scene (with model copies) or
 * the geometry, and writes the index last. At the next start, recoveryOfferAtStart reads the index
 * through recoveryFind, asks the user, and removes the set. The file-local globals hold what the
 * handler needs, so recoveryInstall must run before any failure and recoveryUninstall after the
 * state is gone.
 */
#include "app/core/recovery.h"

#include "app/core/document_commands.h"
#include "env/store/datastore.h"
#include "env/config/environment.h"
#include "geometry/model.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/ui.h"
#include "scene/scene.h"
#include "scenefile/writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace {

MainState* g_state = nullptr;
std::string g_dir;
// The emergency reserve. recoveryEmergencySave frees it first, so that the save has memory to
// allocate.
char* g_reserve = nullptr;
bool g_inHandler = false;
std::new_handler g_previous = nullptr; // the handler in force before ours, put back on uninstall

constexpr const char* kHeader = "VISTRA RECOVERY";
constexpr const char* kSceneName = "vistra-recover.scn";
constexpr const char* kGeometryName = "vistra-recover.geo";
// Bounded so that removing the model copies never searches for ever.
constexpr int kMaxModelCopies = 1000;

// Copies are numbered from 1 without gaps; recoveryRemove relies on this to stop at the first
// missing one.
std::string modelCopyName(int n) {
    return "vistra-recover-" + std::to_string(n) + ".geo";
}

bool writeScene(const MainState& state, const std::string& dir, const std::string& path) {
    std::vector<S3Scene*> scenes;
    for (int i = 0; i < s3GetSceneCount(); ++i)
        scenes.push_back(s3GetScene(i));
    const std::vector<ModelFile> files = sceneModelFiles();
    // Copies are written only when all of these hold: the models were edited, every root belongs
    // to a listed model file, and the count fits the bound recoveryRemove searches. Otherwise the
    // scene alone is written and names the models' own files.
    const bool copies = state.geometryChanged && !files.empty() && modelFilesCoverAllRoots(files) &&
                        files.size() <= static_cast<std::size_t>(kMaxModelCopies);
    if (!copies) return i3WriteScenes(path, scenes) == 1;
    // The edited models go beside the scene, which names them for as long as it is written.
    std::vector<std::pair<S3Model*, std::string>> before;
    // Each scene model's file name is kept, so that it can be put back after the write.
    for (S3Scene* s : scenes)
        if (S3Model* m = s3GetSceneModel(s)) before.emplace_back(m, m->file);
    bool ok = true;
    // The loop stops at the first failed copy; the original bindings are still restored below.
    for (std::size_t i = 0; ok && i < files.size(); ++i) {
        const std::string copy = platform::joinPath(dir, modelCopyName(static_cast<int>(i) + 1));
        ok = i3SaveFile(copy, files[i].roots, 0, files[i].roots.front()) == 1;
        if (ok) rebindModelFile(files[i], copy);
    }
    // Named as the recovery scene will be read back, from its own directory.
    const std::optional<std::string> userDirectory = dbGetUserGeometryDirectory();
    useSceneDirectory(path);
    if (ok) ok = i3WriteScenes(path, scenes) == 1;
    // Restored whether or not the writes succeeded, like the model bindings below, so the open
    // document names its own files again.
    dbSetUserGeometryDirectory(userDirectory);
    for (const ModelFile& f : files)
        rebindModelFile(f, f.path);
    for (auto& [model, file] : before)
        model->file = file;
    return ok;
}

void outOfMemory() {
    // A second failure while saving ends at once.
    if (g_inHandler) std::_Exit(13);
    g_inHandler = true;
    const std::string saved = recoveryEmergencySave();
    if (!saved.empty())
        uiMessageBox("メモリが不足したため終了します。\n保存されていなかった作業を " + saved +
                         " に保存しました。次回の起動時に開くことができます。",
                     "メモリ不足", MbButtons::Ok, MbIcon::Stop);
    // std::_Exit ends the program without running destructors or exit handlers; 13 is the status
    // for this case.
    std::_Exit(13);
}

} // namespace

std::string recoveryDirectory() {
    return e3GetEnvText(EnvKey::TEMP_PATH).value_or("");
}

void recoveryInstall(MainState* state, const std::string& dir, std::size_t reserveBytes) {
    // Uninstalling first keeps a repeated install from recording outOfMemory itself as the
    // previous handler and from losing the old reserve.
    recoveryUninstall();
    g_state = state;
    g_dir = dir;
    g_reserve = new char[reserveBytes];
    // Touched, so that the pages really exist and freeing them gives memory back.
    std::memset(g_reserve, 0, reserveBytes);
    g_inHandler = false;
    g_previous = std::set_new_handler(outOfMemory);
}

void recoveryUninstall() {
    // Only this file's own handler is replaced; a handler installed later by other code stays in
    // force.
    if (std::get_new_handler() == outOfMemory) std::set_new_handler(g_previous);
    g_previous = nullptr;
    delete[] g_reserve;
    g_reserve = nullptr;
    g_state = nullptr;
}

std::string recoveryEmergencySave() {
    // The reserve goes first, so that the writing below can allocate.
    delete[] g_reserve;
    g_reserve = nullptr;
    // There is nothing to save without a state, without unsaved work, or without a document kind.
    if (!g_state || !g_state->unsaved || g_state->fileKind == FILE_KIND_NONE) {
        std::fputs("vistra: メモリが不足したため終了します。\n", stderr);
        return {};
    }
    if (g_dir.empty() || !recoverySave(*g_state, g_dir)) {
        std::fputs("vistra: メモリが不足したため終了します。回復ファイルを保存できませんでした。\n", stderr);
        return {};
    }
    const std::string path =
        platform::joinPath(g_dir, g_state->fileKind == FILE_KIND_SCENE ? kSceneName : kGeometryName);
    std::fprintf(stderr,
                 "vistra: メモリが不足したため終了します。保存されていなかった作業を %s に保存しました。"
                 "次回の起動時に開くことができます。\n",
                 path.c_str());
    return path;
}

bool recoverySave(const MainState& state, const std::string& dir) {
    if (dir.empty() || state.fileKind == FILE_KIND_NONE) return false;
    // The old set goes first, so model copies from an earlier save are not left beside the new
    // one.
    recoveryRemove(dir);
    const bool scene = state.fileKind == FILE_KIND_SCENE;
    const std::string name = scene ? kSceneName : kGeometryName;
    const std::string path = platform::joinPath(dir, name);
    bool ok = false;
    if (scene) {
        ok = writeScene(state, dir, path);
    } else {
        const std::vector<D3Group*> roots = d3GetRootGroups();
        // A geometry document writes every root group; with none, the last argument is null.
        ok = i3SaveFile(path, roots, 0, roots.empty() ? nullptr : roots.front()) == 1;
    }
    // The index last: without it a half-written set is never offered.
    ok = ok && platform::writeFileAtomic(platform::joinPath(dir, RECOVERY_INDEX),
                                         std::string(kHeader) + "\n" + name + "\n" + state.filePath + "\n");
    // Any failure removes everything written, the index included.
    if (!ok) recoveryRemove(dir);
    return ok;
}

RecoveryOffer recoveryFind(const std::string& dir) {
    if (dir.empty()) return {};
    const std::optional<std::string> index =
        platform::readFile(platform::joinPath(dir, RECOVERY_INDEX), true);
    if (!index) return {};
    std::vector<std::string> lines;
    std::size_t start = 0;
    // At most three lines are taken: the header, the document name and the original path, each
    // with a trailing '\r' dropped. For example: "VISTRA RECOVERY", "vistra-recover.scn", then the
    // path.
    while (start < index->size() && lines.size() < 3) {
        std::size_t end = index->find('\n', start);
        if (end == std::string::npos) end = index->size();
        std::string line = index->substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    // Only the two names this program writes: the index never leads elsewhere.
    if (lines.size() < 2 || lines[0] != kHeader || (lines[1] != kSceneName && lines[1] != kGeometryName))
        return {};
    RecoveryOffer offer;
    offer.path = platform::joinPath(dir, lines[1]);
    // An index whose document is gone offers nothing.
    if (!platform::isReadableFile(offer.path)) return {};
    // A missing third line means the work was new data.
    offer.original = lines.size() > 2 ? lines[2] : std::string();
    return offer;
}

void recoveryRemove(const std::string& dir) {
    if (dir.empty()) return;
    for (const char* name : {kSceneName, kGeometryName, RECOVERY_INDEX})
        std::remove(platform::joinPath(dir, name).c_str());
    // Stops at the first copy that cannot be removed. As copies are numbered from 1 without gaps,
    // that is the first one not written.
    for (int n = 1; n <= kMaxModelCopies; ++n)
        if (std::remove(platform::joinPath(dir, modelCopyName(n)).c_str()) != 0) break;
}

bool recoveryOfferAtStart(const std::string& dir, const std::function<bool(const std::string&)>& open) {
    const RecoveryOffer offer = recoveryFind(dir);
    if (offer.path.empty()) {
        // A broken set (no index, or an index without its document) is of no use to anyone.
        recoveryRemove(dir);
        return false;
    }
    const std::string from = offer.original.empty() ? std::string("新しいデータ") : offer.original;
    const MbAnswer answer =
        uiMessageBox("前回はメモリが不足して終了しました。そのとき保存されていなかった作業 (" + from +
                         ") が回復ファイル " + offer.path +
                         " に残っています。\n回復ファイルを開きますか?\n"
                         "「いいえ」では回復ファイルを削除します。",
                     "作業の回復", MbButtons::YesNo, MbIcon::Question);
    // Only Yes with a non-empty open function opens. The files are removed after either answer,
    // and also when opening fails.
    const bool opened = answer == MbAnswer::Yes && open && open(offer.path);
    recoveryRemove(dir);
    return opened;
}
