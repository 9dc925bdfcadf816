// The road, river and plane drawing windows in the desktop program under a virtual X display: a road
// picked in the plan, built from a section of the list, saved and read back, cancelled; planes
// entered clockwise, prisms, and a hole cut into a selected face and undone by the main window.
#include "app/qt/app_setup.h"
#include "app/core/commands.h"
#include "app/core/command_registry.h"
#include "app/qt/drawing_frame.h"
#include "app/qt/main_frame.h"
#include "app/core/plan_view.h"
#include "app/qt/plan_view.h"
#include "app/qt/plane_dialog.h"
#include "app/qt/scene_dialogs.h"
#include "app/qt/qt_platform.h"
#include "app/qt/road_dialog.h"
#include "app/qt/vistra_view.h"
#include "render/binding.h"
#include "render/context_glx.h"
#include "render/drawarea.h"
#include "render/ground.h"
#include "render/selection.h"
#include "render/sketch_overlay.h"
#include "render/view.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <dlfcn.h>
#include <memory>

namespace {

// Command ids used with runCommand and the command registry; running kRoad shows the road window
// and kPlane the plane window in the tests below.
constexpr int kRoad = 32794;
constexpr int kRiver = 32796;
constexpr int kPlane = 32819;

// The window pixel (rows downwards) where a world point appears in the current draw area's last frame.
QPoint pixelOf(const D3Vector& p) {
    // pixelOf reads the matrices of whichever draw area is current and as they were at its last
    // draw, so callers redraw or enter a view first, or the pixel belongs to a stale frame.
    const G3Drawarea* area = g3CurrentDrawareaRecord();
    // Matrices are stored column by column, as in OpenGL, so element (row, c) sits at index c * 4
    // + row.
    auto mul = [](const G3GlMatrix& m, const std::array<double, 4>& v) {
        std::array<double, 4> r{};
        for (std::size_t row = 0; row < 4; ++row)
            for (std::size_t c = 0; c < 4; ++c)
                r[row] += m[c * 4 + row] * v[c];
        return r;
    };
    // Model-view first, then projection: world point to clip coordinates.
    const auto clip = mul(area->projection, mul(area->modelview, {p.x, p.y, p.z, 1}));
    // Perspective divide to normalised device coordinates, where both axes run from -1 to 1.
    const double x = clip[0] / clip[3], y = clip[1] / clip[3];
    // x from -1..1 maps to 0..width; y is flipped because pixel rows grow downwards. With width
    // 800, x = -0.5 gives (0.5 / 2) * 800 = 200, and y = 1 gives row 0.
    return QPoint(static_cast<int>(std::lround((x + 1) / 2 * area->width)),
                  static_cast<int>(std::lround((1 - y) / 2 * area->height)));
}

// The same in a tool window's own plan view.
QPoint viewPixelOf(CPlanView* view, const D3Vector& p) {
    // within makes the view's draw area current for the lambda, so pixelOf uses the tool window's
    // matrices rather than the main view's.
    QPoint q;
    view->within([&] { q = pixelOf(p); });
    return q;
}

// The world width the current ortho view spans, or 0 when g3GetOrthoView reports no ortho box, so
// a failed read never passes a positive-width check.
double orthoWidth() {
    int code = 0;
    G3OrthoBox box;
    return g3GetOrthoView(code, box) ? box.right - box.left : 0;
}

bool hasString(const D3Group* g, const std::string& s) {
    // A group without a string list counts as not having the string.
    const D3StringList* list = d3GetGroupStrings(g);
    return list && std::find(list->strings.begin(), list->strings.end(), s) != list->strings.end();
}

std::string testFile(const std::string& path) {
    QFile f(QString::fromStdString(path));
    // An unreadable file yields an empty string, which then fails the caller's prefix check rather
    // than throwing.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
}

// Shoelace formula in the x-y plane: positive for counterclockwise points seen from above. The
// square (0,0), (1,0), (1,1), (0,1) sums 0 + 1 + 1 + 0 = 2, giving area 1; the same points
// reversed give -1.
double signedArea(const D3Face& f) {
    double twice = 0;
    for (std::size_t i = 0, n = f.points.size(); i < n; ++i) {
        const D3Point& a = f.points[i];
        // The modulo closes the polygon by pairing the last point with the first.
        const D3Point& b = f.points[(i + 1) % n];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice / 2;
}

} // namespace

class ShapeWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // The UI backend is set before the main frame exists, so every message box and shown file
        // it produces lands in ui_.
        setupApplication(*qApp);
        uiSetBackend(&ui_);
        ParseStartCommandLine({});
        frame_ = std::make_unique<CMainFrame>();
        // Status 0 is the success value; later tests depend on drawing having started.
        QCOMPARE(frame_->startDrawing().status, 0);
        frame_->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
        // The tool windows are found by object name among the frame's children; as Qt children
        // they live as long as frame_.
        road_ = frame_->findChild<CRoadDialog*>("roadDialog");
        river_ = frame_->findChild<CRoadDialog*>("riverDialog");
        plane_ = frame_->findChild<CPlaneDialog*>("planeDialog");
        QVERIFY(road_ && river_ && plane_);
        // Every file-name request from the core is answered with nextFile_.
        frame_->core().shell().askFileName = [this](const FileRequest&) { return nextFile_; };
    }

    void cleanupTestCase() {
        // Pending changes are cleared before the frame is destroyed, and the backend is removed
        // only after that, so the frame's teardown still has a UI backend.
        if (frame_) frame_->state().unsaved = false;
        frame_.reset();
        uiSetBackend(nullptr);
    }

    void theWindowsAreCommandsWithTheirTitlesAndHelp() {
        // Each test clears the unsaved flag before opening a file, so the open starts from a state
        // with no pending changes whatever the previous test left.
        frame_->state().unsaved = false;
        QVERIFY(frame_->openFile("odb/geometry/demo.geo"));
        for (int id : {kRoad, kRiver, kPlane}) {
            const Command* c = frame_->core().commands().find(id);
            // Each id must be registered with a run function, help text, and be enabled once a
            // file is open.
            QVERIFY(c && c->run);
            QVERIFY(!c->help.empty());
            QVERIFY(frame_->core().commands().isEnabled(id));
        }
        QCOMPARE(road_->windowTitle(), QString::fromUtf8("基本構成要素生成(道路)"));
        QCOMPARE(river_->windowTitle(), QString::fromUtf8("基本構成要素生成(河川)"));
    }

    void aRoadPickedInThePlanIsBuiltSavedReadBackAndCancelled() {
        frame_->state().unsaved = false;
        QVERIFY(frame_->openFile("odb/geometry/demo.geo"));
        // The main view may show anything: the centre line is picked in the window's own plan.
        if (g3GetViewMode() != G3_VIEW_PERSPECTIVE) QVERIFY(frame_->runCommand(cmd::Perspective));
        frame_->redraw();
        QVERIFY(frame_->runCommand(kRoad));
        QVERIFY(road_->isVisible());
        CPlanView* view = road_->planView();
        QVERIFY(view->isOpen());
        const std::array<D3Vector, 3> world{{{34990, 12000, 0}, {35049, 12036, 0}, {35110, 12060, 0}}};
        // World units per screen pixel in the window's plan. An ortho width of 200 over 400 pixels
        // gives 0.5.
        double pixel = 0;
        view->within([&pixel] {
            const G3Drawarea* area = g3CurrentDrawareaRecord();
            pixel = (area->ortho.right - area->ortho.left) / area->width;
        });
        QVERIFY(pixel > 0);
        for (std::size_t i = 0; i < world.size(); ++i) {
            // After the first point, the next button is pressed before each click so every click
            // starts a new control point.
            if (i > 0) road_->findChild<QPushButton*>("roadNext")->click();
            QTest::mouseClick(view->frame(), Qt::LeftButton, {}, viewPixelOf(view, world[i]));
        }
        const auto& controls = road_->model().controls;
        QCOMPARE(controls.size(), std::size_t(3));
        for (std::size_t i = 0; i < 3; ++i) {
            // Clicks land on whole pixels, so a control may be off by up to a pixel's worth of
            // world distance; two pixels leave margin for rounding both ways.
            QVERIFY(std::abs(controls[i].x - world[i].x) < 2 * pixel);
            QVERIFY(std::abs(controls[i].y - world[i].y) < 2 * pixel);
        }
        // The plan shows the centre line.
        QCOMPARE(g3GetSketchOverlay().points.size(), std::size_t(3));

        // The section from the list dialog, as a user chooses it.
        QTimer::singleShot(0, this, [] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QString::fromUtf8("道路断面ファイルリスト"));
            auto* list = dialog->findChild<QListWidget*>("sectionList");
            QVERIFY(list);
            const auto found = list->findItems("road2lane.geo", Qt::MatchExactly);
            QCOMPARE(found.size(), 1);
            list->setCurrentItem(found.front());
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        road_->findChild<QPushButton*>("roadSection")->click();
        QCOMPARE(road_->model().sectionName, std::string("road2lane.geo"));

        road_->findChild<QPushButton*>("roadExecute")->click();
        D3Group* road = road_->model().road;
        QVERIFY(road);
        QVERIFY(hasString(road, "&GROUND"));
        QVERIFY(!road->children.empty());
        // The built road must be linked as a direct child of the first root group.
        const std::vector<D3Group*> roots = g3GetGroups();
        QVERIFY(!roots.empty());
        bool underRoot = false;
        for (const auto& link : roots.front()->children)
            underRoot = underRoot || link->child == road;
        QVERIFY(underRoot);
        QVERIFY(frame_->state().unsaved);
        // The name is copied while the group still exists; after cancel only the name is used to
        // look it up.
        const std::string name = road->name;

        // Saved and read back: the road with its ground mark is in the file.
        QTemporaryDir dir;
        const std::string saved = dir.filePath("with_road.geo").toStdString();
        // Saved before cancelling, so the file holds the road that cancel then removes from the
        // scene.
        QVERIFY(frame_->saveFile(saved));

        // 取消 takes it away (and the main window's undo would have too).
        road_->findChild<QPushButton*>("roadCancel")->click();
        QVERIFY(!roadExists(road_->model()));
        QVERIFY(d3FindGroup(name) == nullptr);
        road_->hide();

        frame_->state().unsaved = false;
        // Reopening the saved file must bring back a group of the same name with its ground mark.
        QVERIFY(frame_->openFile(saved));
        D3Group* back = d3FindGroup(name);
        QVERIFY(back);
        QVERIFY(hasString(back, "&GROUND"));
        int faces = 0;
        // Faces are counted in the road group and every group below it; returning 1 keeps the walk
        // going.
        d3ForEachGroupBelow(back, [&](D3Group* g) {
            faces += g->faces.size();
            return 1;
        });
        // Two segments, every strip of the section along both.
        QVERIFY(faces >= 2 * static_cast<int>(back->children.size()));
        frame_->state().unsaved = false;
    }

    void theWindowsViewZoomsOnItsOwnAndTheMainViewStaysCurrent() {
        frame_->state().unsaved = false;
        QVERIFY(frame_->openFile("odb/geometry/demo.geo"));
        // The main view is put in plan mode, so its ortho width can be compared with the window's.
        if (g3GetViewMode() != G3_VIEW_PLAN) QVERIFY(frame_->runCommand(cmd::Plan));
        frame_->redraw();
        GlxWindow* mainGlx = frame_->view()->drawingFrame()->glxWindow();
        // Draw areas are counted before the window opens; opening adds exactly one and closing
        // removes it.
        const int areas = g3GetDrawareaCount();
        const double mainWidth = orthoWidth();
        QVERIFY(frame_->runCommand(kRoad));
        CPlanView* view = road_->planView();
        QVERIFY(view->isOpen());
        QCOMPARE(g3GetDrawareaCount(), areas + 1);
        // Shown in plan, the whole demo in it.
        double fitted = 0;
        QVERIFY(view->within([&fitted] {
            QCOMPARE(g3GetViewMode(), G3_VIEW_PLAN);
            fitted = orthoWidth();
        }));
        // After the view drew, the main view's draw area is the current one.
        view->redraw();
        // Drawing the window's view must hand the current surface and draw area back to the main
        // view's, draw area 0.
        QCOMPARE(wg3GetCurrentSurface(), static_cast<Wg3Surface*>(mainGlx));
        QCOMPARE(g3GetCurrentDrawarea(), 0);

        // 拡大 from the window's menu: its scale changes, the main view's does not.
        QAction* zoomIn = road_->findChild<QAction*>(QString("planCommand%1").arg(planview::ZoomIn));
        QVERIFY(zoomIn);
        zoomIn->trigger();
        double zoomed = 0;
        view->within([&zoomed] { zoomed = orthoWidth(); });
        // One zoom-in step divides the visible width by 1.2: a fitted width of 1200 becomes 1000.
        // The tolerance is relative to the width.
        QVERIFY(std::abs(zoomed - fitted / 1.2) < 1e-6 * fitted);
        // The main view's width is compared with the value read before the window opened.
        QCOMPARE(orthoWidth(), mainWidth);
        QCOMPARE(wg3GetCurrentSurface(), static_cast<Wg3Surface*>(mainGlx));
        // A display mode of the window's menu is the window's own too.
        road_->findChild<QAction*>(QString("planCommand%1").arg(cmd::WireframeMode))->trigger();
        int wire = 0;
        // The wireframe flag is per draw area: 1 inside the window, still 0 in the main view.
        view->within([&wire] { wire = g3GetFlag(G3_FLAG_WIREFRAME); });
        QCOMPARE(wire, 1);
        QCOMPARE(g3GetFlag(G3_FLAG_WIREFRAME), 0);
        road_->findChild<QAction*>(QString("planCommand%1").arg(cmd::TextureMode))->trigger();
        // The main view's zoom leaves the window's alone.
        QVERIFY(frame_->runCommand(cmd::WholeView));
        // Whole view in the main window must leave the zoomed width in the tool window unchanged.
        view->within([&zoomed] { QCOMPARE(orthoWidth(), zoomed); });

        // Closing the window deletes its draw area; opening makes it anew, fitted again.
        road_->hide();
        QVERIFY(!view->isOpen());
        QCOMPARE(g3GetDrawareaCount(), areas);
        QCOMPARE(wg3GetCurrentSurface(), static_cast<Wg3Surface*>(mainGlx));
        QVERIFY(frame_->runCommand(kRoad));
        QCOMPARE(g3GetDrawareaCount(), areas + 1);
        // A reopened window gets a new draw area and is fitted again to the same width as the
        // first time.
        view->within([fitted] { QVERIFY(std::abs(orthoWidth() - fitted) < 1e-6 * fitted); });
        road_->hide();
    }

    void gridInputSnapsToTheWindowsOwnGrid() {
        frame_->state().unsaved = false;
        QVERIFY(frame_->openFile("odb/geometry/demo.geo"));
        // The main view's grid is set to 1 so the window's 50 can be told apart from it.
        g3SetGridSpace(1.0); // the main view's grid
        QVERIFY(frame_->runCommand(kRoad));
        CPlanView* view = road_->planView();
        // The window's grid through its own grid window: every 50 m.
        CGridDialog* grid = view->gridDialog();
        // The grid dialog is driven in the order a user would: open, enter spacing, turn the grid
        // on, confirm.
        grid->open();
        grid->field()->setText("50");
        grid->turnOn();
        grid->ok();
        double spacing = 0;
        int shown = 0;
        view->within([&] {
            spacing = g3GetGridSpace();
            shown = g3GetFlag(G3_FLAG_GRID);
        });
        QCOMPARE(spacing, 50.0);
        QCOMPARE(shown, 1);
        // The main view's grid spacing and flag are unchanged by the window's grid.
        QCOMPARE(g3GetGridSpace(), 1.0);
        QCOMPARE(g3GetFlag(G3_FLAG_GRID), 0);

        // The model is reset so controls from earlier tests do not count; exactly one control must
        // result from the click.
        road_->model() = RoadWindow{};
        road_->findChild<QCheckBox*>("roadGrid")->setChecked(true);
        QTest::mouseClick(view->frame(), Qt::LeftButton, {}, viewPixelOf(view, {35012, 12031, 0}));
        const auto& controls = road_->model().controls;
        QCOMPARE(controls.size(), std::size_t(1));
        // With 50 m spacing, 35012 snaps to the nearest multiple 35000 and 12031 to 12050.
        QCOMPARE(controls.back().x, 35000.0);
        QCOMPARE(controls.back().y, 12050.0);
        road_->findChild<QCheckBox*>("roadGrid")->setChecked(false);
        road_->model() = RoadWindow{};
        road_->hide();
    }

    void groundFollowingPutsTheCentreLineOnTheGroundImage() {
        frame_->state().unsaved = false;
        QVERIFY(frame_->openFile("odb/geometry/demo.geo"));
        QVERIFY(frame_->runCommand(kRoad));
        CPlanView* view = road_->planView();
        road_->model() = RoadWindow{};
        road_->findChild<QCheckBox*>("roadGround")->setChecked(true);
        // The first point is where a house stands: the ground under it counts, not its roof.
        const std::array<D3Vector, 3> world{{{35034, 12093, 0}, {35070, 12040, 0}, {35110, 12060, 0}}};
        for (std::size_t i = 0; i < world.size(); ++i) {
            if (i > 0) road_->findChild<QPushButton*>("roadNext")->click();
            QTest::mouseClick(view->frame(), Qt::LeftButton, {}, viewPixelOf(view, world[i]));
        }
        // The ground image made anew here, in the main view's draw area.
        G3GroundPixel reference;
        // A fresh ground depth image over depths -1000 to 1000 gives reference heights independent
        // of the window's drawing.
        QVERIFY(g3AplGroundDepthNearFar(reference, -1000, 1000));
        const auto& controls = road_->model().controls;
        QCOMPARE(controls.size(), std::size_t(3));
        for (const D3Vector& c : controls) {
            const std::optional<double> h = g3GetGroundHeight(reference, c.x, c.y);
            QVERIFY(h);
            // Each control's height must match the ground height at its x and y within 0.05.
            QVERIFY2(std::abs(c.z - *h) < 0.05, qPrintable(QString("%1 against %2").arg(c.z).arg(*h)));
        }
        road_->findChild<QCheckBox*>("roadGround")->setChecked(false);
        road_->model() = RoadWindow{};
        road_->hide();
    }

    void aPlaneEnteredClockwiseIsStoredCounterClockwiseAndAPrismStandsOnIt() {
        openBase();
        QVERIFY(frame_->runCommand(kPlane));
        QVERIFY(plane_->isVisible());
        // Clockwise seen from above.
        pick({{-20, -20, 0}, {-20, 20, 0}, {20, 20, 0}, {20, -20, 0}});
        // ui_ is emptied so only the messages of this execute are checked.
        ui_.clear();
        plane_->findChild<QLineEdit*>("planeName")->setText("pad");
        plane_->findChild<QPushButton*>("planeExecute")->click();
        QVERIFY(std::any_of(ui_.boxes.begin(), ui_.boxes.end(), [](const auto& b) { return b.text == "BalikJam"; }));
        D3Group* pad = d3FindGroup("pad");
        QVERIFY(pad);
        QCOMPARE(pad->faces.size(), 1);
        // A positive shoelace area means the stored face is counterclockwise, the reverse of the
        // entry order.
        QVERIFY(signedArea(*pad->faces.front()) > 0);
        // The new plane is appended as the last child of the first root group.
        QVERIFY(g3GetGroups().front()->children.back()->child == pad);
        // ">" writes the points to pnts.dat and shows it; "<" reads them back.
        ui_.clear();
        plane_->findChild<QPushButton*>("planeSavePoints")->click();
        QCOMPARE(ui_.files.size(), std::size_t(1));
        QVERIFY(QString::fromStdString(ui_.files.front().path).endsWith("pnts.dat"));
        const QString pnts = QString::fromUtf8(QByteArray::fromStdString(testFile(ui_.files.front().path)));
        // The file must open with the header carrying the count of the four picked points.
        QVERIFY(pnts.startsWith(QString::fromUtf8("4 個の点が入力されている")));
        // The entered points are copied before clearing, so the reloaded ones can be compared with
        // them.
        const std::vector<PlanePoint> entered = plane_->model().points;
        plane_->model().points.clear();
        plane_->findChild<QPushButton*>("planeLoadPoints")->click();
        QCOMPARE(plane_->model().points.size(), entered.size());
        // Rounding to three decimals moves a value by at most half of 0.001, hence the 0.0005
        // bound.
        for (std::size_t i = 0; i < entered.size(); ++i) // written with three decimals
            QVERIFY(std::abs(plane_->model().points[i].x - entered[i].x) <= 0.0005 &&
                    std::abs(plane_->model().points[i].y - entered[i].y) <= 0.0005);
        // The main window's undo takes it back.
        QVERIFY(frame_->runCommand(cmd::Undo));
        QVERIFY(d3FindGroup("pad") == nullptr);

        // A prism of height 5 on the same points.
        plane_->findChild<QPushButton*>("planeNextCreate")->click();
        pick({{-20, -20, 0}, {-20, 20, 0}, {20, 20, 0}, {20, -20, 0}});
        plane_->findChild<QCheckBox*>("planeSolid")->setChecked(true);
        plane_->findChild<QLineEdit*>("planeHeight")->setText("5");
        plane_->findChild<QLineEdit*>("planeName")->setText("block");
        plane_->findChild<QPushButton*>("planeExecute")->click();
        D3Group* block = d3FindGroup("block");
        QVERIFY(block);
        // A four-point base with height 5 gives 6 faces and a top at z = 5.
        QCOMPARE(block->faces.size(), 6);
        QCOMPARE(block->box.zmax, 5.0);
        plane_->findChild<QCheckBox*>("planeSolid")->setChecked(false);
    }

    void aHoleIsCutIntoTheSelectedFaceAndUndone() {
        openBase();
        QVERIFY(frame_->runCommand(kPlane));
        plane_->findChild<QPushButton*>("planeNextCreate")->click();
        // The slab is entered counterclockwise this time, so its face keeps exactly four points.
        pick({{-20, -20, 0}, {20, -20, 0}, {20, 20, 0}, {-20, 20, 0}});
        plane_->findChild<QLineEdit*>("planeName")->setText("slab");
        plane_->findChild<QPushButton*>("planeExecute")->click();
        D3Group* slab = d3FindGroup("slab");
        QVERIFY(slab);
        QCOMPARE(slab->faces.front()->points.size(), std::size_t(4));

        // The slab's face selected as a user selects it (the window closed, a click in face mode).
        plane_->hide();
        QVERIFY(frame_->runCommand(cmd::SelectFaceMode));
        // Redraw first, so pixelOf uses the matrices the click will hit.
        frame_->redraw();
        // The point (10, 10) lies inside the slab's square from -20 to 20.
        QTest::mouseClick(frame_->view()->drawingFrame(), Qt::LeftButton, {}, pixelOf({10, 10, 0}));
        G3SelectionEntry entry;
        // A selection path of 1 is required and its face must be the slab's only face.
        QVERIFY(g3GetSelPath(g3GetCurrentCandidate(), entry) == 1);
        QVERIFY(entry.face == slab->faces.front());

        QVERIFY(frame_->runCommand(kPlane));
        plane_->findChild<QPushButton*>("planeNextCreate")->click();
        pick({{-5, -5, 0}, {5, -5, 0}, {5, 5, 0}, {-5, 5, 0}});
        plane_->findChild<QLineEdit*>("planeName")->setText("lobang");
        plane_->findChild<QPushButton*>("planeExecute")->click();
        QCOMPARE(slab->faces.size(), 1);
        // The hole is cut into the selected face instead of making a new one: the slab's four
        // points, the hole's four and two more.
        QCOMPARE(slab->faces.front()->points.size(), std::size_t(4 + 4 + 2));
        QVERIFY(frame_->state().unsaved);

        // Undone by the main window: the face as it was.
        QVERIFY(frame_->runCommand(cmd::Undo));
        QCOMPARE(slab->faces.size(), 1);
        QCOMPARE(slab->faces.front()->points.size(), std::size_t(4));
        // And done again by redo.
        QVERIFY(frame_->runCommand(cmd::Redo));
        QCOMPARE(slab->faces.front()->points.size(), std::size_t(10));
        plane_->hide();
        // Group selection is restored so later tests do not start in face mode.
        frame_->runCommand(cmd::SelectGroupMode);
        frame_->state().unsaved = false;
    }

