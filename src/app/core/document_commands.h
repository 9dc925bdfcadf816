#pragma once
// Opening, creating and saving the main window's document, and showing it in the current draw
// area. No Qt here; the window asks for file names and redraws.

#include "app/core/main_state.h"

#include <functional>
#include <string>
#include <vector>

struct D3Group;

// Empties the geometry and scene models and what the current draw area shows.
void clearDocument(MainState& state);
// Empty data of the kind (a scene file gets one default scene); nothing counts as unsaved until it
// is changed.
bool newDocument(MainState& state, int fileKind);
// Reads a scene (.scn) or geometry file in place of the open one and shows it. False (the models
// left empty) when the file cannot be read or a scene file holds no scene.
bool openDocument(MainState& state, const std::string& path);
// A file asked for at start: the name is looked up in the data store (the user geometry directory
// first), as the start request has set it up.
bool openStartScene(MainState& state, const std::string& name);
bool openStartGeometry(MainState& state, const std::string& name);
// Writes the open document to `path` (scenes, or the root groups as a geometry file); on success
// the path becomes the document's and the unsaved flag is cleared.
bool saveDocument(MainState& state, const std::string& path);

// The geometry files that the open scene file's models were read from, each once, with the root
// groups the models show. A scene file does not hold its geometry: edits of the groups are kept only
// when these files are written too.
struct ModelFile {
    std::string path; // where the model's file is found now ("" when it is not)
    std::vector<D3Group*> roots;
};
std::vector<ModelFile> sceneModelFiles();
// Whether writing each model's groups to its file keeps everything: every root group of the geometry
// model belongs to exactly one of the files, and each file has been found. A file read with other
// top-level groups beside its first would lose them.
bool modelFilesCoverAllRoots(const std::vector<ModelFile>& files);
// Writes each file (atomically, in order); false at the first that cannot be written (the writer has
// said which). The files written before go to `written`.
bool saveModelFiles(const std::vector<ModelFile>& files, std::vector<std::string>* written = nullptr);

// Save As of a scene file: the edited models go with it into copies beside the new scene, so that
// the copy stands on its own and the files the user opened from stay as they were.
// The copy of `model` for a scene saved at `scenePath`: "<scene name>.geo" beside it, or with several
// models "<scene name>_<model name>.geo".
std::string modelCopyPath(const std::string& scenePath, const std::string& modelPath, bool severalModels);
// `path`, or when a file of that name exists (ignoring case) or `taken` refuses it, the first free
// "<name>-2.geo", "<name>-3.geo", ...; "" when none of the first 9999 is free.
std::string freeFileName(const std::string& path, const std::function<bool(const std::string&)>& taken = {});
// Whether two names lead to the same file (both may not exist yet).
bool samePathOnDisk(const std::string& a, const std::string& b);
// Files beside the scene at `scenePath` are looked up as reading that scene looks them up: the user
// geometry directory becomes the scene's directory (none in the master scene directory). Names of
// models written after this are then relative to where the scene is read back.
void useSceneDirectory(const std::string& scenePath);
// Whether a scene saved at `scenePath` finds the open scene file's models where they are now: beside
// it, or, in the master scene directory, in the master geometry directory. A scene elsewhere finds
// its geometry only beside it.
bool sceneModelsFoundFrom(const std::string& scenePath);
// From now on the models showing `file`'s groups name `newPath`, and saving them writes there.
void rebindModelFile(const ModelFile& file, const std::string& newPath);

// Shows the state's current scene (its groups, camera, lights, images and time) or, for a geometry
// file, every root group fitted into the view.
void showDocument(const MainState& state);
// Installs how the renderer draws the document's scene; called once the draw area exists.
void installSceneDrawing();
