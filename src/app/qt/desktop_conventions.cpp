/*
 * Adds desktop conventions to the main window: a toolbar, a recent-files menu, status bar fields,
 * file drops, F1 help, remembered dialog folders, and window geometry and display flags kept in an
 * INI settings file. It also holds the picture-size dialog and the JPEG export.
 * CDesktopConventions is a child QObject of the frame. Its constructor reads the recent list,
 * builds the widgets, installs event filters, and hooks the document, selection and scene
 * listeners that call noteDocument and refresh. Settings are opened anew for each use and synced
 * after writes. Every call into the renderer first goes through assignWindowArea, because an
 * offscreen picture leaves no draw area current.
 */
#include "app/qt/desktop_conventions.h"

#include "app/core/commands.h"
#include "app/core/desktop_text.h"
#include "app/core/view_image.h"
#include "app/qt/drawing_frame.h"
#include "app/qt/main_frame.h"
#include "app/qt/vistra_view.h"
#include "env/config/message_catalogue.h"
#include "image/image_io.h"
#include "platform/ui.h"
#include "render/binding.h"
#include "render/context_glx.h"
#include "render/drawarea.h"
#include "render/selection.h"
#include "render/view.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QWindow>

#include <cstring>

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The display flags the user's settings keep, by key.
constexpr std::pair<const char*, int> kDisplayFlags[] = {
    {"display/texture", G3_FLAG_TEXTURE},
    {"display/wireframe", G3_FLAG_WIREFRAME},
    {"display/groundOnly", G3_FLAG_GROUND_ONLY},
    {"display/groundTexture", G3_FLAG_GROUND_TEXTURE},
};

// Makes the window's draw area current when none is (after an offscreen picture, for one).
bool assignWindowArea(CMainFrame& frame) {
    // A non-negative index means some draw area is already current.
    if (g3GetCurrentDrawarea() >= 0) return true;
    // Before the library start-up has paired the GL window with its draw area there is none to assign.
    if (wg3GetPairCount() == 0) return false;
    // A drawing frame without a GL window yet also gives false.
    GlxWindow* glx = frame.view()->drawingFrame()->glxWindow();
    return glx && wg3AssignDrawarea(glx);
}

} // namespace

// The caller owns the returned settings object; the file uses INI format.
std::unique_ptr<QSettings> openUserSettings() {
    // The file is named each time: the directory follows XDG_CONFIG_HOME as it is now.
    return std::make_unique<QSettings>(qs(userSettingsFile()), QSettings::IniFormat);
}

CDesktopConventions::CDesktopConventions(CMainFrame& frame) : QObject(&frame), frame_(frame) {
    setObjectName("desktopConventions");
    std::vector<std::string> stored;
    for (const QString& path : openUserSettings()->value("recent/files").toStringList())
        stored.push_back(path.toStdString());
    // The recent list is read once here. Afterwards storeRecent writes it back whenever it
    // changes.
    recent_ = RecentFiles(stored);

    // The toolbar and the recent menu reuse the frame's menu actions, so the frame's menus must
    // exist before this constructor runs.
    buildToolBar();
    buildRecentMenu();
    QStatusBar* bar = frame.statusBar();
    // The selection field is added with stretch 1 and takes the free space on the left. The
    // permanent fields line up on the right in the order they are added.
    auto field = [bar](const char* name, bool permanent) {
        auto* label = new QLabel(bar);
        label->setObjectName(name);
        label->setContentsMargins(6, 0, 6, 0);
        if (permanent)
            bar->addPermanentWidget(label);
        else
            bar->addWidget(label, 1);
        return label;
    };
    selectionField_ = field("selectionField", false);
    viewField_ = field("viewField", true);
    sceneField_ = field("sceneField", true);
    cursorField_ = field("cursorField", true);

    frame.setAcceptDrops(true);
    // The frame filter handles drags, drops and Hide; the application-wide filter catches F1 in
    // any window.
    frame.installEventFilter(this);
    // F1 is judged where the window system delivers it, in whichever window is active.
    qApp->installEventFilter(this);

    AppCore& core = frame.core();
    // Both a replaced and a changed document may bring a new path, so both update the recent list
    // before refreshing.
    core.document().addReplacedListener([this] {
        noteDocument();
        refresh();
    });
    core.document().addChangedListener([this] {
        noteDocument();
        refresh();
    });
    core.addSelectionListener([this] { refresh(); });
    core.addSceneListener([this](bool) { refresh(); });
    connect(&frame, &CMainFrame::shownStateChanged, this, &CDesktopConventions::refresh);
    connect(frame.view()->drawingFrame(), &CDrawingFrame::hovered, this, &CDesktopConventions::showCursorAt);
    // The drawing keeps the height the environment's WINDOW gives it: the toolbar and the status bar
    // come on top of the frame's own.
    ShellHooks& shell = core.shell();
    // The previous hook is captured and still runs first. This one then adds the toolbar and
    // status bar heights, unless the window is maximised or full screen.
    shell.restoreDrawingSize = [this, previous = shell.restoreDrawingSize] {
        if (previous) previous();
        if (frame_.isMaximized() || frame_.isFullScreen()) return;
        frame_.resize(frame_.width(), frame_.height() + addedHeight());
        frame_.fitIntoScreen();
    };
    // The window is restored before the first refresh, which may already need the draw area.
    restoreWindow();
    refresh();
}

