#pragma once
// The open document: which file it is, of which kind, which scene shows, what changed since it was
// read or saved, and the files behind its groups. Opening, saving and the questions asked before work
// could be lost are decided here, once, for the desktop window, vistra-tool and the command file.
//
// The user is asked through the message boxes of platform/ui.h; file names come from the caller.
// After the document is replaced (opened, created, cleared) the `replaced` listeners run, after a
// change the `changed` listeners: the window redraws and updates its menus and status there.

#include "app/core/document_commands.h"
#include "app/core/main_state.h"
#include "app/core/undo_stack.h"

#include <functional>
#include <string>
#include <vector>

struct S3Scene;

class Document {
public:
    // The document's fields. Writable for the shell's own modes (the edit mode) and for tests.
    MainState& state() { return state_; }
    const MainState& state() const { return state_; }
    int kind() const { return state_.fileKind; }
    bool isOpen() const { return state_.fileKind != FILE_KIND_NONE; }
    bool isScene() const { return state_.fileKind == FILE_KIND_SCENE; }
    const std::string& path() const { return state_.filePath; }
    bool unsaved() const { return state_.unsaved; }
    // The scene the scene commands work on: the current one of a scene file, else null.
    S3Scene* currentScene() const;

    // Opening. Each replaces the open document (the caller has settled unsaved work first).
    // A file chosen by the user: a picture or program is refused before anything is given up; the
    // reader's errors are reported after the document shows; text of which nothing could be read
    // leaves no document. False when nothing was opened (the user has been told why).
    bool open(const std::string& path);
    // Reads a document without showing it and without telling the user anything (the caller reports
    // the reader's errors): for front ends without a draw area. A scene file without scenes is read
    // (true, no current scene); false when the file cannot be read.
    bool read(const std::string& path);
    // A file named at start, looked up in the data store as the start request has set it up.
    bool openStartScene(const std::string& name);
    bool openStartGeometry(const std::string& name);
    // Empty data of the kind (a scene file gets one default scene).
    bool createNew(int fileKind);
    void clear();
    // Reads a geometry file into the open geometry document; its groups join the model.
    bool readInto(const std::string& path);
    // Shows scene `index` of the open scene file; false when there is no such scene.
    bool chooseScene(int index);

    // Something changed; `geometry` when groups changed (not only scene settings).
    void markChanged(bool geometry = false);

    // Saving. Writes the document to `path` with every decision a save needs: a scene saved under
    // another name takes copies of its models along when they were edited or would not be found from
    // there; a scene whose models were edited asks whether their files are written too. False when
    // nothing was saved (the user has been told, or cancelled).
    bool saveTo(const std::string& path);
    // The question when unsaved work would be lost: true when the caller may go on. On Yes `save`
    // runs (the shell's save command, which asks for a name when the document has none) and the caller
    // goes on only when the work was saved.
    bool settleUnsavedWork(const std::function<void()>& save);
    // The geometry files behind the open scene file's models.
    std::vector<ModelFile> modelFiles() const { return sceneModelFiles(); }

    // History. A change is recorded between beginChange and endChange (nested pairs make one change;
    // the command registry puts one around every command it runs): what the geometry model noted in
    // between, and the steps given to `record`, become one undo step with the label of the outermost
    // end. A change during which the document was replaced is not recorded (the history starts anew).
    void beginChange();
    void endChange(const std::string& label, const std::string& mergeKey = {});
    bool changeOpen() const { return changeDepth_ > 0; }
    // A change outside the geometry model (scenes, time), done already: joins the open change, or is
    // pushed on its own with `label`.
    void record(const std::string& label, std::unique_ptr<UndoStep> step);
    // Undo and redo of the last change; the changed mark follows (unchanged again at the saved step).
    // A step that fails drops the history and says so. False when nothing was undone or redone.
    bool undo();
    bool redo();
    // Whether the last undo or redo made, deleted or moved scenes (the shown scene was chosen anew).
    bool historyMovedScenes() const { return historyMovedScenes_; }
    UndoStack& history() { return history_; }
    const UndoStack& history() const { return history_; }

    void addReplacedListener(std::function<void()> listener) { replaced_.push_back(std::move(listener)); }
    void addChangedListener(std::function<void()> listener) { changed_.push_back(std::move(listener)); }

private:
    bool openStart(const std::string& name, bool scene);
    bool saveSceneCopy(const std::string& path);
    // Writes the document itself to `path` and tells the user when a scene file was not written.
    bool write(const std::string& path);
    bool settleModelFiles();
    void notifyReplaced();
    void notifyChanged();

    void historyMoved(UndoStack::Result result);

    MainState state_;
    UndoStack history_;
    int changeDepth_ = 0;
    int sceneBeforeChange_ = 0; // the shown scene when the open change began
    bool historyMovedScenes_ = false;
    bool replacedInChange_ = false;
    std::unique_ptr<CompositeStep> pendingSteps_; // `record`ed while a change is open
    std::vector<std::function<void()>> replaced_;
    std::vector<std::function<void()>> changed_;
};
