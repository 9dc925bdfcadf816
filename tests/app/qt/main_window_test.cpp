// The main window on the bundled data store, under a virtual X display.
#include "app/qt/app_setup.h"
#include "app/core/commands.h"
#include "app/core/command_registry.h"
#include "app/qt/drawing_frame.h"
#include "app/qt/main_frame.h"
#include "app/qt/qt_platform.h"
#include "app/core/recovery.h"
#include "app/core/document.h"
#include "app/core/undo_stack.h"
#include "app/core/material_assign.h"
#include "app/core/time_window.h"
#include "app/qt/material_dialogs.h"
#include "app/qt/move_dialog.h"
#include "app/qt/save_dialog.h"
#include "app/qt/scene_dialogs.h"
#include "app/qt/settings_dialog.h"
#include "app/qt/vistra_view.h"
#include "env/config/environment.h"
#include "env/config/message_catalogue.h"
#include "geometry/model.h"
#include "geometry/transform.h"
#include "platform/paths.h"
#include "render/context_glx.h"
#include "render/drawarea.h"
#include "render/selection.h"
#include "render/view.h"
#include "scene/scene.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
// Xlib's macros would clash with Qt's names below.
#undef None
#undef Bool
#undef Status
#undef KeyPress
#undef KeyRelease
#undef FocusIn
#undef FocusOut
#undef Expose
#undef Unsorted

#include <algorithm>
#include <array>
#include <clocale>
#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <set>
#include <tuple>

namespace {

// Whether an image holds more than one colour.
bool notUniform(const QImage& image) {
    // A null image counts as uniform, and so does an image of a single pixel, since the only pixel
    // is the reference colour itself.
    if (image.isNull()) return false;
    // The top-left pixel is the reference; the scan stops at the first pixel that differs, so a
    // frame that is mostly drawn returns almost at once, while a blank frame is read in full.
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first) return true;
    return false;
}

// The window pixel (rows downwards) where a world point appears in the current draw area's last frame.
QPoint pixelOf(const D3Vector& p) {
    // The matrices and size come from the last frame the current draw area drew, so callers redraw
    // before asking; a point computed against an older frame lands where the old view put it.
    const G3Drawarea* area = g3CurrentDrawareaRecord();
    // The 4x4 matrices are read column-major: the element at (row, c) sits at index c * 4 + row,
    // so entries 12 to 14 hold the shift, as the move tests below rely on.
    auto mul = [](const G3GlMatrix& m, const std::array<double, 4>& v) {
        std::array<double, 4> r{};
        for (int row = 0; row < 4; ++row)
            for (int c = 0; c < 4; ++c)
                r[static_cast<std::size_t>(row)] += m[static_cast<std::size_t>(c * 4 + row)] * v[static_cast<std::size_t>(c)];
        return r;
    };
    // The point is taken with w = 1 through the modelview first and then the projection, the order
    // in which a vertex is transformed for drawing.
    const auto clip = mul(area->projection, mul(area->modelview, {p.x, p.y, p.z, 1}));
    // Dividing by the fourth clip component gives coordinates from -1 to 1 across the visible
    // area.
    const double x = clip[0] / clip[3], y = clip[1] / clip[3];
    // X runs from -1 at the left edge to +1 at the right; y is flipped so that +1 is row 0. With a
    // width of 800 and a height of 600, x = 0 gives column 400 and y = 0.5 gives (1 - 0.5) / 2 *
    // 600 = row 150.
    return QPoint(static_cast<int>(std::lround((x + 1) / 2 * area->width)),
                  static_cast<int>(std::lround((1 - y) / 2 * area->height)));
}

// A click made by the X server at a point of the screen, as a user's mouse makes it: it reaches the
// window the server finds under the pointer, whatever Qt thinks.
void serverClick(QPoint global, unsigned button) {
    // A connection of its own, to the display the environment names; without a display the click
    // is simply not made and the caller's wait for its effect runs out.
    Display* d = XOpenDisplay(nullptr);
    if (!d) return;
    // Screen -1 is the pointer's current screen; the pointer is moved first, so that the server
    // finds the window under the new position for the button events.
    XTestFakeMotionEvent(d, -1, global.x(), global.y(), 0);
    // Press and release make one click; 1 is the left button and 3 the right, as the callers pass
    // them.
    XTestFakeButtonEvent(d, button, True, 0);
    XTestFakeButtonEvent(d, button, False, 0);
    // The flush sends the queued fake events to the server before the connection is closed.
    XFlush(d);
    XCloseDisplay(d);
}

// Whether the group has a face with a point at (x, y, z) in its own coordinates.
bool hasPoint(const D3Group* g, double x, double y, double z) {
    // A null group has no points, so a failed pick reads as a plain false.
    if (!g) return false;
    // The comparison is in the group's own coordinates, without the matrices of the links above
    // it, so it finds the group that owns the corner wherever that group is placed.
    for (const D3Face& f : g->faces)
        for (const D3Point& q : f.points)
            if (std::abs(q.x - x) < 1e-6 && std::abs(q.y - y) < 1e-6 && std::abs(q.z - z) < 1e-6) return true;
    return false;
}

// Every face point of the whole model in world coordinates, rounded to a millimetre: what a save and
// a reading back must keep.
std::multiset<std::tuple<long, long, long>> worldPoints() {
    // A multiset keeps duplicates, so comparing two results checks how often each point occurs as
    // well as which points occur.
    std::multiset<std::tuple<long, long, long>> points;
    // Each root group is walked with the accumulated matrix of the links above every group it
    // reaches, so shared groups placed twice give their points twice.
    d3ForEachRootGroup([&](D3Group* root) {
        d3TraverseGroup(root, [&](D3Group* g, const D3Matrix& m) {
            for (const D3Face& f : g->faces)
                for (const D3Point& q : f.points) {
                    // The face point is taken into world coordinates through the matrix that
                    // reached this group.
                    const D3Vector w = d3TransformPoint({q.x, q.y, q.z}, m);
                    // Rounding to a millimetre lets a point survive a write and a reading back
                    // with small decimal differences: 35040.0004 becomes 35040000 and 25.265
                    // becomes 25265.
                    points.emplace(std::lround(w.x * 1000), std::lround(w.y * 1000), std::lround(w.z * 1000));
                }
            return 1;
        });
        return 1;
    });
    return points;
}

// Rounds the asked point the same way as worldPoints, so kRoofCorner shifted by one metre in x is
// looked up as (35041000, 12030000, 25265).
bool worldHas(const std::multiset<std::tuple<long, long, long>>& points, double x, double y, double z) {
    return points.count({std::lround(x * 1000), std::lround(y * 1000), std::lround(z * 1000)}) != 0;
}

// Building B1 of the demo landscape: its roof corner and the roof's middle.
constexpr D3Vector kRoofCorner{35040, 12030, 25.265};
// The middle is the point clicked in the pick tests, away from the roof's edges, so a pixel or two
// of rounding still lands on the building.
constexpr D3Vector kRoofMiddle{35049, 12036, 25.265};

} // namespace

