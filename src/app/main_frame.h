#pragma once
// The single-document main window: its menus, the commands by identifier, the view with the drawing
// frame and the status panel, and the close rules.

#include "app/main_state.h"
#include "env/startup.h"

#include <QMainWindow>

#include <functional>
#include <map>

class QAction;
class CVistraView;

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
    MainState& state() { return state_; }
    void redraw();
    void updateStatus();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void registerCommands();
    void updateMenus();
    // The save window when unsaved work would be lost: true when the caller may go on.
    bool settleUnsavedWork();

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
    void cmdAbout();

    MainState state_;
    CVistraView* view_ = nullptr;
    std::map<int, std::function<void()>> handlers_;
    std::map<int, QAction*> actions_;
};