int CDesktopConventions::addedHeight() const {
    return toolBar_->sizeHint().height() + frame_.statusBar()->sizeHint().height();
}

void CDesktopConventions::buildToolBar() {
    toolBar_ = frame_.addToolBar(QString::fromUtf8("ツールバー"));
    toolBar_->setObjectName("toolBar");
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const ToolbarEntry& entry : toolbarLayout()) {
        // An id of 0 marks a separator.
        if (entry.id == 0) {
            toolBar_->addSeparator();
            continue;
        }
        // The menu's own entry: greyed and checked with it, from the command's checks.
        QAction* action = frame_.action(entry.id);
        const Command* command = frame_.core().commands().find(entry.id);
        // An entry whose command has no menu action or no registered command is skipped without
        // notice.
        if (!action || !command) continue;
        // The icon text is what a text-only toolbar button shows; the tooltip carries the
        // command's plain label.
        action->setIconText(QString::fromUtf8(entry.text));
        action->setToolTip(qs(plainLabel(command->label())));
        toolBar_->addAction(action);
    }
}

void CDesktopConventions::buildRecentMenu() {
    // The first entry of the menu bar is taken as the file menu. Without one there is no recent
    // menu, and fillRecentMenu then does nothing.
    QMenu* fileMenu = frame_.menuBar()->actions().value(0) ? frame_.menuBar()->actions().value(0)->menu() : nullptr;
    if (!fileMenu) return;
    recentMenu_ = new QMenu(QString::fromUtf8("最近使ったファイル"), fileMenu);
    recentMenu_->setObjectName("recentMenu");
    fileMenu->insertMenu(frame_.action(cmd::ReadGeometry), recentMenu_);
    fillRecentMenu();
}

void CDesktopConventions::fillRecentMenu() {
    if (!recentMenu_) return;
    // The entries go later: this may run from one of them being chosen.
    for (QAction* old : recentMenu_->actions()) {
        recentMenu_->removeAction(old);
        old->deleteLater();
    }
    const std::vector<std::string>& paths = recent_.paths();
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // The first nine entries get the mnemonics 1 to 9. Every later entry is labelled "1&0".
        // Example: i = 9 gives "1&0".
        const QString number = i < 9 ? QString("&%1").arg(i + 1) : QString("1&0");
        QAction* entry = recentMenu_->addAction(number + " " + qs(paths[i]));
        entry->setData(qs(paths[i]));
        // Each entry's lambda holds its own copy of the path, so it does not depend on the list
        // after it changes.
        const std::string path = paths[i];
        connect(entry, &QAction::triggered, this, [this, path] { openDocumentFile(path); });
    }
    if (paths.empty()) {
        // An empty list shows a disabled placeholder and no clear entry.
        recentMenu_->addAction(QString::fromUtf8("(なし)"))->setEnabled(false);
        return;
    }
    recentMenu_->addSeparator();
    QAction* clear = recentMenu_->addAction(QString::fromUtf8("一覧を消去"));
    clear->setObjectName("clearRecent");
    connect(clear, &QAction::triggered, this, [this] {
        recent_ = RecentFiles();
        storeRecent();
        fillRecentMenu();
    });
}

