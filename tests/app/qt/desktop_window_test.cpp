// The desktop conventions of the main window under a virtual X display: title, recent files, drops,
// toolbar, status bar, keys, help, pictures at a given size and the settings kept between runs. The
// user's settings go to a temporary XDG_CONFIG_HOME, never the real one.
#include "app/qt/app_setup.h"
#include "app/core/commands.h"
#include "app/core/command_registry.h"
#include "app/core/desktop_text.h"
#include "app/core/recent_files.h"
#include "app/qt/desktop_conventions.h"
#include "app/qt/drawing_frame.h"
#include "app/qt/main_frame.h"
#include "app/qt/qt_platform.h"
#include "app/qt/scene_dialogs.h"
#include "app/qt/vistra_view.h"
#include "geometry/model.h"
#include "render/context_glx.h"
#include "render/drawarea.h"
#include "render/selection.h"
#include "render/view.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <array>
#include <cmath>
#include <cstdlib>
#include <dlfcn.h>
#include <functional>
#include <memory>

namespace {

// Points at the temporary config directory made in main, so the last test can check that the
// settings file lies inside it; main's QTemporaryDir outlives every test.
QTemporaryDir* configHome = nullptr;

// Building B1 of the demo landscape: the middle of its roof.
constexpr D3Vector kRoofMiddle{35049, 12036, 25.265};

// The window pixel (rows downwards) where a world point appears in the current draw area's last frame.
QPoint pixelOf(const D3Vector& p) {
    // Uses the modelview and projection matrices that the current draw area stored for its last
    // frame.
    const G3Drawarea* area = g3CurrentDrawareaRecord();
    // Multiplies a column-major 4x4 matrix, the OpenGL layout, by a 4-vector: the element at (row,
    // c) is m[c * 4 + row].
    auto mul = [](const G3GlMatrix& m, const std::array<double, 4>& v) {
        std::array<double, 4> r{};
        for (std::size_t row = 0; row < 4; ++row)
            for (std::size_t c = 0; c < 4; ++c)
                r[row] += m[c * 4 + row] * v[c];
        return r;
    };
    // Takes the world point into eye space and then clip space; dividing by w below gives device
    // coordinates from -1 to 1.
    const auto clip = mul(area->projection, mul(area->modelview, {p.x, p.y, p.z, 1}));
    const double x = clip[0] / clip[3], y = clip[1] / clip[3];
    // x maps -1..1 to 0..width; y is flipped because device y grows upwards while window rows grow
    // downwards. For example, x = 0 on a 640-wide area gives column 320, and y = 1 gives row 0.
    return QPoint(static_cast<int>(std::lround((x + 1) / 2 * area->width)),
                  static_cast<int>(std::lround((1 - y) / 2 * area->height)));
}

// The width and height a JPEG file holds, as djpeg reads it (0 x 0 when it cannot).
QSize jpegSize(const QString& path) {
    QProcess djpeg;
    // djpeg -pnm decodes the file to a binary PPM whose header begins "P6 width height"; only the
    // first 64 bytes are looked at, where that header lies.
    djpeg.start("djpeg", {"-pnm", path});
    // A missing djpeg, a wait longer than 60 seconds or a failed decode gives QSize's default,
    // invalid size, which never matches an expected size.
    if (!djpeg.waitForFinished(60000) || djpeg.exitCode() != 0) return {};
    // simplified() folds the header's newlines into single spaces, so splitting on ' ' yields the
    // magic word, the width and the height in turn.
    const QList<QByteArray> words = djpeg.readAllStandardOutput().left(64).simplified().split(' ');
    if (words.size() < 3 || words[0] != "P6") return {};
    return QSize(words[1].toInt(), words[2].toInt());
}

// Runs `step` on the modal dialogs that open from now on until it returns true.
void answerDialogs(std::function<bool(QWidget*)> step) {
    // Polls every 50 ms for the active modal widget; the timer has no parent and is deleted only
    // once step returns true.
    auto* poll = new QTimer;
    poll->setInterval(50);
    // The lambda holds copies of step and of the timer pointer, so it keeps running after
    // answerDialogs returns, while the modal dialog's own event loop spins inside the command.
    QObject::connect(poll, &QTimer::timeout, [poll, step] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && step(modal)) poll->deleteLater();
    });
    poll->start();
}

