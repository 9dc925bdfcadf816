// The solid dialogs as a user works them in the desktop window: fields typed, OK, the scene saved and
// read back; a click in the plan view giving a radius.
#include "app/qt/app_setup.h"
#include "app/core/commands.h"
#include "app/core/solid_window.h"
#include "app/qt/main_frame.h"
#include "app/qt/qt_platform.h"
#include "app/qt/solid_dialogs.h"
#include "geometry/model.h"
#include "geometry/transform.h"
#include "platform/paths.h"
#include "render/drawarea.h"
#include "render/view.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <dlfcn.h>
#include <memory>

namespace {

// The world extent of everything below a group, as the window places it.
struct Extent {
    double xmin = 1e300, ymin = 1e300, zmin = 1e300, xmax = -1e300, ymax = -1e300, zmax = -1e300;
};
// Visits every group below `group` with the matrix d3TraverseGroup passes for it, moves each face
// point into world coordinates with that matrix, and widens the box to take it in.
Extent extentOf(D3Group* group) {
    Extent e;
    d3TraverseGroup(group, [&](D3Group* g, const D3Matrix& m) {
        for (const D3Face& f : g->faces)
            for (const D3Point& q : f.points) {
                const D3Vector w = d3TransformPoint({q.x, q.y, q.z}, m);
                e.xmin = std::min(e.xmin, w.x), e.ymin = std::min(e.ymin, w.y), e.zmin = std::min(e.zmin, w.z);
                e.xmax = std::max(e.xmax, w.x), e.ymax = std::max(e.ymax, w.y), e.zmax = std::max(e.zmax, w.z);
            }
        return 1;
    });
    return e;
}

// The volume enclosed by the faces below a group (faces turned outward), from the signed volumes of
// the tetrahedra their fan triangles make with the origin.
double volumeOf(D3Group* group) {
    // `six` collects six times the volume: each triple product a·(b×c) below is the determinant
    // that equals six times the signed volume of the tetrahedron (origin, a, b, c).
    double six = 0;
    d3TraverseGroup(group, [&](D3Group* g, const D3Matrix& m) {
        for (const D3Face& f : g->faces) {
            // A face with fewer than three points makes no triangle, and the fan loop below would
            // read past its end.
            if (f.points.size() < 3) continue;
            auto world = [&](std::size_t i) {
                return d3TransformPoint({f.points[i].x, f.points[i].y, f.points[i].z}, m);
            };
            const D3Vector a = world(0);
            // Fans the face from its point 0, so a face of n points gives the triangles (0, i,
            // i+1) for i = 1 … n−2; a quad gives (0,1,2) and (0,2,3). Over a closed outward
            // surface the origin's parts cancel, so the origin need not lie inside.
            for (std::size_t i = 1; i + 1 < f.points.size(); ++i) {
                const D3Vector b = world(i), c = world(i + 1);
                six += a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x);
            }
        }
        return 1;
    });
    // For the 2 × 3 × 4 box the sum is 144 and the result 24.
    return six / 6;
}

// The window pixel (rows downwards) where a world point appears in the current draw area.
QPoint pixelOf(const D3Vector& p) {
    // Reads the matrices and size of the current draw area, so the caller redraws first if the
    // view has just changed.
    const G3Drawarea* area = g3CurrentDrawareaRecord();
    // The matrices are column-major as in OpenGL: element (row, c) sits at index c * 4 + row.
    auto mul = [](const G3GlMatrix& m, const std::array<double, 4>& v) {
        std::array<double, 4> r{};
        for (int row = 0; row < 4; ++row)
            for (int c = 0; c < 4; ++c)
                r[static_cast<std::size_t>(row)] += m[static_cast<std::size_t>(c * 4 + row)] * v[static_cast<std::size_t>(c)];
        return r;
    };
    // World point to eye space to clip space; dividing by w then gives device coordinates in [−1,
    // 1] for a visible point.
    const auto clip = mul(area->projection, mul(area->modelview, {p.x, p.y, p.z, 1}));
    const double x = clip[0] / clip[3], y = clip[1] / clip[3];
    // Device x = −1 maps to pixel 0 and +1 to the width; y is flipped because rows run downwards,
    // so y = +1 is row 0. With x = 0 and a width of 800 the column is 400.
    return QPoint(static_cast<int>(std::lround((x + 1) / 2 * area->width)),
                  static_cast<int>(std::lround((1 - y) / 2 * area->height)));
}

