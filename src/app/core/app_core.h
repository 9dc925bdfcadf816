#pragma once
// The application without a window: the open Document, the command registry, the timers and the
// drawing sizes of the views, and the few things the core needs of whatever front end shows it (the
// desktop window, vistra-tool, a test). Constructing one installs every feature module of
// app/core/modules.cpp; a front end then adds its own (the desktop window its tool windows).

#include "app/core/command_registry.h"
#include "app/core/document.h"
#include "app/core/timers.h"
#include "app/core/view_sizes.h"

#include <functional>
#include <string>
#include <vector>

// A file name asked of the user.
struct FileRequest {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    std::string title;
    std::string start;  // the directory (or, for a save, the file) the dialog starts at
    std::string filter; // "シーンファイル (*.scn *.SCN)"
    std::string suffix; // added to a saved name without one ("scn")
};

// What the core needs of the front end. Every hook may be empty: nothing is drawn, no sound, no file
// is chosen (the command then does nothing), the drawing size is unknown.
struct ShellHooks {
    std::function<void()> redraw;
    std::function<void()> beep;
    std::function<std::string(const FileRequest&)> askFileName; // "" when the user cancels
    std::function<DrawSize()> drawSize;        // the drawing frame's size in pixels
    std::function<void()> restoreDrawingSize;  // back to the drawing size of the environment (a new scene)
    std::function<void()> close;               // the program's end, as the window's close box
};

class AppCore {
public:
    AppCore();
    AppCore(const AppCore&) = delete;
    AppCore& operator=(const AppCore&) = delete;

    Document& document() { return document_; }
    const Document& document() const { return document_; }
    CommandRegistry& commands() { return commands_; }
    TimerRegistry& timers() { return timers_; }
    ViewSizes& viewSizes() { return viewSizes_; }
    ShellHooks& shell() { return shell_; }

    // A placement is being edited in the move window: nothing may replace or delete what it holds.
    bool editing() const { return document_.state().shellMode == SHELL_MODE_EDIT; }

    void redraw() const;
    void beep() const;
    // "" when there is no front end to ask, or the user cancels.
    std::string askFileName(const FileRequest& request) const;

    // The selection changed (a click, the candidate steps, clear, delete): windows that follow the
    // selection listen here.
    void addSelectionListener(std::function<void()> listener) { selectionListeners_.push_back(std::move(listener)); }
    void selectionChanged() const;
    // Another scene shows (chosen, new, or the shown one deleted); `tableChanged` when scenes were
    // added or deleted. The scene windows and the status listen.
    void addSceneListener(std::function<void(bool tableChanged)> listener) {
        sceneListeners_.push_back(std::move(listener));
    }
    void sceneShown(bool tableChanged) const;
    // Shows scene `index` of the open scene file and tells the listeners; false when there is none.
    bool chooseScene(int index);

    // The save command as the menu runs it: Save As when the document has no file yet.
    void save();
    void saveAs();
    // The save question when unsaved work would be lost; true when the caller may go on.
    bool settleUnsavedWork();

private:
    Document document_;
    CommandRegistry commands_;
    TimerRegistry timers_;
    ViewSizes viewSizes_;
    ShellHooks shell_;
    std::vector<std::function<void()>> selectionListeners_;
    std::vector<std::function<void(bool)>> sceneListeners_;
};