// Builds drag-and-drop data that holds each given path as a local file URL, in order.
std::unique_ptr<QMimeData> urls(const QStringList& files) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> list;
    for (const QString& f : files)
        list << QUrl::fromLocalFile(f);
    data->setUrls(list);
    return data;
}

} // namespace

// The tests run in declaration order on one main frame and share its state; the last one closes
// the window, so it has to stay last.
class DesktopWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        setupApplication(*qApp);
        uiSetBackend(&ui_);
        // The Qt timer backend replaces the one installed before, which is kept so cleanupTestCase
        // can put it back.
        previousTimers_ = uiSetTimerBackend(&timers_);
        ParseStartCommandLine({});
        frame_ = std::make_unique<CMainFrame>();
        const FrameStartResult start = frame_->startDrawing();
        QCOMPARE(start.status, 0);
        QVERIFY(!start.exitCode);
        frame_->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
        // desk_ is a plain pointer taken from the frame; the later tests reach the toolbar, the
        // status fields, the recent menu and the remembered folders through it.
        desk_ = frame_->desktop();
        QVERIFY(desk_);
        // Keeps the bytes of the environment file named by ORVEN_ENV as they were before any test,
        // so the last test can show that nothing rewrote it.
        envFile_ = readAll(QString::fromLocal8Bit(std::getenv("ORVEN_ENV")));
    }

    void cleanupTestCase() {
        // The null check lets cleanup run whether or not a frame was ever built.
        if (frame_) frame_->state().unsaved = false;
        frame_.reset();
        uiSetBackend(nullptr);
        uiSetTimerBackend(previousTimers_);
    }

    void theTitleNamesTheDocumentAndItsModifiedMark() {
        // With the document cleared, the title is the application name alone; after an open it
        // becomes "file — name", and a change adds " *" after the file name.
        frame_->core().document().clear();
        QCOMPARE(frame_->windowTitle(), QString::fromUtf8("Vistra 2.07(NV)"));
        QVERIFY(frame_->openFile("odb/scene/demo.scn"));
        // Cleared so that updateStatus shows the title without the mark; markChanged alone then
        // updates the title, with no updateStatus call in between.
        frame_->state().unsaved = false;
        frame_->updateStatus();
        QCOMPARE(frame_->windowTitle(), QString::fromUtf8("demo.scn — Vistra 2.07(NV)"));
        frame_->core().document().markChanged();
        QCOMPARE(frame_->windowTitle(), QString::fromUtf8("demo.scn * — Vistra 2.07(NV)"));
        frame_->state().unsaved = false;
    }

    void recentFilesAreListedNewestFirstAndMissingOnesRemoved() {
        QTemporaryDir dir;
        // A copy in a temporary directory, so it can be deleted later to stand for a file that has
        // gone missing.
        const QString copy = dir.filePath("gone.geo");
        QVERIFY(QFile::copy("odb/geometry/tree.geo", copy));
        QVERIFY(frame_->openFile(copy.toStdString()));
        QVERIFY(frame_->openFile("odb/geometry/demo.geo"));
        QVERIFY(frame_->openFile("odb/scene/demo.scn"));
        frame_->state().unsaved = false;
        // The list holds absolute paths even though the files were opened by relative ones.
        const QString scene = QFileInfo("odb/scene/demo.scn").absoluteFilePath();
        const QString geometry = QFileInfo("odb/geometry/demo.geo").absoluteFilePath();
        QStringList listed = menuPaths();
        QVERIFY2(listed.size() >= 3, qPrintable(listed.join(", ")));
        // They were opened in the order copy, geometry, scene, and they are listed newest first.
        QCOMPARE(listed.mid(0, 3), (QStringList{scene, geometry, copy}));
        // Kept in the user's settings for the next run.
        QSettings settings(QString::fromStdString(userSettingsFile()), QSettings::IniFormat);
        QCOMPARE(settings.value("recent/files").toStringList().mid(0, 3), (QStringList{scene, geometry, copy}));

        // Choosing an entry opens it again (and it becomes the newest).
        QAction* geometryEntry = entryFor(geometry);
        QVERIFY(geometryEntry);
        geometryEntry->trigger();
        QCOMPARE(QString::fromStdString(frame_->core().document().path()), geometry);
        QCOMPARE(menuPaths().value(0), geometry);

        // A file deleted since is taken off the list, with a message that says so.
        QVERIFY(QFile::remove(copy));
        // Counted before the trigger, so exactly one new box must follow: the message that names
        // the missing copy.
        const std::size_t boxes = ui_.boxes.size();
        QAction* goneEntry = entryFor(copy);
        QVERIFY(goneEntry);
        goneEntry->trigger();
        QCOMPARE(ui_.boxes.size(), boxes + 1);
        QVERIFY(QString::fromStdString(ui_.boxes.back().text).contains(copy));
        QVERIFY(QString::fromStdString(ui_.boxes.back().text).contains(QString::fromUtf8("見つかりません")));
        // The gone entry is removed from both the menu and the saved list, while the document that
        // was open stays open.
        QVERIFY(!menuPaths().contains(copy));
        QCOMPARE(QString::fromStdString(frame_->core().document().path()), geometry); // nothing else opened
        QSettings after(QString::fromStdString(userSettingsFile()), QSettings::IniFormat);
        QVERIFY(!after.value("recent/files").toStringList().contains(copy));
    }

    void droppedSceneAndGeometryFilesOpenAndOthersAreRefused() {
        QVERIFY(frame_->openFile("odb/geometry/demo.geo"));
        frame_->state().unsaved = false;
        const QString scene = QFileInfo("odb/scene/demo.scn").absoluteFilePath();
        const QString text = QFileInfo("odbms.set").absoluteFilePath();

        // A list that holds only the text settings file is refused both at drag-enter and at drop,
        // and the open document stays.
        auto refused = urls({text});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, refused.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame_.get(), &enter);
        QVERIFY(!enter.isAccepted());
        QDropEvent dropText(QPointF(10, 10), Qt::CopyAction, refused.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame_.get(), &dropText);
        QVERIFY(!dropText.isAccepted());
        // Lets queued events run, so that an open posted by the drop would already have happened
        // by the check below.
        QTest::qWait(50);
        QVERIFY(frame_->core().document().path().ends_with("demo.geo"));

        // A scene file opens, after the question about the unsaved work.
        frame_->core().document().markChanged();
        ui_.queueAnswer(MbAnswer::No);
        const std::size_t boxes = ui_.boxes.size();
        // One acceptable file among refused ones is enough for the drag to be accepted, and the
        // scene is the file that gets opened.
        auto accepted = urls({text, scene});
        QDragEnterEvent enterScene(QPoint(10, 10), Qt::CopyAction, accepted.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame_.get(), &enterScene);
        QVERIFY(enterScene.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, accepted.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame_.get(), &drop);
        QVERIFY(drop.isAccepted());
        // QTRY_COMPARE waits, since the open that follows a drop can run later, from the event
        // loop.
        QTRY_COMPARE(QString::fromStdString(frame_->core().document().path()), scene);
        QVERIFY(ui_.boxes.size() > boxes);
        // The first box after the drop is the question about the unsaved work, and its caption is
        // compared as written.
        QCOMPARE(QString::fromStdString(ui_.boxes[boxes].caption), QString::fromUtf8("保存"));
        frame_->state().unsaved = false;
    }

    // The toolbar shows the menus' own entries: each is enabled exactly when its command's check says
    // so, and checked when the command says it is the current mode.
    void theToolbarsActionsFollowTheRegistry() {
        const CommandRegistry& registry = frame_->core().commands();
        QToolBar* bar = desk_->toolBar();
        QVERIFY(bar);
        QList<int> shown;
        // Each action carries its command id in data(); separators are skipped so the ids can be
        // compared, in order, with the layout's non-zero entries.
        for (QAction* a : bar->actions())
            if (!a->isSeparator()) shown << a->data().toInt();
        QList<int> expected;
        for (const ToolbarEntry& e : toolbarLayout())
            if (e.id) expected << e.id;
        QCOMPARE(shown, expected);
        // agree checks every toolbar action against the registry at the moment it is called. It
        // compares the enabled state and whether the action is checkable, which holds only for
        // commands that report a checked state. It also compares the checked state and a tooltip
        // equal to the plain label, with no & and no trailing "...".
        auto agree = [&](const char* when) {
            for (QAction* a : bar->actions()) {
                if (a->isSeparator()) continue;
                const int id = a->data().toInt();
                QVERIFY2(a->isEnabled() == registry.isEnabled(id), qPrintable(QString("%1 %2").arg(when).arg(id)));
                const std::optional<bool> checked = registry.isChecked(id);
                QVERIFY2(a->isCheckable() == checked.has_value(), qPrintable(QString("%1 %2").arg(when).arg(id)));
                if (checked) QVERIFY2(a->isChecked() == *checked, qPrintable(QString("%1 %2").arg(when).arg(id)));
                const QString tip = QString::fromStdString(plainLabel(registry.find(id)->label()));
                QCOMPARE(a->toolTip(), tip);
                QVERIFY(!tip.contains('&') && !tip.endsWith("..."));
            }
        };
        QVERIFY(frame_->openFile("odb/geometry/demo.geo"));
        frame_->state().unsaved = false;
        agree("open");
        QAction* plan = frame_->action(cmd::Plan);
        // Triggering plan checks it and unchecks perspective; wireframe likewise unchecks texture.
        plan->trigger();
        QVERIFY(plan->isChecked());
        QVERIFY(!frame_->action(cmd::Perspective)->isChecked());
        frame_->action(cmd::WireframeMode)->trigger();
        QVERIFY(frame_->action(cmd::WireframeMode)->isChecked());
        QVERIFY(!frame_->action(cmd::TextureMode)->isChecked());
        agree("plan, wireframe");
        // Texture mode is restored before the document is cleared, so the checks with nothing open
        // and the later tests start textured.
        frame_->action(cmd::TextureMode)->trigger();
        frame_->core().document().clear();
        agree("nothing open");
        QVERIFY(!frame_->action(cmd::Save)->isEnabled());
        // While a placement is edited nothing may open or save.
        QVERIFY(frame_->openFile("odb/geometry/demo.geo"));
        // shellMode is set directly, so updateMenus has to be called before the actions reflect
        // the edit state; it is called again after going back to idle.
        frame_->state().shellMode = SHELL_MODE_EDIT;
        frame_->updateMenus();
        agree("editing");
        QVERIFY(!frame_->action(cmd::OpenScene)->isEnabled());
        frame_->state().shellMode = SHELL_MODE_IDLE;
        frame_->updateMenus();
        agree("idle again");
        frame_->state().unsaved = false;
    }

    void theStatusBarTellsSelectionViewSceneAndCursor() {
        // The selection field shows the group's name, then in brackets the path from the root
        // group down to that group.
        openDemoGeometryInPlan();
        QCOMPARE(desk_->viewField()->text(), QString::fromUtf8("平面図"));
        QCOMPARE(desk_->selectionField()->text(), QString::fromUtf8("選択なし"));
        // pixelOf relies on the draw area's last frame, which openDemoGeometryInPlan has just
        // redrawn.
        QTest::mouseClick(frame_->view()->drawingFrame(), Qt::LeftButton, {}, pixelOf(kRoofMiddle));
        G3SelectionEntry entry;
        QVERIFY(frame_->currentSelection(entry));
        const QString name = QString::fromStdString(g3GetSelGroup(entry)->name);
        const QString root = QString::fromStdString(entry.path.front().group->name);
        QVERIFY2(desk_->selectionField()->text().startsWith(name + "  (" + root + "/"),
                 qPrintable(desk_->selectionField()->text()));
        QVERIFY(desk_->selectionField()->text().endsWith("/" + name + ")"));

        // The cursor's world coordinates in the plan.
        QTest::mouseMove(frame_->view()->drawingFrame(), pixelOf(kRoofMiddle));
        // QTRY waits for the mouse move to reach the status bar; the field reads "X <x> Y <y>",
        // and both values must lie within 2 of the roof point.
        QTRY_VERIFY(desk_->cursorField()->text().startsWith("X "));
        const QStringList words = desk_->cursorField()->text().split(' ', Qt::SkipEmptyParts);
        QCOMPARE(words.size(), 4);
        QCOMPARE(words[2], QString("Y"));
        QVERIFY2(std::abs(words[1].toDouble() - kRoofMiddle.x) < 2, qPrintable(desk_->cursorField()->text()));
        QVERIFY2(std::abs(words[3].toDouble() - kRoofMiddle.y) < 2, qPrintable(desk_->cursorField()->text()));
        QVERIFY(frame_->runCommand(cmd::Perspective));
        QCOMPARE(desk_->viewField()->text(), QString::fromUtf8("透視図"));
        // After the switch to perspective the cursor field is empty.
        QVERIFY(desk_->cursorField()->text().isEmpty());

        // The scene and its time.
        QVERIFY(frame_->openFile("odb/scene/demo.scn"));
        frame_->state().unsaved = false;
        // The scene field starts with its label and the scene name SCN1, and it also holds a time.
        QVERIFY2(desk_->sceneField()->text().startsWith(QString::fromUtf8("シーン SCN1")),
                 qPrintable(desk_->sceneField()->text()));
        QVERIFY(desk_->sceneField()->text().contains(QString::fromUtf8("時間 ")));
    }

    void f1OpensTheHelpOfTheActiveWindow() {
        ui_.files.clear();
        // The key goes to the main window's QWindow; the help request shows up as the latest entry
        // in ui_.files.
        QTest::keyClick(frame_->windowHandle(), Qt::Key_F1);
        QCOMPARE(ui_.files.size(), std::size_t(1));
        QVERIFY(QString::fromStdString(ui_.files.back().path).endsWith("/mainfrm.txt"));
        QVERIFY(frame_->runCommand(cmd::TimeWindow));
        CTimeDialog* dialog = frame_->timeDialog();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // With the time dialog active, F1 opens the dialog's own help file instead of the main
        // one.
        QTest::keyClick(dialog->windowHandle(), Qt::Key_F1);
        QCOMPARE(ui_.files.size(), std::size_t(2));
        QVERIFY(QString::fromStdString(ui_.files.back().path).endsWith("/Time.txt"));
        dialog->cancel();
    }

    void escapeClearsTheSelectionAndDeleteAsksBeforeDeleting() {
        openDemoGeometryInPlan();
        QWindow* window = frame_->windowHandle();
        // Keys go to the active window, so the frame is activated and the test waits until it is
        // reported active.
        frame_->activateWindow();
        QTRY_VERIFY(frame_->isActiveWindow());
        clickBuilding();
        G3SelectionEntry entry;
        QVERIFY(frame_->currentSelection(entry));
        // Escape clears the selection that the click made.
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(!frame_->currentSelection(entry));

        clickBuilding();
        QVERIFY(frame_->currentSelection(entry));
        D3Group* building = g3GetSelGroup(entry);
        // The serial is kept along with the pointer so that d3IsGroupAlive can tell whether the
        // group still exists after a delete.
        const std::uint64_t serial = building->serial;
        const std::size_t boxes = ui_.boxes.size();
        // No answers the delete question, so exactly one box is added and the building stays.
        ui_.queueAnswer(MbAnswer::No);
        QTest::keyClick(window, Qt::Key_Delete);
        QCOMPARE(ui_.boxes.size(), boxes + 1); // the question, answered No
        QVERIFY(d3IsGroupAlive(building, serial));

        // Keys typed in a tool window's field stay there.
        clickBuilding();
        QVERIFY(frame_->currentSelection(entry));
        QVERIFY(frame_->runCommand(cmd::TimeWindow));
        CTimeDialog* dialog = frame_->timeDialog();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // With the field focused in the active dialog, Delete removes the "1" after the cursor
        // instead of deleting the selected building; no question is asked, and the selection
        // stays.
        dialog->activateWindow();
        QLineEdit* field = dialog->field();
        field->setFocus();
        field->setText("12");
        field->setCursorPosition(0);
        const std::size_t before = ui_.boxes.size();
        QTest::keyClick(dialog->windowHandle(), Qt::Key_Delete);
        QCOMPARE(field->text(), QString("2"));
        QCOMPARE(ui_.boxes.size(), before);
        QVERIFY(frame_->currentSelection(entry));
        dialog->cancel();
        frame_->state().unsaved = false;
    }

    void jpegOutputAtAGivenSizeIsDrawnOffscreen() {
        openDemoGeometryInPlan();
        QTemporaryDir dir;
        const QString wide = dir.filePath("wide.jpg");
        // A size other than the window's, 321x123, must come out at exactly that size.
        QVERIFY(writeViewPicture(*frame_, wide.toStdString(), QSize(321, 123)));
        QCOMPARE(jpegSize(wide), QSize(321, 123));
        // The window's own size reads the window.
        GlxWindow* glx = frame_->view()->drawingFrame()->glxWindow();
        const QSize own(glx->width(), glx->height());
        const QString same = dir.filePath("same.jpg");
        QVERIFY(writeViewPicture(*frame_, same.toStdString(), own));
        QCOMPARE(jpegSize(same), own);
        // The window goes on drawing into its own draw area.
        QVERIFY(frame_->runCommand(cmd::Perspective));
        QCOMPARE(g3GetViewMode(), G3_VIEW_PERSPECTIVE);

        // The menu's command asks the size (the window's to begin with), then the file name.
        const QString asked = dir.filePath("asked");
        QSize offered;
        int stage = 0;
        // The dialogs open modally inside runCommand, so their answers are scripted before it
        // runs. Stage 0 records the offered size, sets 200x150 and accepts. Stage 1 picks the file
        // name in the file dialog and accepts, after which the polling stops.
        answerDialogs([&](QWidget* modal) {
            if (stage == 0 && modal->objectName() == "pictureSizeDialog") {
                auto* w = modal->findChild<QSpinBox*>("pictureWidth");
                auto* h = modal->findChild<QSpinBox*>("pictureHeight");
                offered = QSize(w->value(), h->value());
                w->setValue(200);
                h->setValue(150);
                QMetaObject::invokeMethod(modal, "accept");
                stage = 1;
                // Returns false so the polling goes on for the file dialog that comes next.
                return false;
            }
            if (stage == 1) {
                if (auto* files = qobject_cast<QFileDialog*>(modal)) {
                    files->selectFile(asked);
                    QMetaObject::invokeMethod(files, "accept");
                    stage = 2;
                    return true;
                }
            }
            return false;
        });
        QVERIFY(frame_->runCommand(cmd::SaveJpeg));
        QCOMPARE(stage, 2);
        QCOMPARE(offered, own);
        // The name was given without an extension, and ".jpg" is added to it.
        QCOMPARE(jpegSize(asked + ".jpg"), QSize(200, 150));
        // The folder is remembered for the next picture.
        QCOMPARE(desk_->rememberedFolder("jpg"), dir.path());
    }

    void fileDialogsStartWhereTheUserWentLast() {
        QTemporaryDir dir;
        // Remembering takes the folder of the given file path.
        desk_->rememberFolder("geo", dir.filePath("x.geo"));
        FileRequest request;
        request.start = "odb/geometry";
        request.filter = "形状ファイル (*.geo *.GEO)";
        // dialogKind derives "geo" from the filter's patterns.
        QCOMPARE(CDesktopConventions::dialogKind(request), QString("geo"));
        QCOMPARE(QString::fromStdString(desk_->withRememberedFolder(request).start), dir.path());
        // A save of a document that has its file starts at the file.
        request.start = "odb/geometry/demo.geo";
        QCOMPARE(desk_->withRememberedFolder(request).start, std::string("odb/geometry/demo.geo"));
        // A folder that is gone is forgotten.
        desk_->rememberFolder("scn", dir.filePath("sub/x.scn"));
        // The "sub" folder does not exist inside the temporary directory, so nothing is remembered
        // for "scn".
        QVERIFY(desk_->rememberedFolder("scn").isEmpty());
    }

    // The display of the last run is given to the draw area when the drawing starts.
    void theDisplaySettingsOfTheLastRunAreApplied() {
        QVERIFY(frame_->openFile("odb/geometry/demo.geo"));
        frame_->state().unsaved = false;
        QVERIFY(frame_->runCommand(cmd::TextureMode));
        {
            QSettings settings(QString::fromStdString(userSettingsFile()), QSettings::IniFormat);
            settings.setValue("display/texture", false);
            settings.setValue("display/wireframe", true);
            settings.setValue("display/groundOnly", true);
        }
        desk_->applyDisplaySettings();
        QCOMPARE(g3GetFlag(G3_FLAG_WIREFRAME), 1);
        QCOMPARE(g3GetFlag(G3_FLAG_TEXTURE), 0);
        QCOMPARE(g3GetFlag(G3_FLAG_GROUND_ONLY), 1);
        QVERIFY(frame_->action(cmd::WireframeMode)->isChecked());
        QVERIFY(frame_->action(cmd::GroundOnly)->isChecked());
        // Turns texturing back on and the ground options off, leaving the display in its usual
        // state for the last test.
        QVERIFY(frame_->runCommand(cmd::TextureMode));
        QVERIFY(frame_->runCommand(cmd::GroundOptionsOff));
    }

    // Last: the window closes, and a new one takes its size, place and display from the settings.
    void theWindowSizeIsRememberedForTheNextWindow() {
        QVERIFY(frame_->openFile("odb/geometry/demo.geo"));
        QVERIFY(frame_->runCommand(cmd::WireframeMode));
        frame_->state().unsaved = false;
        frame_->resize(700, 560);
        // QTRY waits until the resize has taken effect.
        QTRY_COMPARE(frame_->size(), QSize(700, 560));
        // close() succeeds because unsaved was cleared; the size and display flags read below are
        // in the settings file after the close.
        QVERIFY(frame_->close());
        QSettings settings(QString::fromStdString(userSettingsFile()), QSettings::IniFormat);
        QCOMPARE(settings.value("window/width").toInt(), 700);
        QCOMPARE(settings.value("window/height").toInt(), 560);
        QCOMPARE(settings.value("display/wireframe").toBool(), true);
        // The settings file lies inside the temporary XDG_CONFIG_HOME set in main.
        QVERIFY(QString::fromStdString(userSettingsFile()).startsWith(configHome->path()));

        // A frame built after the close takes the saved size as soon as it is constructed.
        CMainFrame next;
        QCOMPARE(next.size(), QSize(700, 560));
        // The data store and its environment file are left alone.
        QCOMPARE(readAll(QString::fromLocal8Bit(std::getenv("ORVEN_ENV"))), envFile_);
        // No settings file or folder was created in the working directory.
        QVERIFY(!QFileInfo::exists("vistra.conf") && !QFileInfo::exists("vistra"));
    }