void CDesktopConventions::storeRecent() {
    QStringList list;
    for (const std::string& path : recent_.paths())
        list << qs(path);
    auto settings = openUserSettings();
    settings->setValue("recent/files", list);
    // Syncing writes the file now rather than when the object is destroyed.
    settings->sync();
}

void CDesktopConventions::noteDocument() {
    const std::string& path = frame_.core().document().path();
    if (path.empty()) return;
    // A relative path is stored as an absolute one.
    const std::string absolute = QFileInfo(qs(path)).absoluteFilePath().toStdString();
    // A path that is already first is left alone, so repeated change notifications do not rewrite
    // the settings each time.
    if (!recent_.paths().empty() && recent_.paths().front() == absolute) return;
    recent_.add(absolute);
    storeRecent();
    fillRecentMenu();
}

bool CDesktopConventions::openDocumentFile(const std::string& path) {
    AppCore& core = frame_.core();
    // Nothing may replace the groups a placement being edited holds.
    if (core.editing()) {
        core.beep();
        return false;
    }
    // A missing file is removed from the list. The message adds a second sentence only when the
    // path was listed.
    if (!QFileInfo(qs(path)).isFile()) {
        const bool listed = recent_.remove(path);
        if (listed) {
            storeRecent();
            fillRecentMenu();
        }
        uiMessageBox(path + " が見つかりません。" +
                         (listed ? std::string("最近使ったファイルの一覧から外しました。") : std::string()),
                     "開く", MbButtons::Ok, MbIcon::Exclamation);
        return false;
    }
    // The unsaved-work question comes only after the file is known to exist, so a missing file
    // never prompts.
    if (!core.settleUnsavedWork()) return false;
    return core.document().open(path);
}

void CDesktopConventions::refresh() {
    const MainState& state = frame_.core().document().state();
    frame_.setWindowTitle(qs(windowTitle(state)));
    // Without a draw area only the title and the selection field are updated; the other fields
    // keep their last texts.
    if (!assignWindowArea(frame_)) {
        selectionField_->setText(qs(selectionStatusText(nullptr)));
        return;
    }
    G3SelectionEntry entry;
    const bool selected = frame_.currentSelection(entry);
    selectionField_->setText(qs(selectionStatusText(selected ? &entry : nullptr)));
    const int mode = g3GetViewMode();
    viewField_->setText(qs(viewStatusText(mode)));
    const G3Drawarea* area = g3CurrentDrawareaRecord();
    std::optional<double> time;
    // A draw area that was never given a time holds a marker far below any year.
    if (area && area->sceneTime > -9000.0f) time = area->sceneTime;
    sceneField_->setText(qs(sceneStatusText(state, time)));
    // In perspective the cursor field is cleared, since showCursorAt shows nothing there either.
    if (mode == G3_VIEW_PERSPECTIVE) cursorField_->clear();
}

void CDesktopConventions::showCursorAt(QPoint pixel) {
    D3Vector world;
    // The field is also cleared when the pixel does not map to a world point.
    if (!assignWindowArea(frame_) || g3GetViewMode() == G3_VIEW_PERSPECTIVE ||
        !g3WindowToWorld(pixel.x(), pixel.y(), world)) {
        cursorField_->clear();
        return;
    }
    cursorField_->setText(qs(cursorStatusText(g3GetViewMode(), world)));
}

void CDesktopConventions::showHelpFor(const QWidget* window) {
    const CommandRegistry& commands = frame_.core().commands();
    // The window names its command through the helpCommand property. Without one, or when that
    // command has no help, the general Help command is used. When neither has help, nothing is
    // shown.
    const int id = window ? window->property("helpCommand").toInt() : 0;
    const Command* command = id ? commands.find(id) : nullptr;
    if (!command || command->help.empty()) command = commands.find(cmd::Help);
    if (!command || command->help.empty()) return;
    showWindowHelp(command->help, plainLabel(command->label()));
}

