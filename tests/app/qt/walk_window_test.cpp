// The path window and the light dialog in the desktop program under a virtual X display: points
// picked in the plan, playback moving the view's camera, movies recorded offscreen (checked with
// ffprobe), a cancelled recording, and the sun set from the light dialog.
#include "app/qt/app_setup.h"
#include "app/core/commands.h"
#include "app/core/command_registry.h"
#include "app/qt/drawing_frame.h"
#include "app/qt/light_dialog.h"
#include "app/qt/main_frame.h"
#include "app/qt/path_dialog.h"
#include "app/qt/qt_platform.h"
#include "app/qt/vistra_view.h"
#include "render/drawarea.h"
#include "render/path_overlay.h"
#include "render/view.h"
#include "scene/scene.h"
#include "scene/scene_date.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <cmath>
#include <dlfcn.h>
#include <memory>
#include <set>

namespace {

// The window pixel (rows downwards) where a world point appears in the current draw area's last frame.
QPoint pixelOf(const D3Vector& p) {
    const G3Drawarea* area = g3CurrentDrawareaRecord();
    auto mul = [](const G3GlMatrix& m, const std::array<double, 4>& v) {
        std::array<double, 4> r{};
        // The matrices are column-major, so element (row, c) sits at index c * 4 + row.
        for (std::size_t row = 0; row < 4; ++row)
            for (std::size_t c = 0; c < 4; ++c)
                r[row] += m[c * 4 + row] * v[c];
        return r;
    };
    const auto clip = mul(area->projection, mul(area->modelview, {p.x, p.y, p.z, 1}));
    const double x = clip[0] / clip[3], y = clip[1] / clip[3];
    // Device x = −1 maps to column 0 and +1 to the width; y is flipped because window rows run
    // downwards.
    return QPoint(static_cast<int>(std::lround((x + 1) / 2 * area->width)),
                  static_cast<int>(std::lround((1 - y) / 2 * area->height)));
}

// frames = −1 and an empty codec stay when ffprobe fails or times out, so the comparisons fail and
// show those values.
struct Probe {
    int frames = -1;
    QString codec;
};

// What ffprobe finds in a movie: the frames it decodes and the codec of the video stream.
Probe probe(const QString& file) {
    QProcess p;
    // -count_frames makes ffprobe decode every frame of the first video stream; the output is
    // key=value lines without section wrappers.
    p.start("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                        "stream=codec_name,nb_read_frames", "-of", "default=noprint_wrappers=1", file});
    Probe out;
    // Waits up to 120 s; a timeout or a non-zero exit returns the default Probe.
    if (!p.waitForFinished(120000) || p.exitCode() != 0) return out;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        // 11 is the length of "codec_name=" and 15 is the length of "nb_read_frames=", so mid()
        // keeps only each value.
        if (line.startsWith("codec_name=")) out.codec = QString::fromUtf8(line.mid(11));
        if (line.startsWith("nb_read_frames=")) out.frames = line.mid(15).toInt();
    }
    return out;
}

} // namespace

class WalkWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        setupApplication(*qApp);
        uiSetBackend(&ui_);
        previousTimers_ = uiSetTimerBackend(&timers_);
        ParseStartCommandLine({});
        frame_ = std::make_unique<CMainFrame>();
        const FrameStartResult start = frame_->startDrawing();
        QCOMPARE(start.status, 0);
        frame_->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
        // Both dialogs are found by object name as children of the frame and are kept for every
        // later test.
        path_ = frame_->findChild<CPathDialog*>("pathDialog");
        light_ = frame_->findChild<CLightDialog*>("lightDialog");
        QVERIFY(path_);
        QVERIFY(light_);
    }

    void cleanupTestCase() {
        // Guarded because initTestCase may have failed before the frame was made.
        if (frame_) frame_->state().unsaved = false;
        frame_.reset();
        uiSetBackend(nullptr);
        uiSetTimerBackend(previousTimers_);
    }

    void theWindowsAreCommandsWithHelp() {
        // Each window must be a registered command with a runner, non-empty help, and be enabled.
        for (int id : {cmd::PathWindow, cmd::LightSettings}) {
            const Command* c = frame_->core().commands().find(id);
            QVERIFY(c);
            QVERIFY(c->run);
            QVERIFY(!c->help.empty());
            QVERIFY(frame_->core().commands().isEnabled(id));
        }
    }

    void pointsPickedInThePlanArePlayedByTheViewsCamera() {
        frame_->state().unsaved = false;
        QVERIFY(frame_->openFile("odb/geometry/demo.geo"));
        // The command runs only when the view is not already the plan.
        if (g3GetViewMode() != G3_VIEW_PLAN) QVERIFY(frame_->runCommand(cmd::Plan));
        frame_->redraw();
        QVERIFY(frame_->runCommand(cmd::PathWindow));
        QVERIFY(path_->isVisible());
        path_->model().clear();
        // Without "追加" a click selects as always.
        const std::array<D3Vector, 3> world{{{34990, 12000, 0}, {35049, 12036, 0}, {35110, 12060, 0}}};
        // Before adding is switched on, a click in the plan adds no point.
        QTest::mouseClick(frame_->view()->drawingFrame(), Qt::LeftButton, {}, pixelOf(world[0]));
        QCOMPARE(path_->model().path().controls.size(), std::size_t(0));
        // pathAdd toggles adding; the second click further down switches it off again.
        path_->findChild<QPushButton*>("pathAdd")->click();
        QVERIFY(path_->model().adding());
        const G3Drawarea* area = g3CurrentDrawareaRecord();
        // World units per pixel in the orthographic plan; two of these allow for the rounding in
        // pixelOf and back.
        const double pixel = (area->ortho.right - area->ortho.left) / area->width;
        for (const D3Vector& p : world) {
            // Redraws before each click so that pixelOf reads the matrices of the current frame.
            frame_->redraw();
            QTest::mouseClick(frame_->view()->drawingFrame(), Qt::LeftButton, {}, pixelOf(p));
        }
        const auto& controls = path_->model().path().controls;
        QCOMPARE(controls.size(), std::size_t(3));
        for (std::size_t i = 0; i < 3; ++i) {
            QVERIFY(std::abs(controls[i].x - world[i].x) < 2 * pixel);
            QVERIFY(std::abs(controls[i].y - world[i].y) < 2 * pixel);
        }
        // The middle point is on building B1's roof: the eye stands above it.
        QVERIFY(controls[1].z > 25.0);
        // The plan shows the path.
        QCOMPARE(g3GetPathOverlayControls().size(), std::size_t(3));
        QVERIFY(g3GetFlag(G3_FLAG_PATH));
        path_->findChild<QPushButton*>("pathAdd")->click();

        // Play: the view becomes the perspective and its camera walks through the three points.
        std::set<std::array<double, 2>> eyes;
        path_->findChild<QPushButton*>("pathPlay")->click();
        QCOMPARE(path_->model().state(), WalkState::Playing);
        // QTRY_VERIFY_WITH_TIMEOUT runs the lambda again, processing events between tries, until
        // playback stops or 30 s have passed.
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     if (const G3Drawarea* a = g3CurrentDrawareaRecord())
                                         eyes.insert({a->pers.eye.x, a->pers.eye.y});
                                     return path_->model().state() == WalkState::Stopped;
                                 }()),
                                 30000);
        QCOMPARE(g3GetViewMode(), G3_VIEW_PERSPECTIVE);
        const G3Drawarea* shown = g3CurrentDrawareaRecord();
        // After playback stops, the camera's eye is exactly at the last control point.
        QCOMPARE(shown->pers.eye.x, controls.back().x);
        QCOMPARE(shown->pers.eye.y, controls.back().y);
        int visited = 0;
        for (const D3Vector& p : controls)
            visited += eyes.count({p.x, p.y}) ? 1 : 0;
        // Polling can miss frames, so only two of the three points must be seen.
        QVERIFY2(visited >= 2, "the camera was seen at fewer than two of the points");
        // The last frame looks on along the last segment.
        QVERIFY(shown->pers.centre.x > shown->pers.eye.x);
    }

    void tenFramesAreRecordedIntoAnAvi() {
        QTemporaryDir dir;
        pathOf(10);
        ui_.clear();
        const QString file = dir.filePath("ten.avi");
        // startRecording returns at once with a progress window; the wait polls until recording
        // ends, for up to 120 s.
        QVERIFY(path_->startRecording(file.toStdString()));
        QVERIFY(path_->progress());
        QTRY_VERIFY_WITH_TIMEOUT(!path_->recording(), 120000);
        QVERIFY(!ui_.boxes.empty());
        // The last message box must name the ten frames recorded.
        QVERIFY(QString::fromStdString(ui_.boxes.back().text).contains(QString::fromUtf8("10 コマ")));
        const Probe p = probe(file);
        QCOMPARE(p.frames, 10);
        QCOMPARE(p.codec, QString("msvideo1"));
        // The window draws into its own draw area again.
        QVERIFY(frame_->runCommand(cmd::Plan));
        QCOMPARE(g3GetViewMode(), G3_VIEW_PLAN);
    }

    void aCancelledRecordingLeavesThePlayableFramesSoFar() {
        QTemporaryDir dir;
        // Sixty points, so the recording is still running when it is cancelled.
        pathOf(60);
        ui_.clear();
        const QString file = dir.filePath("cut.avi");
        QVERIFY(path_->startRecording(file.toStdString()));
        QTRY_VERIFY_WITH_TIMEOUT(path_->recordedFrames() >= 3, 120000);
        QVERIFY(path_->progress());
        // The progress window's own Cancel button.
        QPushButton* cancel = path_->progress()->findChild<QPushButton*>();
        QVERIFY(cancel);
        cancel->click();
        // The click acts at once: recording is already off when it returns.
        QVERIFY(!path_->recording());
        QVERIFY(!ui_.boxes.empty());
        const QString said = QString::fromStdString(ui_.boxes.back().text);
        QVERIFY(said.contains(QString::fromUtf8("中止")));
        // The frame count is the first space-separated word after the fixed sentence in the
        // message; it must lie between 3 and 59.
        const int kept = said.section(QString::fromUtf8("記録を中止しました。"), 1).section(' ', 0, 0).toInt();
        QVERIFY(kept >= 3 && kept < 60);
        const Probe p = probe(file);
        // The cut file decodes to exactly the frames the message reports.
        QCOMPARE(p.frames, kept);
    }

    void aRatioBelowOneIsRefused() {
        QTemporaryDir dir;
        pathOf(3);
        path_->findChild<QLineEdit*>("pathRatio")->setText("0");
        ui_.clear();
        QVERIFY(!path_->startRecording(dir.filePath("no.avi").toStdString()));
        QVERIFY(!ui_.boxes.empty());
        QVERIFY(ui_.boxes.back().caption.find("1380") != std::string::npos);
        // A refused start leaves no file behind.
        QVERIFY(!QFile::exists(dir.filePath("no.avi")));
        // Sets the ratio back to 1 so later recordings are not refused.
        path_->findChild<QLineEdit*>("pathRatio")->setText("1");
    }

    void theLightDialogSetsTheScenesSun() {
        frame_->state().unsaved = false;
        QVERIFY(frame_->openFile("odb/scene/demo.scn"));
        QVERIFY(frame_->runCommand(cmd::LightSettings));
        QVERIFY(light_->isVisible());
        LightSunFields f = light_->sunFields();
        f.month = "13";
        light_->setSunFields(f);
        ui_.clear();
        // Month 13 is rejected: compute fails and shows exactly one message box.
        QVERIFY(!light_->compute());
        QCOMPARE(ui_.boxes.size(), std::size_t(1));
        f.month = "6";
        f.day = "21";
        light_->setSunFields(f);
        QVERIFY(light_->compute());
        QVERIFY(light_->addLight());
        // compute, addLight and apply must all succeed before the scene has one light and the date
        // is June.
        QVERIFY(light_->apply());
        S3Scene* scene = frame_->currentScene();
        QVERIFY(scene);
        const S3LightGroup* group = s3GetSceneLightGroup(scene);
        QCOMPARE(s3GetLightGroupCount(group), 1);
        QVERIFY(std::abs(s3GetLightGroupLight(group, 0)->z - 2941803.083f) < 1.0f);
        QCOMPARE(s3GetSceneDate().month, 6);
        QVERIFY(frame_->state().unsaved);
        // One undo step puts the old lights back.
        QVERIFY(frame_->runCommand(cmd::Undo));
        // After one undo, either the light group is replaced or it no longer holds exactly one
        // light.
        QVERIFY(s3GetSceneLightGroup(scene) != group || s3GetLightGroupCount(s3GetSceneLightGroup(scene)) != 1);
        // Saved and loaded through the unit file.
        QTemporaryDir dir;
        const std::string unitFile = dir.filePath("sun.s").toStdString();
        // A save-then-load round trip through a unit file keeps the single light and the day
        // field.
        QVERIFY(light_->saveFile(unitFile));
        QVERIFY(light_->loadFile(unitFile));
        QCOMPARE(light_->unit().lights.size(), std::size_t(1));
        QCOMPARE(light_->sunFields().day, std::string("21"));
        // Clears the flag that apply set, so later opens and teardown start from an unchanged
        // scene.
        frame_->state().unsaved = false;
        light_->hide();
    }

private:
    // A straight path of `count` points along the demo's road, the curve off.
    void pathOf(int count) {
        // Points one unit apart along x at z = 30; with the curve off, each point gives exactly
        // one frame, so frameCount equals count.
        path_->model().clear();
        for (int i = 0; i < count; ++i)
            path_->model().addPoint({34990.0 + i, 12000.0, 30.0});
        path_->model().setShowCurve(false);
        QCOMPARE(path_->model().frameCount(), count);
    }

    RecordingUi ui_;
    QtTimers timers_;
    TimerBackend* previousTimers_ = nullptr;
    // Destroyed before timers_ and ui_; path_ and light_ point into it and are not used after
    // cleanupTestCase.
    std::unique_ptr<CMainFrame> frame_;
    CPathDialog* path_ = nullptr;
    CLightDialog* light_ = nullptr;
};

int main(int argc, char** argv) {
    // See main_window_test.cpp: the software GL driver stays loaded for the leak checker.
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY | RTLD_NODELETE);
    QTemporaryDir config;
    // Settings go to a fresh temporary directory, set before QApplication exists.
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    prepareProcessEnvironment();
    QApplication app(argc, argv);
    WalkWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "walk_window_test.moc"
