/*
 * The program's main window, which connects the application core to Qt. The constructor places the
 * window, creates the view, points the core's shell hooks and listeners at this window, lets the
 * tool window modules install themselves, builds the menus from the command registry's layout and
 * filters every event of the application. Each command runs through the registry, and after every
 * run the menu entries are brought up to date; the core's named timers are mirrored by one QTimer
 * each. startDrawing starts the libraries through the drawing frame, and closeEvent runs the close
 * guards and then settles unsaved work before the window is allowed to close.
 */
#include "app/qt/main_frame.h"

#include "app/core/commands.h"
#include "app/core/recovery.h"
#include "app/core/selection_commands.h"
#include "app/qt/desktop_conventions.h"
#include "app/qt/drawing_frame.h"
#include "app/qt/material_dialogs.h"
#include "app/qt/move_dialog.h"
#include "app/qt/save_dialog.h"
#include "app/qt/scene_dialogs.h"
#include "app/qt/settings_dialog.h"
#include "app/qt/tool_windows.h"
#include "app/qt/vistra_view.h"
#include "env/store/datastore.h"
#include "render/context_glx.h"
#include "render/drawarea.h"
#include "render/selection.h"
#include "scenefile/reader.h"

#include <QAction>
#include <QKeySequence>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <stack>

namespace {
constexpr const char* kTitle = "Vistra 2.07(NV)";
} // namespace

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent) {
    // The catalogue's lookup of BIN_PATH reads the environment file: both exist from here on.
    StartMainWindow();
    const WindowPlacement place = mainWindowPlacement();
    setWindowTitle(QString::fromUtf8(kTitle));
    move(place.x, place.y);
    view_ = new CVistraView(place.drawWidth, place.drawHeight, this);
    setCentralWidget(view_);
    connectCore();
    for (const ToolWindowModule& module : toolWindowModules())
        module.install(*this);
    buildMenus();
    // The filter sees the events of every object in the application, not only this window's; the
    // destructor removes it again.
    qApp->installEventFilter(this);
    // A right click selects first, as a left click does, and then shows the object menu only
    // outside placement editing and only when a candidate is selected. The position is divided by
    // the device pixel ratio before mapping, so (200,100) at ratio 2 maps from (100,50).
    connect(view_->drawingFrame(), &CDrawingFrame::clicked, this, [this](QPoint p, Qt::MouseButton button) {
        if (button == Qt::LeftButton) clickAt(p);
        if (button == Qt::RightButton) {
            clickAt(p);
            G3SelectionEntry entry;
            if (!core_.editing() && currentSelection(entry))
                objectMenu()->popup(view_->drawingFrame()->mapToGlobal(
                    QPointF(p) / view_->drawingFrame()->devicePixelRatioF()).toPoint());
        }
    });
    // The stored size is applied first, and fitIntoScreen then shrinks and moves the window onto
    // its screen's available area.
    resize(place.width, place.height);
    fitIntoScreen();
    // After the placement of the environment: the user's own remembered placement wins.
    installDesktopConventions(*this);
    updateStatus();
    // Reader errors go to the error log while the window runs.
    i3SetErrorMode(4);
}

CMainFrame::~CMainFrame() { qApp->removeEventFilter(this); }