private:
    // A missing or unreadable file gives an empty array, so a missing environment file still
    // compares equal before and after.
    static QByteArray readAll(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Only recent-menu actions that carry data stand for files; the others carry none and are
    // skipped.
    QStringList menuPaths() const {
        QStringList paths;
        for (QAction* a : desk_->recentMenu()->actions())
            if (a->data().isValid()) paths << a->data().toString();
        return paths;
    }

    // Returns the first recent-menu action whose data equals the path, or null when there is none.
    QAction* entryFor(const QString& path) const {
        for (QAction* a : desk_->recentMenu()->actions())
            if (a->data().toString() == path) return a;
        return nullptr;
    }

    // Clears unsaved first so that opening does not stop to ask, switches to group selection and
    // to the plan view, and redraws so pixelOf works on a current frame.
    void openDemoGeometryInPlan() {
        frame_->state().unsaved = false;
        QVERIFY(frame_->openFile("odb/geometry/demo.geo"));
        QVERIFY(frame_->runCommand(cmd::SelectGroupMode));
        if (g3GetViewMode() != G3_VIEW_PLAN) QVERIFY(frame_->runCommand(cmd::Plan));
        frame_->redraw();
    }

    void clickBuilding() {
        frame_->redraw();
        QTest::mouseClick(frame_->view()->drawingFrame(), Qt::LeftButton, {}, pixelOf(kRoofMiddle));
    }

    RecordingUi ui_;
    QtTimers timers_;
    // The timer backend installed before initTestCase, which cleanupTestCase restores.
    TimerBackend* previousTimers_ = nullptr;
    std::unique_ptr<CMainFrame> frame_;
    CDesktopConventions* desk_ = nullptr;
    QByteArray envFile_;
};

int main(int argc, char** argv) {
    // See main_window_test.cpp: the software GL driver stays loaded for the leak checker.
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY | RTLD_NODELETE);
    // The user's settings of this run live in a directory of its own, never the user's real one.
    QTemporaryDir config;
    // config lives until main returns, so the directory exists for every test and is removed
    // afterwards.
    configHome = &config;
    // Set, overwriting any existing value, before prepareProcessEnvironment and QApplication, so
    // the settings path is taken from the temporary directory.
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    prepareProcessEnvironment();
    QApplication app(argc, argv);
    DesktopWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "desktop_window_test.moc"
