/*
 * Commands that replace, save and show the document held by MainState and the global scene,
 * interpreter and geometry libraries. Every load path first calls clearDocument, then loads, fills
 * fileKind, filePath and unsaved, and finally calls showDocument. Saving writes either every scene
 * or the geometry root groups. For scene documents, sceneModelFiles, modelFilesCoverAllRoots and
 * saveModelFiles gather, check and write the model files behind the scenes' groups.
 */
#include "app/document_commands.h"

#include "env/datastore.h"
#include "geometry/model.h"
#include "render/drawarea.h"
#include "render/scene_draw.h"
#include "render/view.h"
#include "scene/scene.h"
#include "scenefile/document.h"
#include "scenefile/reader.h"
#include "scenefile/scene_file.h"
#include "scenefile/writer.h"

#include <algorithm>

// The renderer's scene, the interpreter and the scene library are reset first. The state is reset
// last, so fileKind, currentScene and the flags return to their defaults.
void clearDocument(MainState& state) {
    g3ResetScene();
    i3RunStatement("RESET();");
    s3Initialize();
    state = MainState{};
}

bool newDocument(MainState& state, int fileKind) {
    clearDocument(state);
    // For any other kind no scene is created and currentScene keeps its default.
    if (fileKind == FILE_KIND_SCENE) {
        if (!s3CreateDefaultScene()) return false;
        state.currentScene = 0;
    }
    state.fileKind = fileKind;
    state.unsaved = true;
    showDocument(state);
    return true;
}

bool openDocument(MainState& state, const std::string& path) {
    clearDocument(state);
    // Any path that is not judged a scene document is read as geometry.
    if (documentKindOf(path) == DOCUMENT_SCENE) {
        std::vector<S3Scene*> scenes;
        // A scene file that yields no scenes counts as a failure. The state was already cleared,
        // so after any failure the previous document is gone and the state is the default.
        if (!readSceneDocument(path, &scenes) || scenes.empty()) return false;
        state.fileKind = FILE_KIND_SCENE;
        // The first scene read becomes the shown one.
        state.currentScene = s3GetSceneIndex(scenes.front());
    } else {
        if (!readGeometryDocument(path)) return false;
        state.fileKind = FILE_KIND_GEOMETRY;
    }
    state.filePath = path;
    state.unsaved = true;
    showDocument(state);
    return true;
}

bool openStartScene(MainState& state, const std::string& name) {
    clearDocument(state);
    std::vector<void*> scenes;
    // A count of zero or less, or an empty list, is a failure.
    if (dbLoadScene(name.c_str(), &scenes) <= 0 || scenes.empty()) return false;
    state.fileKind = FILE_KIND_SCENE;
    state.currentScene = s3GetSceneIndex(static_cast<S3Scene*>(scenes.front()));
    // The path is resolved through the data store, with the bare name used when no path resolves.
    state.filePath = dbResolveScenePath(name).value_or(name);
    state.unsaved = true;
    showDocument(state);
    return true;
}

bool openStartGeometry(MainState& state, const std::string& name) {
    clearDocument(state);
    D3Group* holder = nullptr;
    if (dbLoadGeometry(name.c_str(), &holder) <= 0) return false;
    state.fileKind = FILE_KIND_GEOMETRY;
    state.filePath = dbResolveGeometryPath(name).value_or(name);
    state.unsaved = true;
    showDocument(state);
    return true;
}

bool saveDocument(MainState& state, const std::string& path) {
    bool ok = false;
    if (state.fileKind == FILE_KIND_SCENE) {
        std::vector<S3Scene*> scenes;
        for (int i = 0; i < s3GetSceneCount(); ++i)
            scenes.push_back(s3GetScene(i));
        // Success requires the writer to return exactly 1. The scenes are gathered in index order.
        ok = i3WriteScenes(path, scenes) == 1;
    } else if (state.fileKind == FILE_KIND_GEOMETRY) {
        const std::vector<D3Group*> roots = d3GetRootGroups();
        // The fourth argument is the first root, or null when there are no roots.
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
    // Pointers already handled, so a model shared by several scenes is considered only once.
    std::vector<const S3Model*> seen;
    for (int i = 0; i < s3GetSceneCount(); ++i) {
        const S3Model* model = s3GetSceneModel(s3GetScene(i));
        if (!model || std::find(seen.begin(), seen.end(), model) != seen.end()) continue;
        seen.push_back(model);
        ModelFile file;
        file.roots = s3GetModelGroups(model);
        // A model without groups has nothing to write and is skipped.
        if (file.roots.empty()) continue;
        // Written back where it was read, whatever the lookup would find now.
        file.path = i3ModelFilePath(file.roots.front());
        // Two models of the same file share its groups: one write.
        auto same = std::find_if(files.begin(), files.end(), [&](const ModelFile& f) { return f.roots == file.roots; });
        if (same == files.end()) files.push_back(std::move(file));
    }
    return files;
}

// True only when every file has a path, no group appears in two files, and the covered groups
// equal the root groups exactly. Example: roots {A, B} with files {A} and {A, B} fail on the
// duplicate A.
bool modelFilesCoverAllRoots(const std::vector<ModelFile>& files) {
    std::vector<D3Group*> covered;
    for (const ModelFile& f : files) {
        if (f.path.empty()) return false;
        covered.insert(covered.end(), f.roots.begin(), f.roots.end());
    }
    // Sorting puts duplicates next to each other and makes the final comparison independent of
    // order.
    std::sort(covered.begin(), covered.end());
    if (std::adjacent_find(covered.begin(), covered.end()) != covered.end()) return false;
    std::vector<D3Group*> roots = d3GetRootGroups();
    std::sort(roots.begin(), roots.end());
    return roots == covered;
}

bool saveModelFiles(const std::vector<ModelFile>& files, std::vector<std::string>* written) {
    for (const ModelFile& f : files) {
        // Writing stops at the first failure. Files already written stay written and remain listed
        // in written.
        if (f.path.empty() || i3SaveFile(f.path, f.roots, 0, f.roots.front()) != 1) return false;
        if (written) written->push_back(f.path);
    }
    return true;
}

void showDocument(const MainState& state) {
    // Only a scene document passes a scene, taken from currentScene; otherwise null is passed.
    const S3Scene* scene = state.fileKind == FILE_KIND_SCENE ? s3GetScene(state.currentScene) : nullptr;
    g3ShowDocument(scene);
}

void installSceneDrawing() {
    // The renderer's own frame drawer shows the scene: lights, images and the group trees.
    g3SetSceneDrawer(nullptr);
}
