#pragma once
// The single-document main window: its menus, the commands by identifier, the view with the drawing
// frame and the status panel, and the close rules.

#include "app/core/main_state.h"
#include "app/core/key_filter.h"
#include "app/core/view_sizes.h"
#include "geometry/transform.h"
#include "platform/process.h"
#include "env/startup/startup.h"

#include <QMainWindow>
#include <QPoint>

#include <functional>
#include <map>
#include <vector>

class QAction;
class QMenu;
class CGridDialog;
class CMaterialWindow;
class CSceneChoiceDialog;
class CSettingsDialog;
class CTimeDialog;
struct S3Scene;
class CMoveDialog;
class CVistraView;
struct AssignTarget;
struct G3SelectionEntry;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Creates the drawing frame's GL window and starts the libraries (and the start request).
    FrameStartResult startDrawing();

    // Runs a command as its menu entry does; false when it has no handler.
    bool runCommand(int id);
    // The menu entry of a command (null when the menus have none).
    QAction* action(int id) const;

    // The commands' work, without the file dialogs.
    bool openFile(const std::string& path);
    bool saveFile(const std::string& path);

    CVistraView* view() const { return view_; }
    CMoveDialog* moveDialog() const { return moveDialog_; }
    CMaterialWindow* materialWindow() const { return materialWindow_; }
    CTimeDialog* timeDialog() const { return timeDialog_; }
    CGridDialog* gridDialog() const { return gridDialog_; }
    CSceneChoiceDialog* sceneChoiceDialog() const { return sceneChoice_; }
    CSettingsDialog* settingsDialog() const { return settings_; }
    // The scene the scene commands work on: the current one of a scene file, else null.
    S3Scene* currentScene() const;
    // Shows scene `index` of the open scene file.
    void chooseScene(int index);
    // Reads a geometry file into the open one (the menu's "読み込み" without its dialog).
    bool readInto(const std::string& path);
    const CtrlKeyFilter& keyFilter() const { return keyFilter_; }
    // A click in the drawing frame at its pixel (rows downwards): selects what lies there, or, while
    // the move window waits for a point, writes the point into its chosen row.
    void clickAt(QPoint position);
    // The current candidate (false without one, or when it is no longer in the model).
    bool currentSelection(G3SelectionEntry& entry) const;
    AssignTarget currentTarget() const;
    // The object menu's "このグループを保存" without its dialog: the selected group and what is below it.
    bool saveSelectedGroup(const std::string& path);
    // The object menu for the current selection (built once).
    QMenu* objectMenu();
    MainState& state() { return state_; }
    // Offers the recovery files a run that ran out of memory left in TEMP_PATH (see app/recovery.h);
    // a recovered document opens as new data. True when one was opened.
    bool offerRecovery();
    void redraw();
    void updateStatus();

protected:
    void closeEvent(QCloseEvent* event) override;
    // The keyboard filter over every event of the program.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    // Shrinks and moves the window to lie within the available area of its screen.
    void fitIntoScreen();
    void registerCommands();
    void updateMenus();
    // The save window when unsaved work would be lost: true when the caller may go on.
    bool settleUnsavedWork();
    // Before a scene file is saved after its groups were edited: whether to write the geometry files
    // too. False when the user cancels or a geometry file could not be written (the scene file is not
    // saved then; geometry files written before the failure are listed to the user).
    bool settleModelFiles();
    // Save As of a scene whose groups were edited, or which would not find its models from its new
    // place: the models go into copies beside the new scene (asked before an existing file is
    // replaced), and the new scene names the copies.
    bool saveSceneCopy(const std::string& path);

    void cmdNew(int fileKind);
    void cmdOpen(int fileKind);
    void cmdSave();
    void cmdSaveAs();
    void cmdSaveJpeg();
    void cmdView(int id);
    void cmdDisplay(int id);
    void cmdWholeView();
    void cmdInitialView();
    void cmdHelp();
    void cmdScanner();
    // Selection and editing.
    void createToolWindows();
    void cmdSelectStep(int id);
    void cmdSelectionInfo(int id);
    void cmdClearSelection();
    void cmdObjectCamera(int id);
    void cmdSelectMode(int id);
    void cmdMoveRotateScale();
    void cmdMaterialWindow();
    void cmdSaveGroup();
    void highlightPath(const D3Path& path, int level);
    void moveEditEnded(bool finished);
    void setEditMenusEnabled(bool enabled);
    // The document has unsaved work; `geometry` when groups changed (not only scene settings).
    void markChanged(bool geometry = false);
    void documentReplaced();
    // Scenes, pictures, time, grid, delete.
    void cmdReadInto();
    void cmdTimeWindow();
    void cmdGrid();
    void cmdSceneChoice();
    void cmdNewSceneInFile();
    void cmdDeleteScene();
    void cmdBackground(int id);
    void cmdForeground(int id);
    void cmdDelete();
    void cmdAbout();

    MainState state_;
    CVistraView* view_ = nullptr;
    std::map<int, std::function<void()>> handlers_;
    std::map<int, QAction*> actions_;
    QMenu* objectMenu_ = nullptr;
    CMoveDialog* moveDialog_ = nullptr;
    CMaterialWindow* materialWindow_ = nullptr;
    CTimeDialog* timeDialog_ = nullptr;
    CGridDialog* gridDialog_ = nullptr;
    CSceneChoiceDialog* sceneChoice_ = nullptr;
    CSettingsDialog* settings_ = nullptr;
    ViewSizes viewSizes_;
    CtrlKeyFilter keyFilter_;
    std::vector<platform::Process> children_; // programs started by commands, collected when they end
};
