#pragma once
// What users expect of a desktop program around the drawing: the title with the document's name and
// its modified mark, the recent files of the file menu, files dropped on the window, the toolbar, the
// status bar (selection, view, scene and time, the cursor's world coordinates), F1 for the help of the
// active window, and the user's settings remembered between runs (window, dialog folders, display).
// One object below the main window; the commands themselves stay in the registry.

#include "app/core/recent_files.h"
#include "app/core/app_core.h"

#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>

#include <memory>
#include <string>

class CMainFrame;
class QLabel;
class QMenu;
class QSettings;
class QToolBar;

class CDesktopConventions : public QObject {
    Q_OBJECT
public:
    explicit CDesktopConventions(CMainFrame& frame);

    // Recent files, newest first; the menu "最近使ったファイル" of the file menu lists them.
    const RecentFiles& recentFiles() const { return recent_; }
    QMenu* recentMenu() const { return recentMenu_; }
    // Opens a file as a menu entry or a drop does: refused while a placement is edited; a file that is
    // gone is taken off the list with a message; unsaved work is settled first. True when it opened.
    bool openDocumentFile(const std::string& path);

    QToolBar* toolBar() const { return toolBar_; }
    QLabel* selectionField() const { return selectionField_; }
    QLabel* viewField() const { return viewField_; }
    QLabel* sceneField() const { return sceneField_; }
    QLabel* cursorField() const { return cursorField_; }

    // The title and the status bar from the document, the selection and the view.
    void refresh();
    // The cursor at a pixel of the drawing frame (device pixels, rows downwards).
    void showCursorAt(QPoint pixel);
    // The help text of a window: the one of the command that opens it, the main window's otherwise.
    void showHelpFor(const QWidget* window);

    // The folder a file dialog of this kind ("scn", "geo", "jpg") starts in; "" when none is known.
    QString rememberedFolder(const QString& kind) const;
    void rememberFolder(const QString& kind, const QString& file);
    // The dialog folders of a request: `start` replaced by the remembered folder when it names no file.
    FileRequest withRememberedFolder(const FileRequest& request) const;
    static QString dialogKind(const FileRequest& request);

    // The display settings of the last run, given to the draw area once it exists.
    void applyDisplaySettings();
    // Window placement and display settings into the user's settings.
    void saveSettings();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolBar();
    void buildRecentMenu();
    void fillRecentMenu();
    void noteDocument();
    void storeRecent();
    void restoreWindow();
    bool acceptsDrop(const QList<QUrl>& urls, std::string* path) const;
    // The height the toolbar and the status bar add to the frame.
    int addedHeight() const;

    CMainFrame& frame_;
    RecentFiles recent_;
    QMenu* recentMenu_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QLabel* selectionField_ = nullptr;
    QLabel* viewField_ = nullptr;
    QLabel* sceneField_ = nullptr;
    QLabel* cursorField_ = nullptr;
};

// The user's settings file (see userSettingsFile()).
std::unique_ptr<QSettings> openUserSettings();

// Installs the conventions on a main window whose menus are built.
CDesktopConventions* installDesktopConventions(CMainFrame& frame);

// The picture of the view at `size` written as JPEG (or SGI by its extension): the window's own
// pixels at the window's size, else drawn offscreen at that size. False when nothing was written.
bool writeViewPicture(CMainFrame& frame, const std::string& path, QSize size);

// Asks the size of a picture of the view, starting with `size`; false when the user cancels.
bool askPictureSize(QWidget* parent, QSize& size);