QString CDesktopConventions::dialogKind(const FileRequest& request) {
    // An explicit suffix wins. Otherwise the first "*." pattern of the filter is taken, and its
    // letters and digits form the kind. Example: "Images (*.JPG *.png)" gives "jpg". A filter
    // without "*." gives "other", and "*.*" gives an empty kind.
    if (!request.suffix.empty()) return qs(request.suffix).toLower();
    const QString filter = qs(request.filter);
    const int star = filter.indexOf("*.");
    if (star < 0) return "other";
    int end = star + 2;
    while (end < filter.size() && filter[end].isLetterOrNumber())
        ++end;
    return filter.mid(star + 2, end - star - 2).toLower();
}

QString CDesktopConventions::rememberedFolder(const QString& kind) const {
    const QString folder = openUserSettings()->value("folders/" + kind).toString();
    // A remembered folder that no longer exists is ignored.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void CDesktopConventions::rememberFolder(const QString& kind, const QString& file) {
    auto settings = openUserSettings();
    settings->setValue("folders/" + kind, QFileInfo(file).absolutePath());
    settings->sync();
}

FileRequest CDesktopConventions::withRememberedFolder(const FileRequest& request) const {
    FileRequest out = request;
    // A save of a document that has a file starts at that file; every other dialog where the user
    // went last.
    const QString start = qs(request.start);
    // A non-empty start that is not an existing directory, such as a file path, is kept as it is.
    // An empty start or a directory start is replaced by the remembered folder when there is one.
    if (!start.isEmpty() && !QFileInfo(start).isDir()) return out;
    const QString folder = rememberedFolder(dialogKind(request));
    if (!folder.isEmpty()) out.start = folder.toStdString();
    return out;
}

void CDesktopConventions::applyDisplaySettings() {
    auto settings = openUserSettings();
    // Only flags whose key is present are applied; flags without a key keep their current state.
    if (!assignWindowArea(frame_)) return;
    for (const auto& [key, flag] : kDisplayFlags) {
        if (!settings->contains(key)) continue;
        if (settings->value(key).toBool())
            g3SetFlag(flag);
        else
            g3ClearFlag(flag);
    }
    // The menus' check marks are brought in line with the flags just set.
    frame_.updateMenus();
}

void CDesktopConventions::restoreWindow() {
    auto settings = openUserSettings();
    // Missing keys read as 0, so they fall into the branch that only adds the toolbar and status
    // bar heights.
    const QSize size(settings->value("window/width", 0).toInt(), settings->value("window/height", 0).toInt());
    // A size too small to use is a damaged entry, not a wish.
    if (size.width() >= 200 && size.height() >= 150)
        frame_.resize(size);
    else
        frame_.resize(frame_.width(), frame_.height() + addedHeight());
    if (settings->contains("window/x") && settings->contains("window/y"))
        frame_.move(settings->value("window/x").toInt(), settings->value("window/y").toInt());
    // The window is fitted into the screen after both the resize and the move.
    frame_.fitIntoScreen();
    // Maximising comes last, so the size set above becomes the normal geometry that is restored
    // later.
    if (settings->value("window/maximized", false).toBool()) frame_.setWindowState(Qt::WindowMaximized);
}

void CDesktopConventions::saveSettings() {
    auto settings = openUserSettings();
    const bool maximized = frame_.isMaximized();
    settings->setValue("window/maximized", maximized);
    // A maximised window keeps the place it had before, for the next time it is restored.
    const QRect normal = maximized ? frame_.normalGeometry() : QRect(frame_.pos(), frame_.size());
    // The geometry is stored only when it has a positive size; the display flags are stored only
    // when a draw area can be made current.
    if (normal.width() > 0 && normal.height() > 0) {
        settings->setValue("window/x", normal.x());
        settings->setValue("window/y", normal.y());
        settings->setValue("window/width", normal.width());
        settings->setValue("window/height", normal.height());
    }
    if (assignWindowArea(frame_))
        for (const auto& [key, flag] : kDisplayFlags)
            settings->setValue(key, g3GetFlag(flag) != 0);
    settings->sync();
}

bool CDesktopConventions::acceptsDrop(const QList<QUrl>& urls, std::string* path) const {
    // The first local file with a document file name wins; other URLs are ignored.
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) continue;
        const std::string file = url.toLocalFile().toStdString();
        if (!isDocumentFileName(file)) continue;
        if (path) *path = file;
        return true;
    }
    return false;
}