void CMainFrame::connectCore() {
    ShellHooks& shell = core_.shell();
    // The core reaches the window only through these hooks, so it can ask for redraws, beeps and
    // file names without knowing Qt.
    shell.redraw = [this] { redraw(); };
    shell.beep = [] { QApplication::beep(); };
    shell.askFileName = [this](const FileRequest& request) { return askFileName(request); };
    shell.drawSize = [this] { return DrawSize{view_->drawingFrame()->width(), view_->drawingFrame()->height()}; };
    // A maximized or full-screen window keeps its size; otherwise it returns to the stored
    // placement size, fitted to the screen.
    shell.restoreDrawingSize = [this] {
        const WindowPlacement place = mainWindowPlacement();
        if (isMaximized() || isFullScreen()) return;
        resize(place.width, place.height);
        fitIntoScreen();
    };
    shell.close = [this] { close(); };
    // Replacing the document refreshes menus, status and picture; a plain change refreshes only
    // the status.
    core_.document().addReplacedListener([this] {
        updateMenus();
        updateStatus();
        redraw();
    });
    core_.document().addChangedListener([this] { updateStatus(); });
    core_.addSceneListener([this](bool) { updateStatus(); });
    core_.commands().setAfterRun([this](int) { updateMenus(); });
    core_.timers().setListener([this](const TimerRegistry::Timer& timer) { followTimer(timer); });
}

std::string CMainFrame::askFileName(const FileRequest& asked) {
    // Each kind of file dialog starts where the user went last time.
    CDesktopConventions* conventions = desktop();
    // The remembered folder applies only once the desktop conventions exist; before that the
    // request is used as asked.
    const FileRequest request = conventions ? conventions->withRememberedFolder(asked) : asked;
    const QString title = QString::fromStdString(request.title);
    const QString start = QString::fromStdString(request.start);
    const QString filter = QString::fromStdString(request.filter);
    const QString file = request.kind == FileRequest::Kind::Open
                             ? QFileDialog::getOpenFileName(this, title, start, filter)
                             : askSaveFileName(this, title, start, filter, request.suffix.c_str());
    // A cancelled dialog returns an empty name, which is passed on as "" and leaves the remembered
    // folder as it was.
    if (conventions && !file.isEmpty()) conventions->rememberFolder(CDesktopConventions::dialogKind(request), file);
    return file.toStdString();
}

void CMainFrame::followTimer(const TimerRegistry::Timer& timer) {
    // One QTimer per timer name, created on first use with the window as parent and reused
    // afterwards; the name is copied into the lambda, so each timeout ticks that timer.
    QTimer*& clock = timers_[timer.name];
    if (!clock) {
        clock = new QTimer(this);
        const std::string name = timer.name;
        connect(clock, &QTimer::timeout, this, [this, name] { core_.timers().tick(name); });
    }
    // start() with an interval also restarts a running clock, so a changed interval takes effect
    // at once.
    if (timer.running)
        clock->start(timer.intervalMs);
    else
        clock->stop();
}

void CMainFrame::fitIntoScreen() {
    const QScreen* screen = this->screen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    // The frame's decorations are not known before the window is shown; leave room for a title bar.
    const QSize frameExtra = frameGeometry().size() - geometry().size();
    // Before the window is shown the frame and the geometry are the same size, so the extra height
    // is 0 and 32 is used instead. Example: on an available area of 1920x1040, a 1900x1100 window
    // with decorations of 0x32 has room 1920x1008 and is resized to 1900x1008.
    const QSize decorations(std::max(frameExtra.width(), 0), std::max(frameExtra.height(), 32));
    const QSize room = available.size() - decorations;
    if (width() > room.width() || height() > room.height())
        resize(std::min(width(), room.width()), std::min(height(), room.height()));
    QPoint at = pos();
    // The upper bound is kept at least the lower one, because std::clamp needs lo <= hi. In the
    // example, x stays within 0..20 (1919+1-1900-0).
    at.setX(std::clamp(at.x(), available.left(), std::max(available.left(), available.right() + 1 - width() - decorations.width())));
    at.setY(std::clamp(at.y(), available.top(), std::max(available.top(), available.bottom() + 1 - height() - decorations.height())));
    move(at);
}

