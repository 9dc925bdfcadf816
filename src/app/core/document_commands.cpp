/*
 * Works on the caller's MainState together with the global geometry model, scene model and
 * renderer. Every way of opening first clears all three, then reads. Only after a successful read
 * are the kind and path set and the document shown, so a failed read leaves an empty, cleared
 * state. Saving writes either all scenes or the root groups. The model-file helpers gather the
 * geometry files behind scene models, check that they cover every root group and write them, and
 * serve Save As, which copies those files beside a scene saved elsewhere.
 */
#include "app/core/document_commands.h"

#include "env/store/datastore.h"
#include "env/config/environment.h"
#include "geometry/model.h"
#include "render/drawarea.h"
#include "render/scene_draw.h"
#include "render/view.h"
#include "scene/scene.h"
#include "scenefile/document.h"
#include "scenefile/reader.h"
#include "scenefile/scene_file.h"
#include "scenefile/writer.h"
#include "platform/paths.h"

#include <algorithm>

void clearDocument(MainState& state) {
    // The renderer, the geometry model (through its RESET statement) and the scene model are
    // emptied before the state is replaced by a default-constructed one, so path, kind and changed
    // flags all go back to their defaults.
    g3ResetScene();
    i3RunStatement("RESET();");
    s3Initialize();
    state = MainState{};
}

bool newDocument(MainState& state, int fileKind) {
    clearDocument(state);
    // The kind is set only after the default scene exists; if creating it fails, the state stays
    // as clearDocument left it.
    if (fileKind == FILE_KIND_SCENE) {
        if (!s3CreateDefaultScene()) return false;
        state.currentScene = 0;
    }
    state.fileKind = fileKind;
    showDocument(state);
    return true;
}

bool openDocument(MainState& state, const std::string& path) {
    clearDocument(state);
    // The reader is chosen from the path alone; anything that is not a scene document is read as
    // geometry.
    if (documentKindOf(path) == DOCUMENT_SCENE) {
        std::vector<S3Scene*> scenes;
        // A scene file that reads but holds no scene fails here, with the models already cleared.
        if (!readSceneDocument(path, &scenes) || scenes.empty()) return false;
        state.fileKind = FILE_KIND_SCENE;
        state.currentScene = s3GetSceneIndex(scenes.front());
    } else {
        if (!readGeometryDocument(path)) return false;
        state.fileKind = FILE_KIND_GEOMETRY;
    }
    state.filePath = path;
    showDocument(state);
    return true;
}

bool openStartScene(MainState& state, const std::string& name) {
    clearDocument(state);
    std::vector<S3Scene*> scenes;
    // A load result of zero or less is failure; the path kept is where the store resolved the
    // name, or the bare name when it cannot be resolved.
    if (dbLoadScene(name.c_str(), &scenes) <= 0 || scenes.empty()) return false;
    state.fileKind = FILE_KIND_SCENE;
    state.currentScene = s3GetSceneIndex(scenes.front());
    state.filePath = dbResolveScenePath(name).value_or(name);
    showDocument(state);
    return true;
}

bool openStartGeometry(MainState& state, const std::string& name) {
    clearDocument(state);
    D3Group* holder = nullptr;
    if (dbLoadGeometry(name.c_str(), &holder) <= 0) return false;
    state.fileKind = FILE_KIND_GEOMETRY;
    state.filePath = dbResolveGeometryPath(name).value_or(name);
    showDocument(state);
    return true;
}

bool saveDocument(MainState& state, const std::string& path) {
    // A kind that is neither scene nor geometry leaves `ok` false, so nothing is saved and the
    // state is unchanged.
    bool ok = false;
    if (state.fileKind == FILE_KIND_SCENE) {
        std::vector<S3Scene*> scenes;
        for (int i = 0; i < s3GetSceneCount(); ++i)
            scenes.push_back(s3GetScene(i));
        // Only a writer result of exactly 1 counts as success.
        ok = i3WriteScenes(path, scenes) == 1;
    } else if (state.fileKind == FILE_KIND_GEOMETRY) {
        const std::vector<D3Group*> roots = d3GetRootGroups();
        ok = i3SaveFile(path, roots, 0, roots.empty() ? nullptr : roots.front()) == 1;
    }
    if (!ok) return false;
    state.filePath = path;
    state.unsaved = false;
    // A geometry file holds the groups themselves; a scene file's models were settled before.
    if (state.fileKind == FILE_KIND_GEOMETRY) state.geometryChanged = false;
    return true;
}

std::vector<ModelFile> sceneModelFiles() {
    std::vector<ModelFile> files;
    // Deduplicated twice: by model pointer, since several scenes may share one model, and below by
    // identical root lists, since two models read from one file share its groups.
    std::vector<const S3Model*> seen;
    for (int i = 0; i < s3GetSceneCount(); ++i) {
        const S3Model* model = s3GetSceneModel(s3GetScene(i));
        if (!model || std::find(seen.begin(), seen.end(), model) != seen.end()) continue;
        seen.push_back(model);
        ModelFile file;
        file.roots = s3GetModelGroups(model);
        // A model without groups gives no file, so every returned entry has at least one root.
        if (file.roots.empty()) continue;
        // Written back where it was read, whatever the lookup would find now.
        file.path = i3ModelFilePath(file.roots.front());
        // Two models of the same file share its groups: one write.
        auto same = std::find_if(files.begin(), files.end(), [&](const ModelFile& f) { return f.roots == file.roots; });
        if (same == files.end()) files.push_back(std::move(file));
    }
    return files;
}