bool CDesktopConventions::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &frame_) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Enter and move events are both answered and consumed here, accepted only when the
            // dragged data holds an openable file.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (drag->mimeData() && acceptsDrop(drag->mimeData()->urls(), nullptr))
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            std::string path;
            if (!drop->mimeData() || !acceptsDrop(drop->mimeData()->urls(), &path)) {
                drop->ignore();
                // The message stays on the status bar for 5000 ms.
                frame_.statusBar()->showMessage(QString::fromUtf8("開けるのはシーンファイル (.scn) と形状ファイル (.geo) だけです"), 5000);
                return true;
            }
            drop->acceptProposedAction();
            // Opened once the drop has ended: the save question must not hold the program that dragged.
            QTimer::singleShot(0, this, [this, path] { openDocumentFile(path); });
            return true;
        }
        // The window closes (or is hidden): its place and the display are kept for the next run.
        case QEvent::Hide: saveSettings(); break;
        default: break;
        }
    }
    if (event->type() == QEvent::KeyPress && watched->isWindowType()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only F1 without modifiers counts. The watched QWindow is matched to its top-level widget
        // through windowHandle.
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->windowHandle() == watched) {
                    showHelpFor(window);
                    return true;
                }
        }
    }
    return QObject::eventFilter(watched, event);
}

// The object is parented to the frame in its constructor, so the frame owns it.
CDesktopConventions* installDesktopConventions(CMainFrame& frame) { return new CDesktopConventions(frame); }

// The given size sets the initial values of the boxes and receives the result. It is left
// untouched when the dialog is cancelled.
bool askPictureSize(QWidget* parent, QSize& size) {
    QDialog dialog(parent);
    dialog.setObjectName("pictureSizeDialog");
    dialog.setWindowTitle(QString::fromUtf8("出力する画像の大きさ"));
    auto* form = new QFormLayout(&dialog);
    auto spin = [&dialog](const char* name, int value) {
        auto* box = new QSpinBox(&dialog);
        box->setObjectName(name);
        // The same bound as renderViewImage, so the boxes cannot ask for a picture it would
        // refuse.
        box->setRange(1, VIEW_IMAGE_MAX_SIDE);
        box->setValue(value);
        box->setSuffix(QString::fromUtf8(" ピクセル"));
        return box;
    };
    QSpinBox* width = spin("pictureWidth", size.width());
    QSpinBox* height = spin("pictureHeight", size.height());
    form->addRow(QString::fromUtf8("幅"), width);
    form->addRow(QString::fromUtf8("高さ"), height);
    form->addRow(new QLabel(QString::fromUtf8("ウィンドウと違う大きさはオフスクリーンで描きます"), &dialog));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) return false;
    size = QSize(width->value(), height->value());
    return true;
}

bool writeViewPicture(CMainFrame& frame, const std::string& path, QSize size) {
    CDrawingFrame* drawing = frame.view()->drawingFrame();
    GlxWindow* glx = drawing->glxWindow();
    if (!glx) return false;
    RgbaImage image;
    // An invalid size, or one equal to the window's, reads the window's own pixels instead of
    // drawing offscreen.
    if (!size.isValid() || size == QSize(glx->width(), glx->height())) {
        int width = 0, height = 0;
        const std::vector<unsigned char> pixels = drawing->readPixels(width, height);
        if (pixels.empty()) return false;
        image.width = width;
        image.height = height;
        image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        std::memcpy(image.pixels.data(), pixels.data(), pixels.size());
    } else {
        // The window's draw area is assigned first, so that renderViewImage copies this window's
        // view. If the assignment fails, nothing is drawn.
        const bool drawn = wg3AssignDrawarea(glx) && renderViewImage(size.width(), size.height(), image);
        // The window's draw area is the current one again.
        frame.redraw();
        // The redraw happens whether or not the offscreen drawing succeeded.
        if (!drawn) {
            uiMessageBox("画像をオフスクリーンで描けませんでした。", "JPEG形式で出力", MbButtons::Ok, MbIcon::Exclamation);
            return false;
        }
    }
    // A failed write shows message 1001 and returns false.
    if (!WriteJpegImage(path, image)) {
        z3Message(1001);
        return false;
    }
    return true;
}