// A 10 × 10 square face at z = 0, centred on the origin, in the group GROUND; openGround writes it
// out before each test, so every test starts from the same scene.
const char* const kGround = "C0=COORD(-5,-5,0);C1=COORD(5,-5,0);C2=COORD(5,5,0);C3=COORD(-5,5,0);\n"
                            "P0=VERTEX(C0);P1=VERTEX(C1);P2=VERTEX(C2);P3=VERTEX(C3);\n"
                            "F=FACE(P0,P1,P2,P3);GROUND=GROUP(地面);GROUP_FACE(GROUND,F);\n";

} // namespace

class SolidWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Installs ui_ as the UI backend, so boxTexts can report the message boxes shown later, and
    // keeps the previous timer backend for cleanupTestCase to put back.
    void initTestCase() {
        setupApplication(*qApp);
        uiSetBackend(&ui_);
        previousTimers_ = uiSetTimerBackend(&timers_);
        ParseStartCommandLine({});
        frame_ = std::make_unique<CMainFrame>();
        const FrameStartResult start = frame_->startDrawing();
        QCOMPARE(start.status, 0);
        frame_->show();
        // The window must be exposed before any test runs, so its draw area has a size for
        // pixelOf.
        QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
    }

    void cleanupTestCase() {
        // The unsaved flag is cleared before the frame is destroyed, just as openGround clears it
        // before it opens a file.
        frame_->state().unsaved = false;
        frame_.reset();
        uiSetBackend(nullptr);
        uiSetTimerBackend(previousTimers_);
    }

    void aBoxAndAConeAreMadeThroughTheirDialogsAndSaved() {
        openGround();
        // The box: its corner at (1, 2, 0), 2 wide, 3 deep, 4 high.
        CSolidDialog* box = dialog(SOLID_BOX);
        QVERIFY(frame_->runCommand(cmd::SolidBox));
        QVERIFY(box->isVisible());
        QCOMPARE(frame_->state().shellMode, SOLID_BOX);
        QCOMPARE(box->windowTitle(), QString::fromUtf8("原始図形生成（直方体）"));
        // Each field is cleared and typed again, so whatever the dialog filled in beforehand is
        // replaced.
        type(box, "firstX", "1");
        type(box, "firstY", "2");
        type(box, "secondX", "2");
        type(box, "secondY", "3");
        type(box, "secondZ", "4");
        type(box, "nameField", "BOX1");
        QTest::mouseClick(box->findChild<QPushButton*>("okButton"), Qt::LeftButton);
        // On failure, prints the recorded message boxes, such as a message that kept the dialog
        // open.
        QVERIFY2(!box->isVisible(), boxTexts().c_str());
        // The mode after OK is checked against 16, the same value the cylinder test expects after
        // Cancel.
        QCOMPARE(frame_->state().shellMode, 16);
        // The cone: bottom (-2, -2, 0), top 3 above, R1 1.5, R2 0 (a full cone).
        CSolidDialog* cone = dialog(SOLID_CONE);
        QVERIFY(frame_->runCommand(cmd::SolidCone));
        type(cone, "firstX", "-2");
        type(cone, "firstY", "-2");
        // downButton puts the bottom point's X and Y into the top point (secondX becomes −2), so
        // only the top's Z needs typing.
        QTest::mouseClick(cone->findChild<QPushButton*>("downButton"), Qt::LeftButton);
        QCOMPARE(cone->findChild<QLineEdit*>("secondX")->text(), QString("-2"));
        type(cone, "secondZ", "3");
        type(cone, "length1", "1.5");
        type(cone, "length2", "0");
        // The name is typed with leading spaces; the group is still found later as CONE1.
        type(cone, "nameField", "  CONE1");
        QTest::mouseClick(cone->findChild<QPushButton*>("okButton"), Qt::LeftButton);
        QVERIFY2(!cone->isVisible(), boxTexts().c_str());
        QVERIFY(frame_->state().unsaved);

        const std::string out = dir_.filePath("solids.geo").toStdString();
        QVERIFY(frame_->saveFile(out));
        QFile file(QString::fromStdString(out));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(file.readAll());
        // Because all whitespace is removed, the expected statements match however lines are
        // broken, but a space inside a name is not checked here.
        text.remove(' ').remove('\t').remove('\n'); // the writer wraps long statements
        // The box is written as its corner (1, 2, 0) and then the typed 2, 3, 4; the read-back
        // extents show these are the width, depth and height.
        QVERIFY2(text.contains("BOX1=FILE(\"CUBE\",1.000000,2.000000,0.000000,2.000000,3.000000,4.000000);"),
                 text.toStdString().c_str());
        // The cone is written as the bottom (−2, −2, 0), the top (−2, −2, 3) and the radii 1.5 and
        // 0.
        QVERIFY2(text.contains("CONE1=FILE(\"CONE\",-2.000000,-2.000000,0.000000,-2.000000,-2.000000,3.000000,"
                               "1.500000,0.000000);"),
                 text.toStdString().c_str());

        // Read back: both groups under the ground, with the extents typed.
        frame_->state().unsaved = false;
        QVERIFY(frame_->openFile(out));
        D3Group* ground = d3FindGroup("GROUND");
        QVERIFY(ground);
        // The ground holds exactly two child groups, the box and the cone.
        QCOMPARE(ground->children.size(), std::size_t(2));
        const Extent b = extentOf(d3FindGroup("BOX1"));
        // The corner plus the sizes: x from 1 to 1 + 2, y from 2 to 2 + 3, z from 0 to 4.
        QVERIFY(std::abs(b.xmin - 1) < 1e-6 && std::abs(b.xmax - 3) < 1e-6);
        QVERIFY(std::abs(b.ymin - 2) < 1e-6 && std::abs(b.ymax - 5) < 1e-6);
        QVERIFY(std::abs(b.zmin) < 1e-6 && std::abs(b.zmax - 4) < 1e-6);
        const double boxVolume = volumeOf(d3FindGroup("BOX1"));
        QVERIFY2(std::abs(boxVolume - 24) < 1e-6, std::to_string(boxVolume).c_str());
        // A cone of 16 sides: (16 / 2) r² sin(2π / 16) h / 3.
        const double expectedCone = 8 * 1.5 * 1.5 * std::sin(2 * M_PI / 16) * 3 / 3;
        const double coneVolume = volumeOf(d3FindGroup("CONE1"));
        QVERIFY2(std::abs(coneVolume - expectedCone) < 1e-3, std::to_string(coneVolume).c_str());
        const Extent c = extentOf(d3FindGroup("CONE1"));
        QVERIFY(std::abs(c.zmax - 3) < 1e-6 && std::abs(c.zmin) < 1e-6);
        // The axis is at x = −2, so a rim vertex on the +x side gives −0.5; if no vertex lies
        // there, the nearest one at π/16 gives −2 + 1.5 cos(π/16) ≈ −0.529, which is still above
        // −0.8.
        QVERIFY(c.xmax <= -0.5 + 1e-6 && c.xmax > -0.8); // the rim, 1.5 from the axis
        QVERIFY(c.xmin > -3.5 - 1e-6 && c.ymin > -3.5 - 1e-6);
    }

    void aClickInThePlanViewGivesTheRadiusFromTheBottomCentre() {
        openGround();
        QVERIFY(frame_->runCommand(cmd::Plan));
        // The redraw brings the draw area's matrices up to date with the plan view before pixelOf
        // reads them.
        frame_->redraw();
        CSolidDialog* cylinder = dialog(SOLID_CYLINDER);
        QVERIFY(frame_->runCommand(cmd::SolidCylinder));
        type(cylinder, "firstX", "1");
        type(cylinder, "firstY", "1");
        // The radius selector: checking it clears the bottom centre's.
        auto* radius = cylinder->findChild<QCheckBox*>(QString("selector%1").arg(SELECT_FIRST_LENGTH));
        auto* bottom = cylinder->findChild<QCheckBox*>(QString("selector%1").arg(SELECT_FIRST_POINT));
        QVERIFY(bottom->isChecked());
        radius->setChecked(true);
        QVERIFY(!bottom->isChecked());
        // The pixel where the world point (4, 5, 0) appears; clicking there while the radius
        // selector is checked fills length1.
        const QPoint pixel = pixelOf({4, 5, 0});
        frame_->clickAt(pixel);
        D3Vector picked;
        // The expected radius comes from the point the window maps this pixel back to, not from
        // (4, 5), because rounding to a pixel moves it; hypot(3, 4) = 5, checked to within 0.2.
        QVERIFY(g3WindowToWorld(pixel.x(), pixel.y(), picked));
        const double expected = std::hypot(picked.x - 1, picked.y - 1);
        QVERIFY(std::abs(expected - 5) < 0.2);
        bool ok = false;
        const double value = cylinder->findChild<QLineEdit*>("length1")->text().toDouble(&ok);
        QVERIFY(ok);
        QVERIFY2(std::abs(value - expected) < 1e-6, std::to_string(value).c_str());
        // The bottom centre kept its values; the selection of the main window was not touched.
        QCOMPARE(cylinder->findChild<QLineEdit*>("firstX")->text(), QString("1"));
        QTest::mouseClick(cylinder->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
        QCOMPARE(frame_->state().shellMode, 16);
    }

private:
    // Writes kGround into dir_ and opens it, replacing whatever scene the previous test left.
    void openGround() {
        frame_->state().unsaved = false;
        QFile f(dir_.filePath("ground.geo"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kGround);
        f.close();
        QVERIFY(frame_->openFile(dir_.filePath("ground.geo").toStdString()));
    }
    CSolidDialog* dialog(int kind) { return frame_->findChild<CSolidDialog*>(QString("solidDialog%1").arg(kind)); }
    // A failing QVERIFY2 returns only from this helper, so the calling test goes on and fails at
    // its own next check.
    static void type(QWidget* dialog, const char* field, const char* text) {
        auto* edit = dialog->findChild<QLineEdit*>(field);
        QVERIFY2(edit, field);
        edit->clear();
        // keyClicks sends one key event per character, so the field changes as it would under a
        // user's typing.
        QTest::keyClicks(edit, QString::fromUtf8(text));
    }
    std::string boxTexts() const {
        std::string all;
        for (const auto& b : ui_.boxes)
            all += b.caption + ": " + b.text + "\n";
        return all;
    }

    // A temporary directory for the whole run; it is deleted with the test object.
    QTemporaryDir dir_;
    RecordingUi ui_;
    QtTimers timers_;
    TimerBackend* previousTimers_ = nullptr;
    // Declared last, so it is destroyed before timers_ and ui_ if cleanupTestCase has not already
    // reset it.
    std::unique_ptr<CMainFrame> frame_;
};

int main(int argc, char** argv) {
    // Loads the software GL driver and keeps it mapped with RTLD_NODELETE; the result is not
    // checked, so the test also runs without it.
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY | RTLD_NODELETE);
    QTemporaryDir config;
    // Settings go to a fresh temporary directory, set before QApplication exists; `config` lives
    // until main returns.
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    prepareProcessEnvironment();
    QApplication app(argc, argv);
    SolidWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "solid_window_test.moc"