// Qt Test runs the private slots in declaration order on the one frame_ and ui_, so every case
// starts from what the case before left: the open file, the view mode, the selection mode. Cases
// that may have changed the model clear state().unsaved, so that later opens and closes do not
// stop on a save question.
class MainWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before every other case; the backends are installed before the frame is built, so
    // that boxes raised while it starts are recorded instead of shown.
    void initTestCase() {
        // The returned font name is kept for aJapaneseFontIsChosen.
        font_ = setupApplication(*qApp);
        uiSetBackend(&ui_);
        // The timer backend in force before is kept so cleanupTestCase can put it back.
        previousTimers_ = uiSetTimerBackend(&timers_);
        // Start-up parsing runs with an empty command line, so the frame starts without a file
        // named on it.
        ParseStartCommandLine({});
        frame_ = std::make_unique<CMainFrame>();
        // Status 0 with no exit code is the start that goes on to show the window.
        const FrameStartResult start = frame_->startDrawing();
        QCOMPARE(start.status, 0);
        QVERIFY(!start.exitCode);
        frame_->show();
        // The window must be on the screen before any case draws, grabs or clicks on it.
        QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
        // Copied now because later cases clear ui_ freely;
        // theDataStoreIsFoundWhereverTheProgramStarts reads this copy.
        startBoxes_ = ui_.boxes;
    }

    void cleanupTestCase() {
        // Cleared in the same way each case clears it, then the frame goes before the backends it
        // was given are removed.
        frame_->state().unsaved = false;
        frame_.reset();
        uiSetBackend(nullptr);
        uiSetTimerBackend(previousTimers_);
    }

    // ctest also starts this case from outside data/, with ORVEN_ENV relative to that directory: the
    // store must be found all the same.
    void theDataStoreIsFoundWhereverTheProgramStarts() {
        // The recorded start-up boxes are joined into the failure message, so a failing run shows
        // what was said at start.
        QStringList captions;
        for (const MessageBoxRequest& box : startBoxes_)
            captions << QString::fromStdString(box.caption + ": " + box.text);
        QVERIFY2(startBoxes_.empty(), qPrintable(captions.join("; ")));
        QVERIFY(z3IsLoaded());
        // The message catalogue must be loaded and hold this entry, which only happens when the
        // store was found.
        QVERIFY(z3FindMessage(1326));
        // The master scene path must come out absolute even when the environment file was named
        // relative to another directory.
        const std::optional<std::string> master = e3GetEnvText(EnvKey::FILE_PATH_MASTER_SCENE);
        QVERIFY(master && platform::isAbsolutePath(*master));
        // Opening through that absolute path must succeed without any box.
        QVERIFY(frame_->openFile(*master + "/demo.scn"));
        QVERIFY(ui_.boxes.empty());
        QVERIFY(s3GetSceneCount() > 0);
        QVERIFY(!s3GetModelGroups(s3GetSceneModel(s3GetScene(0))).empty());
    }

    void numbersStayInTheCLocale() {
        // The numeric locale must stay "C", so that numbers in the data files are read and written
        // with a point as decimal separator.
        QCOMPARE(std::strcmp(std::setlocale(LC_NUMERIC, nullptr), "C"), 0);
    }

    void aJapaneseFontIsChosen() {
        // font_ starts as an empty string, so a non-empty name shows that setupApplication
        // returned one.
        QVERIFY(std::strlen(font_) > 0);
        QVERIFY(QApplication::font().family().startsWith("IPA"));
    }

    void menusCarryTheirLabelsAndOnlyBuiltCommandsAreEnabled() {
        const QList<QAction*> bar = frame_->menuBar()->actions();
        QVERIFY(bar.size() >= 5);
        // The first and third top-level entries are compared with their exact labels, mnemonic
        // included.
        QCOMPARE(bar[0]->text(), QString::fromUtf8("ﾌｧｲﾙ(&F)"));
        QCOMPARE(bar[2]->text(), QString::fromUtf8("表示(&V)"));
        QAction* open = frame_->action(cmd::OpenScene);
        QVERIFY(open);
        QVERIFY(open->isEnabled());
        QCOMPARE(frame_->action(cmd::SaveJpeg)->text(), QString::fromUtf8("JPEG形式で出力"));
        // Commands of tools that are not in this version stay disabled.
        QVERIFY(!frame_->action(cmd::Layout)->isEnabled());
        // A command id with no name in cmd is expected disabled too.
        QVERIFY(!frame_->action(32789)->isEnabled());
        // runCommand refuses a disabled command and returns false.
        QVERIFY(!frame_->runCommand(cmd::Layout));
        QVERIFY(frame_->action(cmd::Delete)->isEnabled());
    }

    void openingTheDemoSceneShowsItsNameAndDrawsIt() {
        // The path is relative, so it is resolved against the working directory the test runs in.
        QVERIFY(frame_->openFile("odb/scene/demo.scn"));
        const QString status = frame_->view()->statusPanel()->text();
        QVERIFY2(status.contains("demo.scn"), qPrintable(status));
        QVERIFY2(status.contains("SCN1"), qPrintable(status));
        QVERIFY(frame_->action(cmd::Save)->isEnabled());

        CDrawingFrame* drawing = frame_->view()->drawingFrame();
        // The drawing frame must have created its GL window before anything can be drawn in it.
        QVERIFY(drawing->glxWindow());
        // The screen as the user sees it, over the drawing frame.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                drawing->redraw();
                const QPoint origin = drawing->mapToGlobal(QPoint(0, 0));
                // Window 0 grabs from the whole screen, so this reads what the display shows over
                // the frame, not only the GL buffer.
                const QImage shot = QGuiApplication::primaryScreen()
                                        ->grabWindow(0, origin.x(), origin.y(), drawing->width(), drawing->height())
                                        .toImage();
                return notUniform(shot);
            }(),
            60000); // the first frame under the sanitizers on a loaded machine
        // The GL pixels themselves.
        int w = 0, h = 0;
        // Four bytes per pixel; w and h are filled in by the call.
        const std::vector<unsigned char> pixels = drawing->readPixels(w, h);
        QVERIFY(w > 0 && h > 0);
        bool differs = false;
        // Each pixel's first three bytes are compared with the first pixel's, so a difference only
        // in the fourth byte does not count.
        for (std::size_t i = 4; i < pixels.size() && !differs; i += 4)
            differs = std::memcmp(&pixels[i], &pixels[0], 3) != 0;
        QVERIFY(differs);
        // The terrain's material "grass" is green and textured; without its record the ground is the
        // default grey. It covers a large part of the opening view.
        std::size_t green = 0;
        // A pixel counts as green when green exceeds both red and blue by more than 25: (90, 140,
        // 80) counts, a grey such as (128, 128, 128) does not.
        for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
            const int r = pixels[i], g = pixels[i + 1], b = pixels[i + 2];
            if (g > r + 25 && g > b + 25) ++green;
        }
        const std::size_t all = pixels.size() / 4;
        // More than a fifth of the frame must be green: for 800 by 600 pixels, 480000 in all, that
        // is more than 96000.
        QVERIFY2(green * 5 > all, qPrintable(QString("%1 of %2 pixels are green").arg(green).arg(all)));
    }

    void switchingToPlanAndBackChangesTheViewMode() {
        // runCommand returns true when the command ran, and each switch is read back from the
        // renderer's own state.
        QVERIFY(frame_->runCommand(cmd::Plan));
        QCOMPARE(g3GetViewMode(), G3_VIEW_PLAN);
        QVERIFY(frame_->runCommand(cmd::Perspective));
        QCOMPARE(g3GetViewMode(), G3_VIEW_PERSPECTIVE);
        // Wireframe mode also turns texturing off, as the next check shows; texture mode turns it
        // back on.
        QVERIFY(frame_->runCommand(cmd::WireframeMode));
        QCOMPARE(g3GetFlag(G3_FLAG_WIREFRAME), 1);
        QCOMPARE(g3GetFlag(G3_FLAG_TEXTURE), 0);
        QVERIFY(frame_->runCommand(cmd::TextureMode));
        QCOMPARE(g3GetFlag(G3_FLAG_TEXTURE), 1);
    }

    // ---- selection, move, save -------------------------------------------------------------

    void aGeometryFileIsShownUnderTheDemoScenesLights() {
        // Cleared before opening, so that the open does not stop on a question about the previous
        // case's work.
        frame_->state().unsaved = false;
        QVERIFY(frame_->openFile("odb/geometry/demo.geo"));
        // Without a scene of its own the document gets the demo scene's sun and fill light, so that no
        // side of a building is left dark; the view is fitted in perspective.
        const G3Drawarea* area = g3CurrentDrawareaRecord();
        // The draw area must carry a light group of exactly the two lights checked next.
        QVERIFY(area && area->hasLightGroup);
        QCOMPARE(area->lightGroup.lights.size(), std::size_t(2));
        // The positions are compared exactly as four floats each, fourth component 0, in the order
        // the lights are stored.
        QVERIFY((area->lightGroup.lights[0].position == std::array<float, 4>{-0.4f, -0.6f, 0.7f, 0.0f}));
        QVERIFY((area->lightGroup.lights[1].position == std::array<float, 4>{0.5f, 0.4f, 0.3f, 0.0f}));
        QCOMPARE(g3GetViewMode(), int(G3_VIEW_PERSPECTIVE));
    }

    void clickingSelectsAndHighlightsTheGroupUnderTheMouse() {
        // Each pick case starts from a freshly read demo geometry, in group mode and plan view, so
        // earlier edits and view changes do not shift the building.
        openDemoGeometryInPlan();
        CDrawingFrame* drawing = frame_->view()->drawingFrame();
        // QTest delivers the click through Qt to the drawing frame, unlike serverClick, which goes
        // through the X server.
        QTest::mouseClick(drawing, Qt::LeftButton, {}, pixelOf(kRoofMiddle));
        G3SelectionEntry entry;
        QVERIFY(frame_->currentSelection(entry));
        // The group is checked through hasPoint on its own points, so the pick must return the
        // group that owns the roof corner, not some group above it.
        D3Group* building = g3GetSelGroup(entry);
        QVERIFY2(hasPoint(building, kRoofCorner.x, kRoofCorner.y, kRoofCorner.z),
                 building ? building->name.c_str() : "no group");
        const G3Drawarea* area = g3CurrentDrawareaRecord();
        // Exactly one highlight, and it names the selected group.
        QCOMPARE(area->highlights.size(), std::size_t(1));
        QCOMPARE(g3GetSelGroup(area->highlights[0]), building);

        // Up to the group of buildings and back down.
        QVERIFY(frame_->runCommand(cmd::ParentGroup));
        QVERIFY(frame_->currentSelection(entry));
        D3Group* parent = g3GetSelGroup(entry);
        QVERIFY(parent != building);
        QVERIFY(std::any_of(parent->children.begin(), parent->children.end(),
                            [&](const auto& link) { return link->child == building; }));
        QCOMPARE(g3GetSelGroup(area->highlights[0]), parent);
        // ChildGroup returns to the same building the click picked.
        QVERIFY(frame_->runCommand(cmd::ChildGroup));
        QVERIFY(frame_->currentSelection(entry));
        QCOMPARE(g3GetSelGroup(entry), building);

        // A click on nothing leaves no selection.
        QTest::mouseClick(drawing, Qt::LeftButton, {}, QPoint(1, 1));
        QVERIFY(!frame_->currentSelection(entry) || g3GetSelGroup(entry) != building);
        // ClearSelection ends any selection still left, so the last check holds in both cases.
        QVERIFY(frame_->runCommand(cmd::ClearSelection));
        QVERIFY(!frame_->currentSelection(entry));
    }

    void aClickOfTheMouseOverTheDrawingSelects() {
        openDemoGeometryInPlan();
        QVERIFY(frame_->runCommand(cmd::ClearSelection));
        CDrawingFrame* drawing = frame_->view()->drawingFrame();
        // Raised and active, so that the X server finds this window under the pointer when the
        // fake click arrives.
        frame_->raise();
        frame_->activateWindow();
        // The pixel from pixelOf is taken to screen coordinates, where the server's pointer moves.
        serverClick(drawing->mapToGlobal(pixelOf(kRoofMiddle)), 1);
        G3SelectionEntry entry;
        // The server's events reach Qt only through the event loop, so the selection is polled for
        // up to ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(frame_->currentSelection(entry), 10000);
        QVERIFY(hasPoint(g3GetSelGroup(entry), kRoofCorner.x, kRoofCorner.y, kRoofCorner.z));
    }

    void aRightClickOpensTheObjectMenuAndItsEntryTheMoveWindow() {
        openDemoGeometryInPlan();
        // Button 3, the right button, over the same roof point.
        serverClick(frame_->view()->drawingFrame()->mapToGlobal(pixelOf(kRoofMiddle)), 3);
        QMenu* menu = frame_->objectMenu();
        QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), 10000);
        // Entries of the object menu are found by the object name "obj" followed by the command
        // id.
        QAction* move = menu->findChild<QAction*>(QString("obj%1").arg(cmd::MoveRotateScale));
        QVERIFY(move && move->isEnabled());
        // A short pause with the event loop running before the second click, after the menu became
        // visible.
        QTest::qWait(200);
        // The entry's rectangle centre, taken to screen coordinates, is where the server clicks.
        serverClick(menu->mapToGlobal(menu->actionGeometry(move).center()), 1);
        QTRY_VERIFY_WITH_TIMEOUT(frame_->moveDialog()->isVisible(), 10000);
        // The move window opened on the picked building: the selection text starts with its name.
        QVERIFY(frame_->moveDialog()->editing());
        QVERIFY(frame_->moveDialog()->selectionText().startsWith("B1"));
        // Cancelling ends the edit, so later cases do not start in edit mode.
        frame_->moveDialog()->cancelEdit();
        QVERIFY(!frame_->moveDialog()->editing());
    }

    void theMoveWindowMovesTheSelectedPlacementAndFinishKeepsIt() {
        openDemoGeometryInPlan();
        // Cleared before moveBuilding queues its own answers, so no answer left from earlier is
        // used up first.
        ui_.clear();
        const D3Path path = moveBuilding();
        QVERIFY(!path.empty());
        // The matrix of the whole path, root to placement, taken before any change; index 12 holds
        // the x shift, 13 and 14 y and z.
        const D3Matrix before = d3PathMatrix(path);
        G3SelectionEntry entry;
        CMoveDialog* dialog = frame_->moveDialog();
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->editing());
        // While the window edits, the frame's shell mode is edit; finish puts it back to idle
        // further down.
        QCOMPARE(frame_->state().shellMode, SHELL_MODE_EDIT);
        QCOMPARE(dialog->windowTitle(), QString::fromUtf8("移動／回転／スケール"));
        QVERIFY(dialog->selectionText().contains(QString::fromUtf8("階層：")));
        // The shape menu is greyed while the placement is edited.
        for (QAction* a : frame_->menuBar()->actions())
            if (a->text() == QString::fromUtf8("形状生成")) QVERIFY(!a->isEnabled());

        // Widgets are looked up by object name; a null from a renamed widget ends the case with a
        // crash rather than a failed check.
        dialog->findChild<QDoubleSpinBox*>("translateX")->setValue(1.0);
        // One metre in x moves only entry 12 of the matrix by exactly 1; 13 and 14 stay.
        QTest::mouseClick(dialog->findChild<QPushButton*>("applyButton"), Qt::LeftButton);
        D3Matrix moved = d3PathMatrix(path);
        QVERIFY(std::abs(moved[12] - (before[12] + 1.0)) < 1e-9);
        QVERIFY(std::abs(moved[13] - before[13]) < 1e-9);
        QVERIFY(std::abs(moved[14] - before[14]) < 1e-9);
        // A second apply starts again from the saved matrix: still one metre.
        QTest::mouseClick(dialog->findChild<QPushButton*>("applyButton"), Qt::LeftButton);
        QVERIFY(std::abs(d3PathMatrix(path)[12] - (before[12] + 1.0)) < 1e-9);
        // Revert restores the matrix exactly, compared with ==.
        QTest::mouseClick(dialog->findChild<QPushButton*>("revertButton"), Qt::LeftButton);
        QVERIFY(d3PathMatrix(path) == before);

        // A click in the plan view with the translation row chosen writes the point's x and y.
        dialog->setClickTarget(CMoveDialog::TARGET_TRANSLATE);
        // Redrawn first, so pixelOf uses the matrices of the current frame.
        frame_->redraw();
        // A world point given at z 0; in plan view only x and y are taken, each within 5 m, as a
        // pixel covers some distance on the ground.
        frame_->clickAt(pixelOf({35100, 12100, 0}));
        QVERIFY(std::abs(dialog->values().translate.x - 35100) < 5);
        QVERIFY(std::abs(dialog->values().translate.y - 12100) < 5);
        // The click went to the move window, so the building is still selected.
        QVERIFY(frame_->currentSelection(entry)); // the click did not change the selection
        dialog->setClickTarget(CMoveDialog::TARGET_NONE);

        // Values set in code instead of through the spin boxes: one metre in x, as before.
        MoveValues values;
        values.translate = {1, 0, 0};
        dialog->setValues(values);
        QTest::mouseClick(dialog->findChild<QPushButton*>("applyButton"), Qt::LeftButton);
        // Cleared just before Finish, so that unsaved afterwards shows that Finish itself marks
        // the work.
        frame_->state().unsaved = false;
        QTest::mouseClick(dialog->findChild<QPushButton*>("finishButton"), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QVERIFY(!dialog->editing());
        QCOMPARE(frame_->state().shellMode, SHELL_MODE_IDLE);
        QVERIFY(frame_->state().unsaved);
        // Finish ends the edit and leaves no selection.
        QVERIFY(!frame_->currentSelection(entry));
        for (QAction* a : frame_->menuBar()->actions())
            if (a->text() == QString::fromUtf8("形状生成")) QVERIFY(a->isEnabled());
        // In world coordinates the corner is now one metre east, and no point is left at the old
        // corner.
        const std::multiset<std::tuple<long, long, long>> points = worldPoints();
        QVERIFY(worldHas(points, kRoofCorner.x + 1, kRoofCorner.y, kRoofCorner.z));
        QVERIFY(!worldHas(points, kRoofCorner.x, kRoofCorner.y, kRoofCorner.z));

        // Saved and read back, the model is the same.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const std::string file = dir.filePath("moved.geo").toStdString();
        // A save clears the unsaved mark.
        QVERIFY(frame_->saveFile(file));
        QVERIFY(!frame_->state().unsaved);
        // Read back, every face point and its count must match what was in memory before the save.
        QVERIFY(frame_->openFile(file));
        QCOMPARE(worldPoints(), points);
        frame_->state().unsaved = false;
    }

    void cancellingTheMoveWindowPutsThePlacementBack() {
        openDemoGeometryInPlan();
        const D3Path path = moveBuilding();
        QVERIFY(!path.empty());
        const D3Matrix before = d3PathMatrix(path);
        CMoveDialog* dialog = frame_->moveDialog();
        MoveValues values;
        // A turn of 30 in the third rotation component, so that the matrix visibly changes.
        values.rotate = {0, 0, 30};
        dialog->setValues(values);
        // apply() is called directly, not through the button.
        dialog->apply();
        QVERIFY(d3PathMatrix(path) != before);
        // Cancel puts back the matrix as it was before the edit, exactly equal.
        QTest::mouseClick(dialog->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
        QVERIFY(!dialog->editing());
        QVERIFY(d3PathMatrix(path) == before);
        QCOMPARE(frame_->state().shellMode, SHELL_MODE_IDLE);
    }

    void savingASceneFileAfterAMoveOffersToWriteItsGeometry() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The scene and the geometry it refers to are copied, so that saving writes in the
        // temporary directory and the data store stays as it is.
        for (const char* f : {"scene/demo.scn", "geometry/demo.geo", "geometry/house.geo", "geometry/tree.geo"}) {
            const QString from = QString("odb/") + f;
            // Each file keeps its own name in the copy, so the scene finds its geometry beside it.
            QVERIFY(QFile::copy(from, dir.filePath(QFileInfo(from).fileName())));
        }
        frame_->state().unsaved = false;
        QVERIFY(frame_->openFile(dir.filePath("demo.scn").toStdString()));
        QVERIFY(frame_->runCommand(cmd::Plan));
        QVERIFY(!moveBuilding().empty());
        MoveValues values;
        values.translate = {0, 2, 0};
        frame_->moveDialog()->setValues(values);
        frame_->moveDialog()->apply();
        // Finish keeps the move; the geometry is marked changed apart from the general unsaved
        // mark.
        frame_->moveDialog()->finish();
        QVERIFY(frame_->state().geometryChanged);

        // Cancel saves nothing at all.
        ui_.clear();
        // Each queued answer is taken by the next box raised.
        ui_.queueAnswer(MbAnswer::Cancel);
        // Cancel: saveFile returns false, the work stays unsaved, and the one box named the
        // geometry file beside the scene.
        QVERIFY(!frame_->saveFile(dir.filePath("demo.scn").toStdString()));
        QVERIFY(frame_->state().unsaved);
        QCOMPARE(ui_.boxes.size(), std::size_t(1));
        QVERIFY(QString::fromStdString(ui_.boxes[0].text).contains(dir.filePath("demo.geo")));
        // No writes the scene alone; the move is still only in memory, so the work stays unsaved and
        // quitting asks again.
        ui_.clear();
        // No: the save returns true, but both marks stay set.
        ui_.queueAnswer(MbAnswer::No);
        QVERIFY(frame_->saveFile(dir.filePath("demo.scn").toStdString()));
        QVERIFY(frame_->state().unsaved);
        QVERIFY(frame_->state().geometryChanged);
        // Yes writes the geometry beside the scene, then the scene.
        ui_.clear();
        // Yes: both marks clear, and the moved corner is in the model, two metres north.
        ui_.queueAnswer(MbAnswer::Yes);
        QVERIFY(frame_->saveFile(dir.filePath("demo.scn").toStdString()));
        QVERIFY(!frame_->state().unsaved);
        QVERIFY(!frame_->state().geometryChanged);
        const std::multiset<std::tuple<long, long, long>> points = worldPoints();
        QVERIFY(worldHas(points, kRoofCorner.x, kRoofCorner.y + 2, kRoofCorner.z));

        // The scene and its new geometry read back to the same points.
        QVERIFY(frame_->openFile(dir.filePath("demo.scn").toStdString()));
        QCOMPARE(worldPoints(), points);
        frame_->state().unsaved = false;
    }

    void nothingReplacesOrSavesTheGroupsOfAnEditInProgress() {
        frame_->state().unsaved = false;
        // The scene file is opened this time, not the geometry alone.
        QVERIFY(frame_->openFile("odb/scene/demo.scn"));
        QVERIFY(frame_->runCommand(cmd::Plan));
        const D3Path path = moveBuilding();
        QVERIFY(!path.empty());
        const D3Matrix before = d3PathMatrix(path);
        MoveValues values;
        values.translate = {7, 0, 0};
        frame_->moveDialog()->setValues(values);
        // A seven-metre move applied but not finished, so the edit is still in progress.
        frame_->moveDialog()->apply();
        const int scenes = s3GetSceneCount();
        // Each of these commands must be greyed and refused while the edit runs; the failing id is
        // named in the message.
        for (int id : {cmd::DeleteScene, cmd::NewSceneInFile, cmd::OpenScene, cmd::Save, cmd::SaveAs, cmd::Delete}) {
            QVERIFY2(!frame_->action(id)->isEnabled(), qPrintable(QString::number(id)));
            QVERIFY(!frame_->runCommand(id));
        }
        // The scene count is unchanged, so none of the scene commands ran.
        QCOMPARE(s3GetSceneCount(), scenes);

        // Closing asks first whether to end the edit: No keeps it and the window.
        frame_->state().unsaved = true;
        ui_.clear();
        ui_.queueAnswer(MbAnswer::No);
        // close() returns false when the window stays; the edit and the moved matrix both remain.
        QVERIFY(!frame_->close());
        QVERIFY(frame_->moveDialog()->editing());
        QVERIFY(d3PathMatrix(path) != before);
        // Yes cancels the edit before the save question, so no answer there can save it.
        ui_.clear();
        // Two answers for two boxes: Yes to ending the edit, then Cancel to the save question.
        ui_.queueAnswer(MbAnswer::Yes);
        ui_.queueAnswer(MbAnswer::Cancel);
        QVERIFY(!frame_->close());
        QCOMPARE(ui_.boxes.size(), std::size_t(2));
        QVERIFY(!frame_->moveDialog()->editing());
        QVERIFY(d3PathMatrix(path) == before);
        // With the edit over, Save is offered again.
        QVERIFY(frame_->action(cmd::Save)->isEnabled());
        frame_->state().unsaved = false;
    }

    void savingAFileGroupWritesItsContents() {
        openDemoGeometryInPlan();
        // The ridge of the house placed at (35030, 12090, 7.814).
        QTest::mouseClick(frame_->view()->drawingFrame(), Qt::LeftButton, {}, pixelOf({35034, 12093, 12.8}));
        G3SelectionEntry entry;
        QVERIFY(frame_->currentSelection(entry));
        // Climbs from the picked group until a group of file type; entry.level > 0 ends the loop
        // through a failed check if the top is reached without one.
        while (g3GetSelGroup(entry)->type != D3_GROUP_FILE) {
            QVERIFY(frame_->runCommand(cmd::ParentGroup));
            QVERIFY(frame_->currentSelection(entry));
            QVERIFY(entry.level > 0);
        }
        QTemporaryDir dir;
        const QString file = dir.filePath("house_copy.geo");
        // The file written holds the group's faces and no reference to a file of its own.
        QVERIFY(frame_->saveSelectedGroup(file.toStdString()));
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(saved.readAll());
        QVERIFY2(text.contains("FACE("), qPrintable(text.left(400)));
        QVERIFY(!text.contains("FILE("));
        // The group in memory keeps its file type after the save.
        QCOMPARE(g3GetSelGroup(entry)->type, D3_GROUP_FILE); // the group itself still stands for its file
    }

    void aMaterialChosenForAnIncludedGroupIsSaved() {
        openDemoGeometryInPlan();
        // The same ridge point of the included house as in savingAFileGroupWritesItsContents.
        QTest::mouseClick(frame_->view()->drawingFrame(), Qt::LeftButton, {}, pixelOf({35034, 12093, 12.8}));
        // The click must leave a group for the material to go to.
        AssignTarget target = frame_->currentTarget();
        QVERIFY(target.group);
        QVERIFY(frame_->runCommand(cmd::MaterialWindow));
        CMaterialSelectWindow* select = frame_->materialWindow()->selectWindow();
        // fill() lists the materials; choose returns the chosen material's number, greater than 0
        // when the name is found.
        select->fill();
        QVERIFY(select->choose("R-60") > 0);
        frame_->materialWindow()->hide();
        QTemporaryDir dir;
        const std::string file = dir.filePath("painted.geo").toStdString();
        // The material's name must appear in the saved geometry file.
        QVERIFY(frame_->saveFile(file));
        QFile saved(QString::fromStdString(file));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(saved.readAll()).contains("R-60"));
        frame_->state().unsaved = false;
    }

    void theMoveWindowNeedsAGroupSelection() {
        openDemoGeometryInPlan();
        ui_.clear();
        // A freshly opened file has no selection: the command runs, returns true, raises one box
        // and does not show the window.
        QVERIFY(frame_->runCommand(cmd::MoveRotateScale));
        QVERIFY(!frame_->moveDialog()->isVisible());
        QCOMPARE(ui_.boxes.size(), std::size_t(1));
        QVERIFY(QString::fromStdString(ui_.boxes[0].text).contains(QString::fromUtf8("セレクトされていません")));
        // In face mode a picked face does not open it either.
        QVERIFY(frame_->runCommand(cmd::SelectFaceMode));
        // In face mode the building click picks a face, and the move window is refused again with
        // one box.
        clickBuilding();
        ui_.clear();
        QVERIFY(frame_->runCommand(cmd::MoveRotateScale));
        QVERIFY(!frame_->moveDialog()->isVisible());
        QCOMPARE(ui_.boxes.size(), std::size_t(1));
        // Group mode again, checked in its menu, for the cases that follow.
        QVERIFY(frame_->runCommand(cmd::SelectGroupMode));
        QVERIFY(frame_->action(cmd::SelectGroupMode)->isChecked());
    }

    void deleteNeedsAnExplicitYes() {
        openDemoGeometryInPlan();
        clickBuilding();
        G3SelectionEntry entry;
        QVERIFY(frame_->currentSelection(entry));
        D3Group* building = g3GetSelGroup(entry);
        // The serial is read while the group is still alive; after the delete only d3IsGroupAlive
        // is asked about it, never the group itself.
        const std::uint64_t serial = building->serial;
        // Closed, Cancel and No each raise a box and leave the building alive.
        for (MbAnswer answer : {MbAnswer::Closed, MbAnswer::Cancel, MbAnswer::No}) {
            ui_.clear();
            ui_.queueAnswer(answer);
            QVERIFY(frame_->runCommand(cmd::Delete));
            QVERIFY(!ui_.boxes.empty());
            QVERIFY(d3IsGroupAlive(building, serial));
        }
        ui_.clear();
        ui_.queueAnswer(MbAnswer::Yes);
        frame_->state().unsaved = false;
        // Yes deletes it, marks the work unsaved and clears the selection.
        QVERIFY(frame_->runCommand(cmd::Delete));
        QVERIFY(!d3IsGroupAlive(building, serial));
        QVERIFY(frame_->state().unsaved);
        QVERIFY(!frame_->currentSelection(entry));
        frame_->state().unsaved = false;
    }

    // Undo puts a moved and a deleted building back as the file had them: the placement's matrix bit
    // for bit, the deleted group with its links and faces in their places (a save is byte for byte the
    // saved file), drawn and picked again; redo does it again.
    void undoPutsMovedAndDeletedBuildingsBackAsSaved() {
        // The geometry and the files it includes are copied, so the saved baseline and the later
        // save compare in one directory.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (const char* f : {"demo.geo", "house.geo", "tree.geo"})
            QVERIFY(QFile::copy(QString("odb/geometry/") + f, dir.filePath(f)));
        frame_->state().unsaved = false;
        QVERIFY(frame_->openFile(dir.filePath("demo.geo").toStdString()));
        QVERIFY(frame_->runCommand(cmd::SelectGroupMode));
        QVERIFY(frame_->runCommand(cmd::Plan));
        const std::string saved = dir.filePath("saved.geo").toStdString();
        // The baseline is the program's own save of the file as opened, so the final comparison is
        // between two saves.
        QVERIFY(frame_->saveFile(saved));
        const QByteArray original = readAll(QString::fromStdString(saved));
        // Nothing to undo right after opening and saving.
        QVERIFY(!frame_->action(cmd::Undo)->isEnabled());
        QVERIFY(frame_->action(cmd::Undo)->shortcuts().contains(QKeySequence("Ctrl+Z")));
        QVERIFY(frame_->action(cmd::Redo)->shortcuts().contains(QKeySequence("Ctrl+Shift+Z")));

        const D3Path path = moveBuilding();
        QVERIFY(!path.empty());
        // The placement's own link, the last step of the path, whose matrix undo must put back.
        D3Link* link = path.back().link;
        const D3Matrix before = link->matrix;
        MoveValues values;
        // Values such as 2/3 and 17 leave rounding in the matrix, so only putting back the stored
        // matrix, not turning the move backwards, matches bit for bit.
        values.translate = {0.1, 2.0 / 3.0, 0};
        values.rotate = {0, 0, 17};
        frame_->moveDialog()->setValues(values);
        frame_->moveDialog()->apply();
        frame_->moveDialog()->finish();
        const D3Matrix moved = link->matrix;
        QVERIFY(std::memcmp(&moved, &before, sizeof(D3Matrix)) != 0);
        QVERIFY(frame_->action(cmd::Undo)->isEnabled());
        QVERIFY(frame_->action(cmd::Undo)->text().contains(QString::fromUtf8("移動")));
        // Undo back to the saved state also clears the unsaved mark; redo sets it again.
        QVERIFY(frame_->runCommand(cmd::Undo));
        QVERIFY(std::memcmp(&link->matrix, &before, sizeof(D3Matrix)) == 0);
        QVERIFY(!frame_->state().unsaved);
        QVERIFY(frame_->runCommand(cmd::Redo));
        QVERIFY(std::memcmp(&link->matrix, &moved, sizeof(D3Matrix)) == 0);
        QVERIFY(frame_->state().unsaved);
        // Undone once more, so the delete below starts from the model as saved.
        QVERIFY(frame_->runCommand(cmd::Undo));

        clickBuilding();
        G3SelectionEntry entry;
        QVERIFY(frame_->currentSelection(entry));
        D3Group* building = g3GetSelGroup(entry);
        const std::uint64_t serial = building->serial;
        ui_.clear();
        // Answers for up to two questions the delete may raise.
        ui_.queueAnswer(MbAnswer::Yes);
        ui_.queueAnswer(MbAnswer::Yes);
        QVERIFY(frame_->runCommand(cmd::Delete));
        QVERIFY(!d3IsGroupAlive(building, serial));
        // The undo entry's text names the delete now.
        QVERIFY(frame_->action(cmd::Undo)->text().contains(QString::fromUtf8("削除")));
        // Undo brings the same group back, alive under the serial read before the delete.
        QVERIFY(frame_->runCommand(cmd::Undo));
        QVERIFY(d3IsGroupAlive(building, serial));
        QVERIFY(!frame_->state().unsaved);
        // Drawn and picked again where it was.
        clickBuilding();
        QVERIFY(frame_->currentSelection(entry));
        QCOMPARE(g3GetSelGroup(entry), building);
        const std::string after = dir.filePath("after.geo").toStdString();
        // Saved again after move, undo, delete and undo, the file matches the first save byte for
        // byte.
        QVERIFY(frame_->saveFile(after));
        QCOMPARE(readAll(QString::fromStdString(after)), original);
        frame_->state().unsaved = false;
    }

    void undoTurnsFlippedFacesBackAndPutsTheTimeBack() {
        openDemoGeometryInPlan();
        frame_->state().unsaved = false;
        QVERIFY(!moveBuilding().empty());
        // The group the move window edits, the building whose faces the flip turns.
        D3Group* building = moveEditGroup(frame_->moveDialog()->edit());
        QVERIFY(building && !building->faces.empty());
        // Point order and normals of every face below the building, as the flip turns them.
        auto faces = [building] {
            std::vector<std::vector<float>> all;
            d3ForEachGroupBelow(building, [&](D3Group* g) {
                for (const D3Face& f : g->faces) {
                    std::vector<float> v(f.normal.begin(), f.normal.end());
                    for (const D3Point& p : f.points)
                        v.insert(v.end(), {float(p.x), float(p.y), float(p.z), p.nx(), p.ny(), p.nz(), float(p.flags)});
                    all.push_back(std::move(v));
                }
                return 1;
            });
            return all;
        };
        const auto before = faces();
        // The flip changes what faces() returns.
        frame_->moveDialog()->flip();
        const auto flipped = faces();
        QVERIFY(flipped != before);
        frame_->moveDialog()->cancelEdit();
        // Cancel puts the matrix back, not the faces: the flip is what undo takes back.
        QCOMPARE(faces(), flipped);
        QVERIFY(frame_->action(cmd::Undo)->isEnabled());
        // Undo restores the faces as before the flip; redo turns them again; the last undo leaves
        // them as read.
        QVERIFY(frame_->runCommand(cmd::Undo));
        QCOMPARE(faces(), before);
        QVERIFY(frame_->runCommand(cmd::Redo));
        QCOMPARE(faces(), flipped);
        QVERIFY(frame_->runCommand(cmd::Undo));

        frame_->state().unsaved = false;
        // The scene is opened with unsaved cleared before and after, so the time change below is
        // the only change.
        QVERIFY(frame_->openFile("odb/scene/demo.scn"));
        frame_->state().unsaved = false;
        QVERIFY(frame_->runCommand(cmd::TimeWindow));
        CTimeDialog* dialog = frame_->timeDialog();
        dialog->field()->setText("8");
        // ok() returns true when the time was taken.
        QVERIFY(dialog->ok());
        QCOMPARE(frame_->currentScene()->time->value, 8.0f);
        // No command ran, yet the edit menu (and so Ctrl+Z) offers the time change.
        QVERIFY(frame_->action(cmd::Undo)->isEnabled());
        QVERIFY(frame_->action(cmd::Undo)->text().contains(QString::fromUtf8("経年変化")));
        // Undo puts back the time of 0 in the scene and in the draw area, and clears the unsaved
        // mark.
        QVERIFY(frame_->runCommand(cmd::Undo));
        QCOMPARE(frame_->currentScene()->time->value, 0.0f);
        QCOMPARE(g3CurrentDrawareaRecord()->sceneTime, 0.0f);
        QVERIFY(!frame_->state().unsaved);
        // Redo sets 8 again in the draw area.
        QVERIFY(frame_->runCommand(cmd::Redo));
        QCOMPARE(g3CurrentDrawareaRecord()->sceneTime, 8.0f);
        frame_->state().unsaved = false;
    }

    void theMaterialWindowColoursTheSelectionAndRedrawsOnce() {
        openDemoGeometryInPlan();
        clickBuilding();
        AssignTarget target = frame_->currentTarget();
        // Group mode gives a group target for the material window.
        QCOMPARE(target.mode, SELECT_GROUP);
        QVERIFY(target.group);
        QVERIFY(frame_->runCommand(cmd::MaterialWindow));
        CMaterialWindow* window = frame_->materialWindow();
        QVERIFY(window->isVisible());
        // The colour radio button switches the window to colour mode.
        window->findChild<QRadioButton*>("colourRadio")->click();
        QVERIFY(window->state().colourMode);

        // The redraw count before the slider steps, to show that the three steps cause a single
        // redraw.
        const int redraws = frame_->view()->drawingFrame()->redrawCount();
        // Three steps in a row: each recolours at once, the frame is drawn once after the last.
        window->scroll(0, ScrollCode::PageLeft);
        window->scroll(0, ScrollCode::PageLeft);
        window->scroll(1, ScrollCode::ThumbTrack, 20);
        QCOMPARE(window->pendingRedraws(), 3);
        // The red slider's value after the page steps, read back instead of assumed.
        const int red = window->state().sliders[0];
        QCOMPARE(window->sliderText(0), QString::fromStdString(sliderText(red)));
        // Each face gets the colour flag and slider value * 0.01 per channel: slider 1 at 20 gives
        // green 0.2.
        for (const D3Face& f : target.group->faces) {
            QVERIFY(f.flags & D3_FACE_COLOR);
            QCOMPARE(f.color[0], red * 0.01f);
            QCOMPARE(f.color[1], 0.2f);
        }
        QCOMPARE(frame_->view()->drawingFrame()->redrawCount(), redraws);
        // The pending redraws run on the timers installed in initTestCase; the test waits up to
        // five seconds for them to drain to a single redraw.
        QTRY_COMPARE_WITH_TIMEOUT(window->pendingRedraws(), 0, 5000);
        QCOMPARE(frame_->view()->drawingFrame()->redrawCount(), redraws + 1);
        QVERIFY(frame_->state().unsaved);

        // The faces come back as they were when the window took up the selection.
        QCOMPARE(window->undoColours(), static_cast<int>(target.group->faces.size()));
        for (const D3Face& f : target.group->faces)
            QVERIFY(!(f.flags & D3_FACE_COLOR));
        QCOMPARE(window->undoColours(), 0);

        // A material from the list takes over the colour.
        CMaterialSelectWindow* select = window->selectWindow();
        select->fill();
        // The list is the paint chart of mat_1.mtl.
        QVERIFY(!select->list()->findItems("N-50", Qt::MatchExactly).isEmpty());
        // The chosen material goes to the group and to each of its faces, and clears their colour
        // flag.
        const int paint = select->choose("R-60");
        QVERIFY(paint > 0);
        QCOMPARE(target.group->material, paint);
        for (const D3Face& f : target.group->faces) {
            QVERIFY(!(f.flags & D3_FACE_COLOR));
            QCOMPARE(f.material, paint);
        }
        window->hide();
        frame_->state().unsaved = false;
    }

    void theGroundBoxMarksTheGroup() {
        openDemoGeometryInPlan();
        clickBuilding();
        AssignTarget target = frame_->currentTarget();
        QVERIFY(target.group);
        QVERIFY(frame_->runCommand(cmd::MaterialWindow));
        CGroundBox* box = frame_->materialWindow()->groundBox();
        // The box starts unchecked for a group without the marker; a click checks it and adds the
        // marker.
        QCOMPARE(box->checkState(), Qt::Unchecked);
        box->click();
        QCOMPARE(box->checkState(), Qt::Checked);
        QVERIFY(hasGroundMarker(target.group));
        box->click(); // the third state takes the marker off again
        QCOMPARE(box->checkState(), Qt::Unchecked);
        QVERIFY(!hasGroundMarker(target.group));
        frame_->materialWindow()->hide();
        frame_->state().unsaved = false;
    }

    void theObjectMenuOffersWhatIsBuilt() {
        openDemoGeometryInPlan();
        clickBuilding();
        QMenu* menu = frame_->objectMenu();
        // Entries are found by "obj" followed by the id; a null from a missing entry ends the case
        // at the first use.
        auto find = [&](int id) { return menu->findChild<QAction*>(QString("obj%1").arg(id)); };
        QVERIFY(find(cmd::SolidInfo) && find(cmd::SolidInfo)->isEnabled());
        QVERIFY(find(cmd::MoveRotateScale)->isEnabled());
        QVERIFY(find(cmd::AimAtObject)->isEnabled());
        QVERIFY(!find(32923)->isEnabled()); // cutters come with their own tool
        QVERIFY(!find(32955)->isEnabled()); // link-matrix information has no handler
        ui_.clear();
        // SolidInfo raises one box whose text includes the face count of the selected building.
        QVERIFY(frame_->runCommand(cmd::SolidInfo));
        QCOMPARE(ui_.boxes.size(), std::size_t(1));
        QVERIFY(QString::fromStdString(ui_.boxes[0].text).contains(QString::fromUtf8("面数: 6")));
    }

    void theObjectMenuTurnsTheCameraToAndFromTheObject() {
        frame_->state().unsaved = false;
        QVERIFY(frame_->openFile("odb/scene/demo.scn"));
        QVERIFY(frame_->runCommand(cmd::Plan));
        // The building is picked in plan view; the selection is kept for the perspective commands
        // below.
        clickBuilding();
        // Camera commands need the perspective view; the selection stays across the switch.
        QVERIFY(frame_->runCommand(cmd::AimAtObject));
        QVERIFY(frame_->runCommand(cmd::Perspective));
        G3Camera start;
        QVERIFY(g3GetCameraPers(start) == 1);
        // B1 stands from z 10.265 to the roof at 25.265 over x 35040..35058, y 12030..12042.
        QVERIFY(frame_->runCommand(cmd::AimAtObject));
        G3Camera aimed;
        QVERIFY(g3GetCameraPers(aimed) == 1);
        QCOMPARE(aimed.eye.x, start.eye.x);
        QVERIFY(std::abs(aimed.centre.x - 35049) < 1e-6 && std::abs(aimed.centre.y - 12036) < 1e-6);
        QVERIFY(std::abs(aimed.centre.z - 17.765) < 1e-6);

        // Looking back puts the eye at the roof's middle height 25.265 over x 35049 and aims at
        // where the eye was.
        QVERIFY(frame_->runCommand(cmd::LookBackFromObject));
        G3Camera back;
        QVERIFY(g3GetCameraPers(back) == 1);
        QVERIFY(std::abs(back.eye.x - 35049) < 1e-6 && std::abs(back.eye.z - 25.265) < 1e-6);
        QCOMPARE(back.centre.x, aimed.eye.x);
        QCOMPARE(back.centre.y, aimed.eye.y);

        // Viewing from the object puts the eye at the building's y of 12036 and keeps the
        // direction of the look-back view, compared in x and z.
        QVERIFY(frame_->runCommand(cmd::ViewFromObject));
        G3Camera from;
        QVERIFY(g3GetCameraPers(from) == 1);
        QVERIFY(std::abs(from.eye.y - 12036) < 1e-6);
        // The same direction as before.
        QVERIFY(std::abs((from.centre.x - from.eye.x) - (back.centre.x - back.eye.x)) < 1e-6);
        QVERIFY(std::abs((from.centre.z - from.eye.z) - (back.centre.z - back.eye.z)) < 1e-6);
        frame_->state().unsaved = false;
    }

    // ---- scene file commands --------------------------------------------------------------------

    void theTimeWindowSetsTheSceneTime() {
        frame_->state().unsaved = false;
        QVERIFY(frame_->openFile("odb/scene/demo.scn"));
        frame_->state().unsaved = false;
        QVERIFY(frame_->runCommand(cmd::TimeWindow));
        CTimeDialog* dialog = frame_->timeDialog();
        QVERIFY(dialog->isVisible());
        // The window opens showing the scene's time, 0 in the demo scene.
        QCOMPARE(dialog->field()->text(), QString("0"));
        dialog->field()->setText("5");
        // Return in the field accepts like OK: the window closes and the time goes to the draw
        // area and the scene.
        QTest::keyClick(dialog->field(), Qt::Key_Return); // Enter in the field is OK
        QVERIFY(!dialog->isVisible());
        QCOMPARE(g3CurrentDrawareaRecord()->sceneTime, 5.0f);
        QCOMPARE(frame_->currentScene()->time->value, 5.0f);
        QVERIFY(frame_->state().unsaved);
        // The time already set, and one out of range, keep the window open and change nothing.
        QVERIFY(frame_->runCommand(cmd::TimeWindow));
        QCOMPARE(dialog->field()->text(), QString("5"));
        // "5" equals the time set; -1 is below range; 1000000000 is above 999999999; "abc" is no
        // number; "2.5" is no whole number. None is taken.
        for (const char* text : {"5", "-1", "1000000000", "abc", "2.5"}) {
            ui_.clear();
            dialog->field()->setText(text);
            QVERIFY(!dialog->ok());
            QVERIFY(dialog->isVisible());
            QCOMPARE(frame_->currentScene()->time->value, 5.0f);
            // Text that is no time says so, naming the field and the form; the time already set
            // only beeps.
            if (std::strcmp(text, "5") == 0) {
                QVERIFY(ui_.boxes.empty());
                continue;
            }
            QCOMPARE(ui_.boxes.size(), std::size_t(1));
            const QString message = QString::fromStdString(ui_.boxes[0].text);
            QVERIFY2(message.contains(QString::fromUtf8("時間 (年)")) && message.contains("999999999") &&
                         message.contains(QString::fromUtf8(text)),
                     qPrintable(message));
        }
        // A valid new time is taken through ok().
        ui_.clear();
        dialog->field()->setText("12");
        QVERIFY(dialog->ok());
        QCOMPARE(frame_->currentScene()->time->value, 12.0f);
        // Cancel puts back the time read on opening when it has changed meanwhile.
        QVERIFY(frame_->runCommand(cmd::TimeWindow));
        // The time is changed in the scene directly while the window is open; Cancel must put back
        // the 12 read on opening.
        timeWindowApply(frame_->currentScene(), 20);
        dialog->cancel();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(frame_->currentScene()->time->value, 12.0f);
        QCOMPARE(g3CurrentDrawareaRecord()->sceneTime, 12.0f);
        // Another scene made current while the window is open keeps its own time.
        QVERIFY(frame_->runCommand(cmd::TimeWindow));
        // A new scene made current closes the window; its own time is changed to 30 and a later
        // Cancel leaves it.
        QVERIFY(frame_->runCommand(cmd::NewSceneInFile));
        QVERIFY(!dialog->isVisible());
        const float fresh = frame_->currentScene()->time->value;
        timeWindowApply(frame_->currentScene(), 30);
        dialog->cancel();
        QCOMPARE(frame_->currentScene()->time->value, 30.0f);
        // The new scene did not already have 30, so the 30 kept is the change.
        QVERIFY(fresh != 30.0f);
        frame_->state().unsaved = false;
    }

    void theGridWindowSwitchesTheGrid() {
        QVERIFY(frame_->runCommand(cmd::Grid));
        CGridDialog* grid = frame_->gridDialog();
        // The grid window opens with the grid off and a spacing of 1.0.
        QVERIFY(grid->offButton()->isChecked());
        QCOMPARE(grid->field()->text(), QString("1.0"));
        grid->field()->setText("2.5");
        // On takes the spacing typed in the field: 2.5.
        grid->onButton()->click();
        QCOMPARE(g3GetFlag(G3_FLAG_GRID), 1);
        QCOMPARE(g3GetGridSpace(), 2.5);
        grid->offButton()->click();
        grid->field()->setText("0.00001"); // too small: the grid comes on at the spacing in force
        grid->onButton()->click();
        QCOMPARE(g3GetFlag(G3_FLAG_GRID), 1);
        QCOMPARE(g3GetGridSpace(), 2.5);
        grid->offButton()->click();
        // Off clears the grid flag; ok() closes the window.
        QCOMPARE(g3GetFlag(G3_FLAG_GRID), 0);
        grid->ok();
        QVERIFY(!grid->isVisible());
    }

    void scenesAreAddedChosenAndDeleted() {
        QVERIFY(frame_->openFile("odb/scene/demo.scn"));
        // Scenes are numbered from 0, so the new scene takes index scenes and becomes current.
        const int scenes = s3GetSceneCount();
        QVERIFY(frame_->runCommand(cmd::NewSceneInFile));
        QCOMPARE(s3GetSceneCount(), scenes + 1);
        QCOMPARE(frame_->state().currentScene, scenes);
        QVERIFY(frame_->view()->statusPanel()->text().contains(QString::fromStdString(s3GetScene(scenes)->name)));
        QVERIFY(frame_->runCommand(cmd::SceneChoice));
        CSceneChoiceDialog* choice = frame_->sceneChoiceDialog();
        QCOMPARE(choice->list()->count(), scenes + 1);
        // Row 1 chosen and accepted makes scene 1 current, which the status panel names.
        choice->list()->setCurrentRow(1);
        QVERIFY(choice->ok());
        QCOMPARE(frame_->state().currentScene, 1);
        QVERIFY(frame_->view()->statusPanel()->text().contains("SCN2"));
        // Deleting asks, naming the scene; only an explicit Yes deletes.
        for (MbAnswer answer : {MbAnswer::No, MbAnswer::Closed}) {
            ui_.clear();
            ui_.queueAnswer(answer);
            QVERIFY(frame_->runCommand(cmd::DeleteScene));
            QCOMPARE(s3GetSceneCount(), scenes + 1);
            QCOMPARE(ui_.boxes.size(), std::size_t(1));
            QCOMPARE(ui_.boxes[0].buttons, MbButtons::YesNo);
            QVERIFY(QString::fromStdString(ui_.boxes[0].text).contains("SCN2"));
        }
        ui_.clear();
        // Yes deletes the current scene.
        ui_.queueAnswer(MbAnswer::Yes);
        QVERIFY(frame_->runCommand(cmd::DeleteScene));
        QCOMPARE(s3GetSceneCount(), scenes);
        // A new scene file holds one scene, which cannot be deleted: nothing to ask.
        frame_->state().unsaved = false;
        // NewScene starts a file of one scene; deleting it raises no box and removes nothing.
        QVERIFY(frame_->runCommand(cmd::NewScene));
        QCOMPARE(s3GetSceneCount(), 1);
        ui_.clear();
        QVERIFY(frame_->runCommand(cmd::DeleteScene));
        QCOMPARE(s3GetSceneCount(), 1);
        QVERIFY(ui_.boxes.empty());
        frame_->state().unsaved = false;
    }

    void whileCtrlIsHeldNoKeyReachesTheMainWindow() {
        // Either the switch runs or the view is already in perspective.
        QVERIFY(frame_->runCommand(cmd::Perspective) || g3GetViewMode() == G3_VIEW_PERSPECTIVE);
        CDrawingFrame* drawing = frame_->view()->drawingFrame();
        frame_->activateWindow();
        drawing->setFocus();
        // Keys go to the focused drawing frame through the window.
        QTRY_VERIFY(drawing->hasFocus());
        G3Camera before;
        QVERIFY(g3GetCameraPers(before) == 1);
        QWindow* window = frame_->windowHandle();
        // With Ctrl held the key filter reports it, and an arrow key leaves the camera where it
        // was.
        QTest::keyPress(window, Qt::Key_Control);
        QVERIFY(frame_->keyFilter().ctrlHeld());
        QTest::keyClick(window, Qt::Key_Left);
        G3Camera held;
        QVERIFY(g3GetCameraPers(held) == 1);
        QCOMPARE(held.eye.x, before.eye.x);
        QCOMPARE(held.eye.y, before.eye.y);
        // Once Ctrl is released, the same arrow key moves the eye.
        QTest::keyRelease(window, Qt::Key_Control);
        QVERIFY(!frame_->keyFilter().ctrlHeld());
        QTest::keyClick(window, Qt::Key_Left);
        G3Camera released;
        QVERIFY(g3GetCameraPers(released) == 1);
        QVERIFY(released.eye.x != before.eye.x || released.eye.y != before.eye.y);
    }

    // The program's own command keys pass the Ctrl filter: Ctrl+Z undoes and Ctrl+Y redoes, while
    // other Ctrl combinations stay swallowed.
    void ctrlZAndCtrlYReachUndoAndRedo() {
        CDrawingFrame* drawing = frame_->view()->drawingFrame();
        frame_->activateWindow();
        drawing->setFocus();
        QTRY_VERIFY(drawing->hasFocus());
        // The step's lambdas capture this local, so the history is cleared before the case returns
        // and the local goes away.
        int value = 0;
        Document& doc = frame_->core().document();
        // A change is opened, the value changed, the step recorded with its undo and redo
        // functions, and the change closed under one name.
        doc.beginChange();
        value = 1;
        doc.record("試し", std::make_unique<FunctionStep>([&] { value = 0; return true; },
                                                        [&] { value = 1; return true; }));
        doc.endChange("試し");
        // The menus are updated so that the undo entry is enabled for its shortcut.
        frame_->updateMenus();
        QWindow* window = frame_->windowHandle();
        QTest::keyPress(window, Qt::Key_Control);
        // Ctrl+Z runs the undo function, 0; Ctrl+Y the redo function, 1.
        QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(value, 0);
        QTest::keyClick(window, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(value, 1);
        // With nothing left to redo, Ctrl+Shift+Z changes nothing; after another undo it redoes.
        QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(value, 1); // nothing left to redo
        QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(value, 0);
        QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(value, 1);
        QTest::keyRelease(window, Qt::Key_Control);
        // The history is emptied so no step with a captured local remains.
        doc.history().clear();
        frame_->state().unsaved = false;
    }

    void textFieldsKeepTheirCtrlKeys() {
        QVERIFY(frame_->runCommand(cmd::TimeWindow));
        CTimeDialog* dialog = frame_->timeDialog();
        // The dialog must be on the screen before it takes focus.
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        dialog->activateWindow();
        QLineEdit* field = dialog->field();
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        field->setText("1234");
        QWindow* window = dialog->windowHandle();
        // Ctrl+A selects the whole text, so that typing replaces it.
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(field->selectedText(), QString("1234"));
        QTest::keyClick(window, Qt::Key_7);
        QCOMPARE(field->text(), QString("7"));
        // Copy and paste.
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_End);
        QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(field->text(), QString("77"));
        // Ctrl pressed and released inside the dialog leaves the main window's filter not holding
        // it.
        QVERIFY(!frame_->keyFilter().ctrlHeld());
        // Cancelled, so the time stays as it was.
        dialog->cancel();
    }

    void closingWithUnsavedWorkAsksAndCancelKeepsTheWindow() {
        frame_->state().unsaved = true;
        ui_.clear();
        // Closed, as when the box is shut without a button, keeps the window like Cancel.
        ui_.queueAnswer(MbAnswer::Closed);
        QVERIFY(!frame_->close());
        QVERIFY(frame_->isVisible());
        QCOMPARE(ui_.boxes.size(), std::size_t(1));
        // The unsaved-work question offers Yes, No and Cancel.
        QCOMPARE(ui_.boxes[0].buttons, MbButtons::YesNoCancel);
        ui_.clear();
    }

    void helpOpensTheJapaneseHelpText() {
        ui_.clear();
        // Help records one file to show instead of showing it; the path ends with the help text's
        // name.
        QVERIFY(frame_->runCommand(cmd::Help));
        QCOMPARE(ui_.files.size(), std::size_t(1));
        QVERIFY(QString::fromStdString(ui_.files[0].path).endsWith("mainfrm.txt"));
        // A viewer of its own shows the file read-only, and its text must hold a known sentence.
        CTextViewer viewer;
        QVERIFY(viewer.showFile(ui_.files[0].path, "ヘルプ"));
        QVERIFY(viewer.isReadOnly());
        QVERIFY(viewer.toPlainText().contains(QString::fromUtf8("左ボタンでドラッグ")));
    }

    void dragOrbitsTheCamera() {
        G3Camera before;
        QVERIFY(g3GetCameraPers(before) == 1);
        CDrawingFrame* drawing = frame_->view()->drawingFrame();
        // The spy counts the frame's navigated signal; one drag must emit it once.
        QSignalSpy spy(drawing, &CDrawingFrame::navigated);
        // The drag goes to the frame's first child widget.
        QWidget* target = drawing->findChild<QWidget*>();
        QVERIFY(target);
        QTest::mousePress(target, Qt::LeftButton, {}, QPoint(100, 100));
        // The move carries the held left button and lies 60 pixels right of the press, sent
        // straight to the widget.
        QMouseEvent move(QEvent::MouseMove, QPointF(160, 100), target->mapToGlobal(QPointF(160, 100)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(160, 100));
        QCOMPARE(spy.count(), 1);
        G3Camera after;
        QVERIFY(g3GetCameraPers(after) == 1);
        QVERIFY(after.eye.x != before.eye.x || after.eye.y != before.eye.y);
    }

    void arrowKeysMoveTheView() {
        QVERIFY(frame_->runCommand(cmd::Perspective) || g3GetViewMode() == G3_VIEW_PERSPECTIVE);
        CDrawingFrame* drawing = frame_->view()->drawingFrame();
        G3Camera before;
        QVERIFY(g3GetCameraPers(before) == 1);
        // Left orbits: the look-at point's x stays, the eye moves, and the distance stays within a
        // millionth of itself.
        QTest::keyClick(drawing, Qt::Key_Left);
        G3Camera orbited;
        QVERIFY(g3GetCameraPers(orbited) == 1);
        // An orbit keeps the look-at point and the distance and moves the eye.
        QCOMPARE(orbited.centre.x, before.centre.x);
        QVERIFY(orbited.eye.x != before.eye.x || orbited.eye.y != before.eye.y);
        const auto dist = [](const G3Camera& c) {
            return std::hypot(c.eye.x - c.centre.x, c.eye.y - c.centre.y, c.eye.z - c.centre.z);
        };
        QVERIFY(std::abs(dist(orbited) - dist(before)) < 1e-6 * dist(before));
        // PageUp zooms, either narrowing the angle or shortening the distance.
        QTest::keyClick(drawing, Qt::Key_PageUp);
        G3Camera zoomed;
        QVERIFY(g3GetCameraPers(zoomed) == 1);
        QVERIFY(zoomed.angle < orbited.angle || dist(zoomed) < dist(orbited));
        // Shift with Right pans, moving the look-at point.
        QTest::keyClick(drawing, Qt::Key_Right, Qt::ShiftModifier);
        G3Camera panned;
        QVERIFY(g3GetCameraPers(panned) == 1);
        QVERIFY(panned.centre.x != zoomed.centre.x || panned.centre.y != zoomed.centre.y);
    }

    void theScannerEntryRunsTheConfiguredProgram() {
        ui_.clear();
        // An empty setting raises one box and starts nothing.
        e3ParseEnvLine("SCANNER = ");
        QVERIFY(frame_->runCommand(cmd::Scanner));
        QCOMPARE(ui_.boxes.size(), std::size_t(1)); // not set: said so
        QTemporaryDir dir;
        const QString marker = dir.filePath("scanned");
        // The program is started and the test waits up to ten seconds for the file it creates.
        e3ParseEnvLine("SCANNER = /usr/bin/touch \"" + marker.toStdString() + "\"");
        ui_.clear();
        QVERIFY(frame_->runCommand(cmd::Scanner));
        QVERIFY(ui_.boxes.empty());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);
        // A program that cannot run raises one box.
        e3ParseEnvLine("SCANNER = /no/such/scanner");
        QVERIFY(frame_->runCommand(cmd::Scanner));
        QCOMPARE(ui_.boxes.size(), std::size_t(1));
        // Set back to empty for later cases.
        e3ParseEnvLine("SCANNER = ");
    }

    void theSettingsWindowEditsTheEnvironmentFile() {
        QVERIFY(frame_->runCommand(cmd::Settings));
        CSettingsDialog* settings = frame_->settingsDialog();
        QVERIFY(settings->isVisible());
        // The window edits the environment file named odbms.set, whose text holds HOME_PATH.
        QVERIFY(QString::fromStdString(settings->path()).endsWith("odbms.set"));
        QVERIFY(settings->editor()->toPlainText().contains("HOME_PATH"));
        QTemporaryDir dir;
        const std::string copy = dir.filePath("odbms.set").toStdString();
        // A line with an unknown key is added to the editor's text.
        settings->editor()->appendPlainText("NO_SUCH_KEY = 1");
        // A line the reader would not take is asked about; Cancel writes nothing.
        ui_.clear();
        ui_.queueAnswer(MbAnswer::Cancel);
        // With Cancel, saveTo returns false and no file is created; the box names the unknown key.
        QVERIFY(!settings->saveTo(copy));
        QVERIFY(!QFile::exists(QString::fromStdString(copy)));
        QVERIFY(QString::fromStdString(ui_.boxes[0].text).contains("NO_SUCH_KEY"));
        ui_.clear();
        // With Ok the text is written, ending with the added line and a newline.
        ui_.queueAnswer(MbAnswer::Ok);
        QVERIFY(settings->saveTo(copy));
        QFile saved(QString::fromStdString(copy));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(saved.readAll());
        QVERIFY(text.contains("HOME_PATH") && text.endsWith("NO_SUCH_KEY = 1\n"));
        settings->hide();
    }

    // The environment editor and the text windows show the keys as written: in their font the "_" of
    // CLEAR_COLOR sits nearer its own letters than the capitals of the line below, so that it does
    // not read as a mark over the next line.
    void keysWithUnderscoresAreShownAsWritten() {
        QVERIFY(frame_->runCommand(cmd::Settings));
        CSettingsDialog* settings = frame_->settingsDialog();
        QVERIFY(settings->editor()->toPlainText().contains("CLEAR_COLOR"));
        CTextViewer viewer;
        for (QWidget* text : {static_cast<QWidget*>(settings->editor()), static_cast<QWidget*>(&viewer)}) {
            const QFontMetrics metrics(text->font());
            // The first and last inked rows of a glyph drawn with its baseline at the font's ascent.
            auto rows = [&](const QString& glyph) {
                QImage image(metrics.horizontalAdvance(glyph) + 8, metrics.height() * 3, QImage::Format_RGB32);
                image.fill(Qt::white);
                QPainter painter(&image);
                painter.setFont(text->font());
                painter.setPen(Qt::black);
                painter.drawText(QPointF(4, metrics.ascent()), glyph);
                painter.end();
                int first = -1, last = -1;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                        if (qGray(image.pixel(x, y)) < 160) {
                            if (first < 0) first = y;
                            last = y;
                        }
                return std::make_pair(first, last);
            };
            const auto [capTop, capBottom] = rows("C");
            const auto [lineTop, lineBottom] = rows("_");
            QVERIFY(capTop >= 0);
            QVERIFY2(lineTop >= 0, qPrintable(text->font().family() + ": no \"_\" to be seen"));
            // ownGap runs from the bottom of "C" to the top of "_"; nextGap from the bottom of "_"
            // to the top of a "C" one line height lower. With "C" on rows 3..14, "_" on 16..17 and
            // a height of 20, these are 2 and 6.
            const int ownGap = lineTop - capBottom;
            const int nextGap = capTop + metrics.height() - lineBottom;
            QVERIFY2(ownGap < nextGap, qPrintable(QString("%1: %2 below its letters, %3 above the next line")
                                                      .arg(text->font().family()).arg(ownGap).arg(nextGap)));
        }
        settings->hide();
    }

    void aNameTypedWithoutExtensionGetsTheKindsOwn() {
        QTemporaryDir dir;
        // askSaveFileName blocks in its modal dialog, so the answer is scheduled beforehand and
        // runs inside that dialog's event loop, retrying until the dialog is the active modal
        // widget.
        auto answer = [&](const QString& name) {
            QTimer::singleShot(0, [&, name] {
                QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()));
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                dialog->selectFile(dir.filePath(name));
                QMetaObject::invokeMethod(dialog, "accept"); // the Save button's slot
            });
        };
        answer("plain");
        // A name typed without extension gets the given one; a name with its extension keeps it.
        QCOMPARE(askSaveFileName(frame_.get(), "t", dir.path(), "*.geo", "geo"), dir.filePath("plain.geo"));
        answer("named.scn");
        QCOMPARE(askSaveFileName(frame_.get(), "t", dir.path(), "*.scn", "scn"), dir.filePath("named.scn"));
    }

    void timersRepeatUntilKilled() {
        QtTimers timers;
        int fired = 0;
        // Timer 7 fires every 10 ms; the callback kills its own timer on the third call.
        timers.setTimer(7, 10, [&](int id) {
            QCOMPARE(id, 7);
            if (++fired == 3) timers.killTimer(7);
        });
        QTRY_COMPARE_WITH_TIMEOUT(fired, 3, 10000);
        QVERIFY(!timers.isRunning(7));
        // 50 ms later the count is still 3, so the kill inside the callback stopped it.
        QTest::qWait(50);
        QCOMPARE(fired, 3);
    }

    void saveAsWritesACopyThatStandsOnItsOwn() {
        QTemporaryDir from, to;
        QVERIFY(from.isValid() && to.isValid());
        for (const char* f : {"scene/demo.scn", "geometry/demo.geo", "geometry/house.geo", "geometry/tree.geo"}) {
            const QString source = QString("odb/") + f;
            QVERIFY(QFile::copy(source, from.filePath(QFileInfo(source).fileName())));
        }
        // Unedited, the data store's scene saved elsewhere takes its model along: a scene outside the
        // master collection finds its geometry only beside it.
        const QByteArray master = readAll("odb/geometry/demo.geo");
        frame_->state().unsaved = false;
        QVERIFY(frame_->openFile("odb/scene/demo.scn"));
        const std::multiset<std::tuple<long, long, long>> unedited = worldPoints();
        ui_.clear();
        // Saved elsewhere with no question, the scene takes a copy of its model named after it,
        // and reads back to the same points.
        QVERIFY(frame_->saveFile(to.filePath("plain.scn").toStdString()));
        QVERIFY(ui_.boxes.empty());
        QVERIFY(QFile::exists(to.filePath("plain.geo")));
        QCOMPARE(readAll("odb/geometry/demo.geo"), master);
        QVERIFY(frame_->openFile(to.filePath("plain.scn").toStdString()));
        QVERIFY(!unedited.empty());
        QCOMPARE(worldPoints(), unedited);

        const QByteArray original = readAll(from.filePath("demo.geo"));
        QVERIFY(frame_->openFile(from.filePath("demo.scn").toStdString()));
        // Two metres north, through the move window.
        moveBuildingBy(2);

        // The copy of the model takes the new scene's name; nothing is asked while the name is free.
        ui_.clear();
        const QString plan = to.filePath("plan.scn");
        // The new name is free, so nothing is asked; the marks clear, the frame takes the new
        // path, and the model in the first directory is unchanged.
        QVERIFY(frame_->saveFile(plan.toStdString()));
        QVERIFY(ui_.boxes.empty());
        QVERIFY(!frame_->state().unsaved);
        QVERIFY(!frame_->state().geometryChanged);
        QCOMPARE(QString::fromStdString(frame_->state().filePath), plan);
        QCOMPARE(readAll(from.filePath("demo.geo")), original);
        QVERIFY(QFile::exists(to.filePath("plan.geo")));
        const QString sceneText = QString::fromUtf8(readAll(plan));
        // The saved scene refers to the copy under the new name, not the first model.
        QVERIFY2(sceneText.contains("plan.geo\")") && !sceneText.contains("\"demo.geo\""), qPrintable(sceneText));
        const std::multiset<std::tuple<long, long, long>> points = worldPoints();
        QVERIFY(worldHas(points, kRoofCorner.x, kRoofCorner.y + 2, kRoofCorner.z));
        // Reopened (from elsewhere, the original files gone), the copy shows exactly what was saved.
        QVERIFY(from.remove());
        QVERIFY(frame_->openFile(plan.toStdString()));
        QCOMPARE(worldPoints(), points);

        // A Save of the copy writes its own model, after the usual question.
        moveBuildingBy(3);
        ui_.clear();
        ui_.queueAnswer(MbAnswer::Yes);
        QVERIFY(frame_->saveFile(plan.toStdString()));
        QVERIFY(QString::fromStdString(ui_.boxes.at(0).text).contains(to.filePath("plan.geo")));

        // An existing file of the copy's name is replaced only when the user says so: No keeps it and
        // takes a free name.
        moveBuildingBy(1);
        QFile keep(to.filePath("other.geo"));
        QVERIFY(keep.open(QIODevice::WriteOnly) && keep.write("# keep me\n") > 0);
        keep.close();
        ui_.clear();
        ui_.queueAnswer(MbAnswer::No);
        // No keeps the file of that name and writes the model as other-2.geo, which the scene
        // refers to.
        QVERIFY(frame_->saveFile(to.filePath("other.scn").toStdString()));
        QCOMPARE(ui_.boxes.size(), std::size_t(1));
        QCOMPARE(ui_.boxes[0].buttons, MbButtons::YesNoCancel);
        QCOMPARE(readAll(to.filePath("other.geo")), QByteArray("# keep me\n"));
        QVERIFY(QString::fromUtf8(readAll(to.filePath("other.scn"))).contains("other-2.geo"));
        const std::multiset<std::tuple<long, long, long>> moved = worldPoints();
        QVERIFY(worldHas(moved, kRoofCorner.x, kRoofCorner.y + 6, kRoofCorner.z));
        QVERIFY(frame_->openFile(to.filePath("other.scn").toStdString()));
        QCOMPARE(worldPoints(), moved);
        frame_->state().unsaved = false;
    }

    // The broken files are kept as "*.in", so that the tests that read every fixture pass them by.
    // Work saved by the out-of-memory handler opens at the next start as new data and is saved, with
    // its edited model, under a name the user gives.
    void recoveredWorkOpensAsNewDataAndSavesWithItsModel() {
        QTemporaryDir from, to;
        for (const char* f : {"scene/demo.scn", "geometry/demo.geo", "geometry/house.geo", "geometry/tree.geo"}) {
            const QString source = QString("odb/") + f;
            QVERIFY(QFile::copy(source, from.filePath(QFileInfo(source).fileName())));
        }
        frame_->state().unsaved = false;
        QVERIFY(frame_->openFile(from.filePath("demo.scn").toStdString()));
        // Four metres north in the copy.
        moveBuildingBy(4);
        const std::multiset<std::tuple<long, long, long>> moved = worldPoints();
        // The recovery directory must be known; the save writes the state there.
        const std::string temp = recoveryDirectory();
        QVERIFY(!temp.empty());
        QVERIFY(recoverySave(frame_->state(), temp));
        frame_->state().unsaved = false;
        // Another document is opened, so that the recovered points cannot come from what is open.
        QVERIFY(frame_->openFile("odb/scene/demo.scn"));

        ui_.clear();
        ui_.queueAnswer(MbAnswer::Yes);
        // Yes takes the recovered work: one box, the moved points, no file path, unsaved, and the
        // recovery files gone.
        QVERIFY(frame_->offerRecovery());
        QCOMPARE(ui_.boxes.size(), std::size_t(1));
        QCOMPARE(worldPoints(), moved);
        QVERIFY(frame_->state().filePath.empty());
        QVERIFY(frame_->state().unsaved);
        QVERIFY(recoveryFind(temp).path.empty());
        QVERIFY(!QFile::exists(QString::fromStdString(temp) + "/vistra-recover.scn"));

        // Saved under a name given, the scene takes its model beside it and reads back to the same
        // points.
        QVERIFY(frame_->saveFile(to.filePath("rescued.scn").toStdString()));
        QVERIFY(QFile::exists(to.filePath("rescued.geo")));
        QVERIFY(frame_->openFile(to.filePath("rescued.scn").toStdString()));
        QCOMPARE(worldPoints(), moved);
        // Nothing left to offer.
        ui_.clear();
        // Nothing left: no offer and no box.
        QVERIFY(!frame_->offerRecovery());
        QVERIFY(ui_.boxes.empty());
        frame_->state().unsaved = false;
    }

    void readingErrorsAreShownWithFileAndLine() {
        QTemporaryDir dir;
        // The fixtures are copied under the names they are opened by.
        for (const char* f : {"bad_statements.geo", "missing_model.scn"})
            QVERIFY(QFile::copy(QString(VISTRA_FIXTURES "/") + f + ".in", dir.filePath(f)));
        frame_->state().unsaved = false;
        ui_.clear();
        // Yes to the question shown with the summary.
        ui_.queueAnswer(MbAnswer::Yes);
        const std::string bad = dir.filePath("bad_statements.geo").toStdString();
        QVERIFY(frame_->openFile(bad));
        QCOMPARE(ui_.boxes.size(), std::size_t(1));
        const QString summary = QString::fromStdString(ui_.boxes[0].text);
        // The summary counts the findings and names each by file and line.
        QVERIFY2(summary.contains(QString::fromUtf8("2 件")), qPrintable(summary));
        QVERIFY2(summary.contains("bad_statements.geo#6>") && summary.contains("bad_statements.geo#8>"),
                 qPrintable(summary));
        // Yes shows the whole log, which holds this reading only.
        QCOMPARE(ui_.files.size(), std::size_t(1));
        // The log's first line names the file read, and two of its lines start with 2000.
        const QByteArray log = readAll(QString::fromStdString(ui_.files[0].path));
        QVERIFY2(log.startsWith(QByteArray("#IP ERROR LOG [") + bad.c_str()), log.constData());
        QCOMPARE(log.count("\n2000"), 2);
        // What could be read is shown.
        QVERIFY(!d3GetRootGroups().empty());

        // A scene whose model is missing says so.
        ui_.clear();
        // No: the log is not shown.
        ui_.queueAnswer(MbAnswer::No);
        // The result of this open is not checked; only the box counts here.
        frame_->openFile(dir.filePath("missing_model.scn").toStdString());
        QVERIFY(!ui_.boxes.empty());
        const QString missing = QString::fromStdString(ui_.boxes.back().text);
        QVERIFY2(missing.contains("MDL1") && missing.contains("missing_model.scn#4>"), qPrintable(missing));
        QVERIFY(ui_.files.empty());
        frame_->state().unsaved = false;
    }

    void aFileThatIsNotOursIsNamedSo() {
        QVERIFY(frame_->openFile("odb/scene/demo.scn"));
        const int scenes = s3GetSceneCount();
        QTemporaryDir dir;
        const QString picture = dir.filePath("photo.scn");
        QFile file(picture);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A short binary head written in a file named as a scene.
        file.write(QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01", 13));
        file.close();
        ui_.clear();
        // The open is refused with one box naming the file, and the open document stays.
        QVERIFY(!frame_->openFile(picture.toStdString()));
        QCOMPARE(ui_.boxes.size(), std::size_t(1));
        const QString message = QString::fromStdString(ui_.boxes[0].text);
        QVERIFY2(message.contains(QString::fromUtf8("photo.scn は Vistra のファイルではありません")), qPrintable(message));
        // The open document stays.
        QCOMPARE(s3GetSceneCount(), scenes);

        // Text of which nothing can be read is not ours either; the reader's findings come with it.
        const QString notes = dir.filePath("notes.geo");
        QFile text(notes);
        QVERIFY(text.open(QIODevice::WriteOnly));
        // Plain text given the geometry extension.
        text.write("Shopping list: bread, milk;\nCall the surveyor (tomorrow);\n");
        text.close();
        ui_.clear();
        // No to the question shown with the findings.
        ui_.queueAnswer(MbAnswer::No);
        QVERIFY(!frame_->openFile(notes.toStdString()));
        QCOMPARE(ui_.boxes.size(), std::size_t(1));
        const QString said = QString::fromStdString(ui_.boxes[0].text);
        QVERIFY2(said.contains(QString::fromUtf8("notes.geo は Vistra のファイルではありません")) &&
                     said.contains("notes.geo#1>"),
                 qPrintable(said));
        // Nothing is left open that a save could write over the file.
        QCOMPARE(frame_->state().fileKind, int(FILE_KIND_NONE));
        QVERIFY(!frame_->action(cmd::Save)->isEnabled());
        frame_->state().unsaved = false;
    }

    // The program's set-up (initTestCase) has loaded Qt's Japanese translations.
    void theQtDialogsSpeakJapanese() {
        // A standard button's text comes from the loaded translations.
        QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Open);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8("キャンセル"));
        // The file dialogs' own labels too.
        QVERIFY(QApplication::translate("QFileDialog", "File &name:").contains(QString::fromUtf8("ファイル名")));
        // Installing the translations a second time also succeeds.
        QVERIFY(installJapaneseTranslations(*qApp));
    }

    void openingAndChangingTheDisplayAsksNothingOnQuit() {
        ui_.clear();
        QVERIFY(frame_->openFile("odb/scene/demo.scn"));
        // Opening alone leaves nothing unsaved.
        QVERIFY(!frame_->state().unsaved);
        // The grid is a display setting, not saved with the scene.
        QVERIFY(frame_->runCommand(cmd::Grid));
        // Grid and plan view do not mark the work unsaved.
        frame_->gridDialog()->turnOn();
        frame_->gridDialog()->ok();
        QVERIFY(frame_->runCommand(cmd::Plan));
        QVERIFY(!frame_->state().unsaved);
        // Quitting: the window's close rules accept at once (were a question asked, Cancel would keep
        // the window). The event is given to the window directly, so that it stays on the screen for
        // the tests after this one.
        ui_.queueAnswer(MbAnswer::Cancel);
        QCloseEvent quit;
        QApplication::sendEvent(frame_.get(), &quit);
        QVERIFY(quit.isAccepted());
        QVERIFY(ui_.boxes.empty());
        ui_.clear();
        // Perspective again for the cases after this one.
        QVERIFY(frame_->runCommand(cmd::Perspective));
    }

    void clicksPickWhereTheUserClicks() {
        openDemoGeometryInPlan();
        QVERIFY(frame_->runCommand(cmd::ClearSelection));
        CDrawingFrame* drawing = frame_->view()->drawingFrame();
        // pixelOf gives device pixels; dividing by the ratio gives the logical point the widget
        // takes. At ratio 2, (600, 400) becomes (300, 200).
        const qreal ratio = drawing->devicePixelRatioF();
        // The GL window covers the whole frame in device pixels.
        QTRY_COMPARE(frame_->view()->drawingFrame()->glxWindow()->width(),
                     static_cast<int>(std::lround(drawing->width() * ratio)));
        // Redrawn so pixelOf uses matrices of a frame drawn at the current size.
        frame_->redraw();
        const QPointF logical = QPointF(pixelOf(kRoofMiddle)) / ratio;
        QTest::mouseClick(drawing, Qt::LeftButton, {}, logical.toPoint());
        G3SelectionEntry entry;
        QVERIFY(frame_->currentSelection(entry));
        QVERIFY(hasPoint(g3GetSelGroup(entry), kRoofCorner.x, kRoofCorner.y, kRoofCorner.z));
        QVERIFY(frame_->runCommand(cmd::ClearSelection));
    }

    void theWindowFitsItsScreen() {
        // The frame geometry includes the decorations; the message gives its size and position and
        // the screen's size.
        const QRect available = frame_->screen()->availableGeometry();
        QVERIFY2(available.contains(frame_->frameGeometry()),
                 qPrintable(QString("%1x%2+%3+%4 in %5x%6").arg(frame_->frameGeometry().width())
                                .arg(frame_->frameGeometry().height()).arg(frame_->x()).arg(frame_->y())
                                .arg(available.width()).arg(available.height())));
    }

    // Every entry of the menu bar is the registry's: greyed and checked exactly as its tests say, in
    // every state, and the shape menu greyed as a whole while a placement is edited.
    void theMenusFollowTheCommandRegistry() {
        const CommandRegistry& registry = frame_->core().commands();
        // For each action named "cmd" followed by an id, say cmd32780 with id 32780: the registry
        // knows it, and enabled, checkable and checked agree with it. The count must match
        // mainMenuCommands, so every command appears once.
        auto menusAgree = [&](const char* when) {
            int entries = 0;
            for (QAction* a : frame_->menuBar()->findChildren<QAction*>()) {
                if (!a->objectName().startsWith("cmd")) continue;
                const int id = a->objectName().mid(3).toInt();
                ++entries;
                QVERIFY2(registry.find(id), qPrintable(a->objectName()));
                QVERIFY2(a->isEnabled() == registry.isEnabled(id), qPrintable(QString(when) + " " + a->objectName()));
                const std::optional<bool> checked = registry.isChecked(id);
                QVERIFY2(a->isCheckable() == checked.has_value(), qPrintable(a->objectName()));
                if (checked) QVERIFY2(a->isChecked() == *checked, qPrintable(a->objectName()));
            }
            QCOMPARE(entries, int(mainMenuCommands().size()));
        };
        openDemoGeometryInPlan();
        // Menus updated first, so the idle state is the registry's current one.
        frame_->updateMenus();
        menusAgree("idle");
        QVERIFY(frame_->action(cmd::SelectGroupMode)->isChecked());
        // Face and group mode are exclusive checks in the menu.
        QVERIFY(frame_->runCommand(cmd::SelectFaceMode));
        QVERIFY(frame_->action(cmd::SelectFaceMode)->isChecked());
        QVERIFY(!frame_->action(cmd::SelectGroupMode)->isChecked());
        QVERIFY(frame_->runCommand(cmd::SelectGroupMode));
        QMenu* shapes = nullptr;
        for (QAction* a : frame_->menuBar()->actions())
            if (a->menu() && a->menu()->findChild<QAction*>(QString("cmd%1").arg(32780))) shapes = a->menu();
        QVERIFY(shapes);
        QVERIFY(shapes->menuAction()->isEnabled());
        ui_.clear();
        // An edit in progress greys the whole shape menu; cancelling the edit enables it again.
        QVERIFY(!moveBuilding().empty());
        menusAgree("editing");
        QVERIFY(!shapes->menuAction()->isEnabled());
        frame_->moveDialog()->cancelEdit();
        QVERIFY(shapes->menuAction()->isEnabled());
        menusAgree("after the edit");
        ui_.clear();
    }

