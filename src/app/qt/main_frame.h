#pragma once
// The single-document main window: the menus built from the command registry, the view with the
// drawing frame and the status panel, the tool windows its modules install, and the close rules.
// What the commands do lives in the application core (app/core/app_core.h); this window gives it
// file dialogs, sounds and redraws.

#include "app/core/app_core.h"
#include "app/core/key_filter.h"
#include "env/startup/startup.h"

#include <QMainWindow>
#include <QPoint>

#include <functional>
#include <map>
#include <vector>

class QAction;
class QMenu;
class QTimer;
class CGridDialog;
class CMaterialWindow;
class CSceneChoiceDialog;
class CSettingsDialog;
class CDesktopConventions;
class CTimeDialog;
struct S3Scene;
class CMoveDialog;
class CVistraView;
struct G3SelectionEntry;
struct AssignTarget;

class QKeyEvent;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Creates the drawing frame's GL window and starts the libraries (and the start request).
    FrameStartResult startDrawing();

    AppCore& core() { return core_; }
    // Runs a command as its menu entry does; false when it has no handler or is greyed now.
    bool runCommand(int id);
    // The menu entry of a command (null when the menus have none).
    QAction* action(int id) const;

    // The commands' work, without the file dialogs.
    bool openFile(const std::string& path);
    bool saveFile(const std::string& path);

    CVistraView* view() const { return view_; }
    // The tool windows (null before their modules installed them).
    CMoveDialog* moveDialog() const;
    CMaterialWindow* materialWindow() const;
    CTimeDialog* timeDialog() const;
    CGridDialog* gridDialog() const;
    CSceneChoiceDialog* sceneChoiceDialog() const;
    CSettingsDialog* settingsDialog() const;
    // The title, toolbar, status bar, recent files, drops and remembered settings (null before built).
    CDesktopConventions* desktop() const;
    // The scene the scene commands work on: the current one of a scene file, else null.
    S3Scene* currentScene() const { return core_.document().currentScene(); }
    // Shows scene `index` of the open scene file.
    void chooseScene(int index);
    // Reads a geometry file into the open one (the menu's "読み込み" without its dialog).
    bool readInto(const std::string& path);
    const CtrlKeyFilter& keyFilter() const { return keyFilter_; }
    // A click in the drawing frame at its pixel (rows downwards): offered to the click handlers of the
    // tool windows first (the move window takes points while a placement is edited), else it selects
    // what lies there.
    void clickAt(QPoint position);
    // A tool window that takes clicks in the drawing frame: true when it took this one.
    void addClickHandler(std::function<bool(QPoint)> handler) { clickHandlers_.push_back(std::move(handler)); }
    // A tool window's say before the program ends: false keeps it running.
    void addCloseGuard(std::function<bool()> guard) { closeGuards_.push_back(std::move(guard)); }
    // The current candidate (false without one, or when it is no longer in the model).
    bool currentSelection(G3SelectionEntry& entry) const;
    AssignTarget currentTarget() const;
    // The object menu's "このグループを保存" without its dialog: the selected group and what is below it.
    bool saveSelectedGroup(const std::string& path);
    // The object menu for the current selection (built once).
    QMenu* objectMenu();
    MainState& state() { return core_.document().state(); }
    // Offers the recovery files a run that ran out of memory left in TEMP_PATH (see app/recovery.h);
    // a recovered document opens as new data. True when one was opened.
    bool offerRecovery();
    void redraw();
    void updateStatus();
    void updateMenus();
    // Shrinks and moves the window to lie within the available area of its screen.
    void fitIntoScreen();

Q_SIGNALS:
    // The menus or the status were brought up to date: what shows the document's state follows.
    void shownStateChanged();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Whether the key is the shortcut of an enabled command of the menus.
    bool isCommandKey(const QKeyEvent& key) const;
    // The keyboard filter over every event of the program.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectCore();
    void buildMenus();
    std::string askFileName(const FileRequest& request);
    void followTimer(const TimerRegistry::Timer& timer);

    AppCore core_;
    CVistraView* view_ = nullptr;
    std::map<int, QAction*> actions_;
    std::map<int, QMenu*> submenus_; // submenus greyed as a whole, by their identifier
    std::map<std::string, QTimer*> timers_;
    std::vector<std::function<bool(QPoint)>> clickHandlers_;
    std::vector<std::function<bool()>> closeGuards_;
    QMenu* objectMenu_ = nullptr;
    CtrlKeyFilter keyFilter_;
};