private:
    void openBase() {
        frame_->state().unsaved = false;
        QVERIFY(frame_->openFile(VISTRA_FIXTURES "/plane_base.geo"));
        // pick relies on the main view being in plan, where z = 0 points map straight onto the
        // screen.
        if (g3GetViewMode() != G3_VIEW_PLAN) QVERIFY(frame_->runCommand(cmd::Plan));
        frame_->redraw();
    }
    // Clicks at the points, with 次入力 after each.
    void pick(const std::vector<D3Vector>& points) {
        for (const D3Vector& p : points) {
            // Each click is preceded by a redraw so pixelOf reads the current frame, which the
            // previous click may have changed.
            frame_->redraw();
            QTest::mouseClick(frame_->view()->drawingFrame(), Qt::LeftButton, {}, pixelOf(p));
            plane_->findChild<QPushButton*>("planeNext")->click();
        }
        // One stored point per click, or the picking went astray.
        QCOMPARE(plane_->model().points.size(), points.size());
    }

    // Collects message boxes and shown files the program produces, so tests can inspect and clear
    // them.
    RecordingUi ui_;
    std::unique_ptr<CMainFrame> frame_;
    CRoadDialog* road_ = nullptr;
    CRoadDialog* river_ = nullptr;
    CPlaneDialog* plane_ = nullptr;
    // Returned for every file-name request the core makes.
    std::string nextFile_;
};

int main(int argc, char** argv) {
    // See main_window_test.cpp: the software GL driver stays loaded for the leak checker.
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY | RTLD_NODELETE);
    // A throwaway config directory that lives until qExec returns, set before QApplication exists,
    // so any settings written do not go to the user's own.
    QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    prepareProcessEnvironment();
    QApplication app(argc, argv);
    ShapeWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "shape_window_test.moc"