private:
    // A file that cannot be opened reads as an empty array.
    static QByteArray readAll(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Moves building B1 by `metres` northwards in the plan view through the move window.
    void moveBuildingBy(double metres) {
        // Either the switch runs or the view is already plan.
        QVERIFY(frame_->runCommand(cmd::Plan) || g3GetViewMode() == G3_VIEW_PLAN);
        QVERIFY(!moveBuilding().empty());
        MoveValues values;
        values.translate = {0, metres, 0};
        frame_->moveDialog()->setValues(values);
        frame_->moveDialog()->apply();
        frame_->moveDialog()->finish();
        // Finish must mark the geometry changed.
        QVERIFY(frame_->state().geometryChanged);
    }

    // Unsaved is cleared before opening, then group mode, plan view and a redraw, so pixelOf has
    // the matrices of this view.
    void openDemoGeometryInPlan() {
        frame_->state().unsaved = false;
        QVERIFY(frame_->openFile("odb/geometry/demo.geo"));
        QVERIFY(frame_->runCommand(cmd::SelectGroupMode));
        QVERIFY(frame_->runCommand(cmd::Plan));
        frame_->redraw();
    }

    // A left click on the roof of building B1 in the current view.
    void clickBuilding() {
        // Redrawn so pixelOf uses this view's matrices.
        frame_->redraw();
        QTest::mouseClick(frame_->view()->drawingFrame(), Qt::LeftButton, {}, pixelOf(kRoofMiddle));
    }

    // Clicks building B1 and opens the move window on it, answering No to whatever is asked on the way
    // (an intermediate group under a file's summit). The path of the placement edited; empty when the
    // window did not open.
    D3Path moveBuilding() {
        clickBuilding();
        G3SelectionEntry entry;
        // Without a selection no window can open, so the empty path says so.
        if (!frame_->currentSelection(entry)) return {};
        // Four No answers are queued ahead for the questions the command may raise.
        for (int i = 0; i < 4; ++i)
            ui_.queueAnswer(MbAnswer::No);
        if (!frame_->runCommand(cmd::MoveRotateScale) || !frame_->moveDialog()->editing()) return {};
        // The path is cut after the selected level: at level 2 it keeps the first three steps,
        // root to placement.
        return D3Path(entry.path.begin(), entry.path.begin() + entry.level + 1);
    }

    // Records each box and file request and answers boxes from its queue.
    RecordingUi ui_;
    std::vector<MessageBoxRequest> startBoxes_; // the boxes raised while the window started
    QtTimers timers_;
    // The timer backend in force before initTestCase, restored on cleanup.
    TimerBackend* previousTimers_ = nullptr;
    std::unique_ptr<CMainFrame> frame_;
    // Set from setupApplication; empty until initTestCase runs.
    const char* font_ = "";
};

int main(int argc, char** argv) {
    // The software GL driver is loaded and unloaded with each display connection; kept loaded, the
    // leak checker can name it in the reports of what it keeps (see tests/lsan.supp).
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY | RTLD_NODELETE);
    // The window keeps the user's settings: this run's go to a directory of its own.
    QTemporaryDir config;
    // Set before the application is created, so Qt's settings go to this directory; the directory
    // is removed when main returns.
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    // The process environment is prepared before the QApplication is built.
    prepareProcessEnvironment();
    QApplication app(argc, argv);
    MainWindowTest test;
    // Runs the slots of MainWindowTest in order and returns the number of failures.
    return QTest::qExec(&test, argc, argv);
}

#include "main_window_test.moc"