FrameStartResult CMainFrame::startDrawing() {
    const std::vector<StartupStep> steps = LibraryStartupSteps();
    StartHost host;
    Document& doc = core_.document();
    // The lambdas capture the document by reference; they are used only during the frame's start
    // call below.
    host.loadScene = [&doc](const std::string& name) { return doc.openStartScene(name); };
    host.loadGeometry = [&doc](const std::string& name) { return doc.openStartGeometry(name); };
    host.setSceneTime = [](double time) { dbSetSceneTime(static_cast<float>(time)); };
    // A slot counts as selected only when dbSetDB returns 1.
    host.selectSlot = [](int slot) { return dbSetDB(slot) == 1; };
    host.setUserGeometryDirectory = [](const std::string& dir) { dbSetUserGeometryDirectory(dir); };
    host.showName = [this](const std::string&) { updateStatus(); };
    FrameStartResult result = view_->drawingFrame()->start(steps, host);
    // The picked object is outlined from the start.
    if (result.status == 0 && !result.exitCode) {
        g3SetFlag(G3_FLAG_HIGHLIGHT);
        core_.viewSizes().set(G3_VIEW_PERSPECTIVE, {view_->drawingFrame()->width(), view_->drawingFrame()->height()});
        if (CDesktopConventions* conventions = desktop()) conventions->applyDisplaySettings();
    }
    updateMenus();
    updateStatus();
    return result;
}

namespace {

// Adds the entries of a layout below `root` (the menu bar's own entries go to `bar`).
template <typename AddItem, typename AddSubmenu>
void buildFromLayout(const std::vector<MenuNode>& layout, QMenu* root, AddItem addItem, AddSubmenu addSubmenu) {
    // The stack holds the menus still open: Submenu pushes, End pops, so the layout must pair
    // every Submenu with an End. With a null root, the top-level entries get a null parent, and
    // the callbacks then put them on the menu bar.
    std::stack<QMenu*> open;
    if (root) open.push(root);
    for (const MenuNode& node : layout) {
        const QString label = QString::fromStdString(node.label);
        switch (node.kind) {
        case MenuNodeKind::Submenu: open.push(addSubmenu(open.empty() ? nullptr : open.top(), label, node.id)); break;
        case MenuNodeKind::End: open.pop(); break;
        case MenuNodeKind::Separator: open.top()->addSeparator(); break;
        case MenuNodeKind::Item: addItem(open.empty() ? nullptr : open.top(), label, node.id); break;
        }
    }
}

} // namespace

void CMainFrame::buildMenus() {
    buildFromLayout(
        core_.commands().mainMenu(), nullptr,
        [this](QMenu* parent, const QString& label, int id) {
            QAction* a = parent ? parent->addAction(label) : menuBar()->addAction(label);
            a->setData(id);
            // Entries can be found by the object name "cmd<id>"; the shortcuts come from the
            // command's own strings.
            a->setObjectName(QString("cmd%1").arg(id));
            if (const Command* c = core_.commands().find(id)) {
                QList<QKeySequence> keys;
                for (const std::string& k : c->shortcuts) keys.append(QKeySequence(QString::fromStdString(k)));
                a->setShortcuts(keys);
            }
            connect(a, &QAction::triggered, this, [this, id] { runCommand(id); });
            // Each id keeps one entry in actions_, so a repeated id in the layout leaves only its
            // last action there.
            actions_[id] = a;
        },
        [this](QMenu* parent, const QString& label, int id) {
            QMenu* menu = parent ? parent->addMenu(label) : menuBar()->addMenu(label);
            // A submenu with id 0 is never recorded, so it is never greyed as a whole.
            if (id != 0) submenus_[id] = menu;
            return menu;
        });
    updateMenus();
}

void CMainFrame::updateMenus() {
    const CommandRegistry& commands = core_.commands();
    for (auto& [id, a] : actions_) {
        a->setEnabled(commands.isEnabled(id));
        const std::optional<bool> checked = commands.isChecked(id);
        // An entry is checkable only while the registry gives it a checked state; the text is
        // re-read only for commands that supply a text function.
        a->setCheckable(checked.has_value());
        if (checked) a->setChecked(*checked);
        if (const Command* c = commands.find(id); c && c->text) a->setText(QString::fromStdString(c->text()));
    }
    // The shape menu is greyed as a whole while a placement is edited.
    if (auto it = submenus_.find(cmd::ShapeMenu); it != submenus_.end())
        it->second->menuAction()->setEnabled(!core_.editing());
    Q_EMIT shownStateChanged();
}