bool modelFilesCoverAllRoots(const std::vector<ModelFile>& files) {
    // Example: two files that both list g1 fail the duplicate check; files covering only {g1}
    // while the model has {g1, g2} fail the final comparison.
    std::vector<D3Group*> covered;
    for (const ModelFile& f : files) {
        if (f.path.empty()) return false;
        covered.insert(covered.end(), f.roots.begin(), f.roots.end());
    }
    std::sort(covered.begin(), covered.end());
    if (std::adjacent_find(covered.begin(), covered.end()) != covered.end()) return false;
    std::vector<D3Group*> roots = d3GetRootGroups();
    std::sort(roots.begin(), roots.end());
    return roots == covered;
}

bool saveModelFiles(const std::vector<ModelFile>& files, std::vector<std::string>* written) {
    for (const ModelFile& f : files) {
        // Relies on each entry having a root, as sceneModelFiles guarantees; files before a
        // failure stay written.
        if (f.path.empty() || i3SaveFile(f.path, f.roots, 0, f.roots.front()) != 1) return false;
        if (written) written->push_back(f.path);
    }
    return true;
}

std::string modelCopyPath(const std::string& scenePath, const std::string& modelPath, bool severalModels) {
    // Example: scene "d/park.scn" and model "x/trees.geo" give "d/park.geo", or "d/park_trees.geo"
    // with several models.
    std::string stem = platform::fileNamePart(scenePath);
    stem.resize(stem.size() - platform::extensionOf(stem).size());
    if (severalModels) {
        std::string model = platform::fileNamePart(modelPath);
        model.resize(model.size() - platform::extensionOf(model).size());
        stem += "_" + model;
    }
    return platform::joinPath(platform::directoryPart(scenePath), stem + ".geo");
}

std::string freeFileName(const std::string& path, const std::function<bool(const std::string&)>& taken) {
    auto isFree = [&](const std::string& candidate) {
        // `taken` lets the caller refuse names it has already chosen in the same save but not yet
        // written.
        return !platform::findFileIgnoreCase(candidate) && !(taken && taken(candidate));
    };
    if (isFree(path)) return path;
    const std::string ext = platform::extensionOf(path);
    const std::string base = path.substr(0, path.size() - ext.size());
    // Bounded: a directory with this many copies is not worth searching further.
    for (int n = 2; n < 10000; ++n) {
        const std::string candidate = base + "-" + std::to_string(n) + ext;
        if (isFree(candidate)) return candidate;
    }
    return {};
}

bool samePathOnDisk(const std::string& a, const std::string& b) {
    return platform::canonicalPath(a) == platform::canonicalPath(b);
}

void useSceneDirectory(const std::string& scenePath) {
    // A path without a directory part means the working directory.
    const std::string dir = platform::directoryPart(scenePath).empty() ? "." : platform::directoryPart(scenePath);
    const std::optional<std::string> master = e3GetEnvText(EnvKey::FILE_PATH_MASTER_SCENE);
    // As reading a scene file sets it.
    if (master && platform::canonicalPath(dir) == platform::canonicalPath(*master))
        dbSetUserGeometryDirectory(std::nullopt);
    else
        dbSetUserGeometryDirectory(dir);
}

bool sceneModelsFoundFrom(const std::string& scenePath) {
    auto directoryOf = [](const std::string& path) {
        const std::string dir = platform::directoryPart(path);
        return platform::canonicalPath(dir.empty() ? "." : dir);
    };
    const std::string sceneDir = directoryOf(scenePath);
    const std::optional<std::string> masterScene = e3GetEnvText(EnvKey::FILE_PATH_MASTER_SCENE);
    const std::optional<std::string> masterGeometry = e3GetEnvText(EnvKey::FILE_PATH_MASTER_GEOMETRY);
    // The master geometry directory counts only for a scene saved into the master scene directory.
    const bool inMaster = masterScene && platform::canonicalPath(*masterScene) == sceneDir;
    for (const ModelFile& f : sceneModelFiles()) {
        if (f.path.empty()) continue; // nothing to be found, wherever the scene goes
        const std::string modelDir = directoryOf(f.path);
        if (modelDir == sceneDir) continue;
        if (inMaster && masterGeometry && platform::canonicalPath(*masterGeometry) == modelDir) continue;
        return false;
    }
    return true;
}

void rebindModelFile(const ModelFile& file, const std::string& newPath) {
    // The geometry side is rebound through the first root; matching compares the whole root list,
    // as sceneModelFiles grouped it.
    if (file.roots.empty()) return;
    for (int i = 0; i < s3GetSceneCount(); ++i) {
        S3Model* model = s3GetSceneModel(s3GetScene(i));
        if (model && s3GetModelGroups(model) == file.roots) model->file = newPath;
    }
    i3RebindModelFile(file.roots.front(), newPath);
}

void showDocument(const MainState& state) {
    // A null scene makes the renderer show a geometry file.
    const S3Scene* scene = state.fileKind == FILE_KIND_SCENE ? s3GetScene(state.currentScene) : nullptr;
    g3ShowDocument(scene);
}

void installSceneDrawing() {
    // The renderer's own frame drawer shows the scene: lights, images and the group trees.
    g3SetSceneDrawer(nullptr);
}