bool CMainFrame::runCommand(int id) { return core_.commands().run(id); }

QAction* CMainFrame::action(int id) const {
    auto it = actions_.find(id);
    // Null for ids that have no menu entry.
    return it == actions_.end() ? nullptr : it->second;
}

QMenu* CMainFrame::objectMenu() {
    // The menu is built on first use and kept afterwards. Its actions are not in actions_, so
    // updateMenus and isCommandKey never see them, and their enabled state is fixed once at build
    // time from whether a handler exists.
    if (objectMenu_) return objectMenu_;
    objectMenu_ = new QMenu(this);
    objectMenu_->setObjectName("objectMenu");
    buildFromLayout(
        objectMenuLayout(), objectMenu_,
        [this](QMenu* parent, const QString& label, int id) {
            QAction* a = parent->addAction(label);
            a->setObjectName(QString("obj%1").arg(id));
            connect(a, &QAction::triggered, this, [this, id] { runCommand(id); });
            a->setEnabled(core_.commands().hasHandler(id));
        },
        [](QMenu* parent, const QString& label, int) { return parent->addMenu(label); });
    return objectMenu_;
}

void CMainFrame::redraw() { view_->drawingFrame()->redraw(); }

void CMainFrame::updateStatus() {
    view_->setStatusText(statusText(state()));
    Q_EMIT shownStateChanged();
}

bool CMainFrame::openFile(const std::string& path) { return core_.document().open(path); }

bool CMainFrame::saveFile(const std::string& path) { return core_.document().saveTo(path); }

bool CMainFrame::readInto(const std::string& path) {
    if (!core_.document().readInto(path)) return false;
    redraw();
    return true;
}

void CMainFrame::chooseScene(int index) { core_.chooseScene(index); }

bool CMainFrame::currentSelection(G3SelectionEntry& entry) const { return ::currentSelection(entry); }

AssignTarget CMainFrame::currentTarget() const { return ::currentTarget(); }

bool CMainFrame::saveSelectedGroup(const std::string& path) { return ::saveSelectedGroup(path); }

bool CMainFrame::offerRecovery() {
    return recoveryOfferAtStart(recoveryDirectory(), [this](const std::string& path) {
        if (!core_.settleUnsavedWork() || !openFile(path)) return false;
        // The recovered work is new data: it is saved under a name the user gives, with copies of its
        // models beside it.
        MainState& s = state();
        s.filePath.clear();
        s.unsaved = true;
        // Only a scene is marked as having changed geometry.
        s.geometryChanged = s.fileKind == FILE_KIND_SCENE;
        updateMenus();
        updateStatus();
        return true;
    });
}

void CMainFrame::clickAt(QPoint position) {
    CDrawingFrame* frame = view_->drawingFrame();
    // Without a GL window, or when its draw area cannot be made current, the click does nothing at
    // all.
    if (!frame->glxWindow() || !wg3AssignDrawarea(frame->glxWindow())) return;
    // The window size is set before the handlers run, so whatever they do with the click uses the
    // current frame size.
    g3SetWindowSize(frame->glxWindow()->width(), frame->glxWindow()->height());
    // Handlers are asked in the order they were added, and the first one that takes the click ends
    // it.
    for (const auto& handler : clickHandlers_)
        if (handler(position)) return;
    g3SelectAtWindow(position.x(), position.y());
    redraw();
    // Only an ordinary selection notifies the core; a click taken by a handler does not.
    core_.selectionChanged();
}

// findChild returns null until a module has created the window.
CMoveDialog* CMainFrame::moveDialog() const { return findChild<CMoveDialog*>(); }
CMaterialWindow* CMainFrame::materialWindow() const { return findChild<CMaterialWindow*>(); }
CTimeDialog* CMainFrame::timeDialog() const { return findChild<CTimeDialog*>(); }
CGridDialog* CMainFrame::gridDialog() const { return findChild<CGridDialog*>(); }
CSceneChoiceDialog* CMainFrame::sceneChoiceDialog() const { return findChild<CSceneChoiceDialog*>(); }
CSettingsDialog* CMainFrame::settingsDialog() const { return findChild<CSettingsDialog*>(); }
CDesktopConventions* CMainFrame::desktop() const { return findChild<CDesktopConventions*>(); }

void CMainFrame::closeEvent(QCloseEvent* event) {
    // A tool window in the middle of its work ends it first, or keeps the program running.
    for (const auto& guard : closeGuards_)
        if (!guard()) {
            event->ignore();
            return;
        }
    if (!core_.settleUnsavedWork()) {
        event->ignore();
        return;
    }
    // The selection is cleared in the frame's own draw area, whose context must be current for it.
    CDrawingFrame* drawing = view_->drawingFrame();
    // A draw area that cannot be made current only produces a message, and the close still goes
    // ahead.
    if (drawing->glxWindow() && !wg3AssignDrawarea(drawing->glxWindow())) uiMessageBox("mainExitCG()", "Error");
    g3ClearSelection();
    core_.timers().stopAll();
    // Text windows close with the main window, so that the program ends.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible()) w->close();
    event->accept();
}

bool CMainFrame::isCommandKey(const QKeyEvent& key) const {
    // A modifier key pressed on its own is never a command key.
    if (key.key() == Qt::Key_Control || key.key() == Qt::Key_Shift || key.key() == Qt::Key_Alt) return false;
    // The keypad flag is removed, so Ctrl with keypad 1 matches a Ctrl+1 shortcut just as the
    // main-row key does.
    const QKeySequence pressed(QKeyCombination(key.modifiers() & ~Qt::KeypadModifier, Qt::Key(key.key())));
    for (const auto& [id, a] : actions_)
        if (a->isEnabled() && a->shortcuts().contains(pressed)) return true;
    return false;
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // Claimed while Ctrl is held, so that no shortcut fires; the key press that follows is dropped.
        // Only in the main window: text fields of the tool windows keep Ctrl+A, Ctrl+C and Ctrl+V.
        // The keys the program's own commands declare (Ctrl+Z for undo and the like) are let through:
        // they are what the user means by holding Ctrl.
        const auto* widget = qobject_cast<QWidget*>(watched);
        // Events for non-widget objects, and for widgets of other top-level windows, are left
        // alone.
        if (!widget || widget->window() != this) break;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (isCommandKey(*key)) break;
        // The press of Ctrl itself is claimed as well, so it starts no shortcut.
        if (keyFilter_.ctrlHeld() || key->key() == Qt::Key_Control) {
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A key event from the window system reaches the window first and then its widgets; it is
        // judged once, at the window.
        if (!watched->isWindowType()) break;
        const KeyEventKind kind = event->type() == QEvent::KeyPress ? KeyEventKind::Down : KeyEventKind::Up;
        // Ctrl's release clears the held state wherever it happens; key-downs are judged only in the
        // main window (the drawing frame and the menus).
        if (kind == KeyEventKind::Down && watched != static_cast<QObject*>(windowHandle())) break;
        if (kind == KeyEventKind::Down && isCommandKey(*key)) break;
        // Returning true drops the event; when the filter does not swallow it, the event goes on
        // to the base class.
        if (keyFilter_.swallow(kind, key->key() == Qt::Key_Control)) return true;
        break;
    }
    // When the application loses focus, the held state is cleared, so a Ctrl released in another
    // program does not stay held here.
    case QEvent::ApplicationDeactivate: keyFilter_.reset(); break;
    default: break;
    }
    return QMainWindow::eventFilter(watched, event);
}
