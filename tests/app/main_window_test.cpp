// The main window on the bundled data store, under a virtual X display.
#include "app/app_setup.h"
#include "app/commands.h"
#include "app/drawing_frame.h"
#include "app/main_frame.h"
#include "app/qt_platform.h"
#include "app/vistra_view.h"
#include "render/drawarea.h"
#include "render/view.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <clocale>
#include <dlfcn.h>
#include <cstring>
#include <memory>

namespace {

// Whether an image holds more than one colour.
bool notUniform(const QImage& image) {
    // A null image counts as uniform; otherwise each pixel is compared with the top-left one, and
    // the scan stops at the first that differs.
    if (image.isNull()) return false;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first) return true;
    return false;
}

} // namespace

// Qt Test runs the private slots in declaration order, between initTestCase and cleanupTestCase,
// on one shared main frame. Each test therefore sees what the earlier ones left behind: the demo
// scene open, the view mode switched, the camera moved.
class MainWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // The font name that setupApplication returns is kept for aJapaneseFontIsChosen; the
        // recording UI is installed before the frame is built, so the boxes and files the frame
        // asks for are recorded in ui_ for later tests to inspect.
        font_ = setupApplication(*qApp);
        uiSetBackend(&ui_);
        ParseStartCommandLine({});
        frame_ = std::make_unique<CMainFrame>();
        const FrameStartResult start = frame_->startDrawing();
        // startDrawing must report status 0 and no exit code before the window is shown, because
        // the later tests draw into its GL window.
        QCOMPARE(start.status, 0);
        QVERIFY(!start.exitCode);
        frame_->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
    }

    void cleanupTestCase() {
        // Cleared before the frame is destroyed, since a frame with unsaved work asks before it
        // closes, as closingWithUnsavedWorkAsksAndCancelKeepsTheWindow shows.
        frame_->state().unsaved = false;
        frame_.reset();
        uiSetBackend(nullptr);
    }

    void numbersStayInTheCLocale() {
        // Calling setlocale with a null locale only queries it; this checks that LC_NUMERIC is
        // still "C" once the application has been set up, so numbers are read and written with a
        // '.' point.
        QCOMPARE(std::strcmp(std::setlocale(LC_NUMERIC, nullptr), "C"), 0);
    }

    void aJapaneseFontIsChosen() {
        QVERIFY(std::strlen(font_) > 0);
        // The chosen name must not be empty, and the application font's family must start with
        // "IPA".
        QVERIFY(QApplication::font().family().startsWith("IPA"));
    }

    void menusCarryTheirLabelsAndOnlyBuiltCommandsAreEnabled() {
        const QList<QAction*> bar = frame_->menuBar()->actions();
        QVERIFY(bar.size() >= 5);
        // The first and third menu titles are compared exactly as written, including the &-marked
        // shortcut letters F and V.
        QCOMPARE(bar[0]->text(), QString::fromUtf8("ﾌｧｲﾙ(&F)"));
        QCOMPARE(bar[2]->text(), QString::fromUtf8("表示(&V)"));
        QAction* open = frame_->action(cmd::OpenScene);
        QVERIFY(open);
        QVERIFY(open->isEnabled());
        QCOMPARE(frame_->action(cmd::SaveJpeg)->text(), QString::fromUtf8("JPEG形式で出力"));
        // Commands of tools that are not in this version stay disabled.
        QVERIFY(!frame_->action(32816)->isEnabled());
        QVERIFY(!frame_->action(32780)->isEnabled());
        // For a disabled command, runCommand returns false instead of running it.
        QVERIFY(!frame_->runCommand(32816));
    }

    void openingTheDemoSceneShowsItsNameAndDrawsIt() {
        // The path is relative, so the test has to run from the directory that holds the bundled
        // odb store.
        QVERIFY(frame_->openFile("odb/scene/demo.scn"));
        const QString status = frame_->view()->statusPanel()->text();
        QVERIFY2(status.contains("demo.scn"), qPrintable(status));
        QVERIFY2(status.contains("SCN1"), qPrintable(status));
        QVERIFY(frame_->action(cmd::Save)->isEnabled());

        CDrawingFrame* drawing = frame_->view()->drawingFrame();
        QVERIFY(drawing->glxWindow());
        // The screen as the user sees it, over the drawing frame.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                drawing->redraw();
                const QPoint origin = drawing->mapToGlobal(QPoint(0, 0));
                // grabWindow(0, …) grabs the screen area at the drawing frame's global position;
                // the macro retries for up to 20 seconds, redrawing each time, until the grab is
                // not a single colour.
                const QImage shot = QGuiApplication::primaryScreen()
                                        ->grabWindow(0, origin.x(), origin.y(), drawing->width(), drawing->height())
                                        .toImage();
                return notUniform(shot);
            }(),
            20000);
        // The GL pixels themselves.
        int w = 0, h = 0;
        const std::vector<unsigned char> pixels = drawing->readPixels(w, h);
        QVERIFY(w > 0 && h > 0);
        bool differs = false;
        // Pixels are four bytes apart, and only the first three of each, the colour bytes, are
        // compared with those of the first pixel.
        for (std::size_t i = 4; i < pixels.size() && !differs; i += 4)
            differs = std::memcmp(&pixels[i], &pixels[0], 3) != 0;
        QVERIFY(differs);
        // The terrain's material "grass" is green and textured; without its record the ground is the
        // default grey. It covers a large part of the opening view.
        std::size_t green = 0;
        for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
            const int r = pixels[i], g = pixels[i + 1], b = pixels[i + 2];
            // A pixel counts as green when its green byte exceeds both red and blue by more than
            // 25.
            if (g > r + 25 && g > b + 25) ++green;
        }
        const std::size_t all = pixels.size() / 4;
        // More than a fifth of all pixels must be green: green × 5 > all.
        QVERIFY2(green * 5 > all, qPrintable(QString("%1 of %2 pixels are green").arg(green).arg(all)));
    }

    void switchingToPlanAndBackChangesTheViewMode() {
        QVERIFY(frame_->runCommand(cmd::Plan));
        QCOMPARE(g3GetViewMode(), G3_VIEW_PLAN);
        QVERIFY(frame_->runCommand(cmd::Perspective));
        QCOMPARE(g3GetViewMode(), G3_VIEW_PERSPECTIVE);
        // Wireframe mode turns texturing off; texture mode then turns it back on, so the frame is
        // textured again for the later tests.
        QVERIFY(frame_->runCommand(cmd::WireframeMode));
        QCOMPARE(g3GetFlag(G3_FLAG_WIREFRAME), 1);
        QCOMPARE(g3GetFlag(G3_FLAG_TEXTURE), 0);
        QVERIFY(frame_->runCommand(cmd::TextureMode));
        QCOMPARE(g3GetFlag(G3_FLAG_TEXTURE), 1);
    }

    void closingWithUnsavedWorkAsksAndCancelKeepsTheWindow() {
        // The work is marked unsaved and the next box is answered Closed, as if the question was
        // dismissed; close() then returns false and the window stays open.
        frame_->state().unsaved = true;
        ui_.clear();
        ui_.queueAnswer(MbAnswer::Closed);
        QVERIFY(!frame_->close());
        QVERIFY(frame_->isVisible());
        QCOMPARE(ui_.boxes.size(), std::size_t(1));
        QCOMPARE(ui_.boxes[0].buttons, MbButtons::YesNoCancel);
        // Cleared again so that this test's boxes and queued answers do not carry over into later
        // tests.
        ui_.clear();
    }

    void helpOpensTheJapaneseHelpText() {
        ui_.clear();
        QVERIFY(frame_->runCommand(cmd::Help));
        // Help makes one file request whose path ends in mainfrm.txt; the test then opens that
        // same path in its own read-only viewer to check the text.
        QCOMPARE(ui_.files.size(), std::size_t(1));
        QVERIFY(QString::fromStdString(ui_.files[0].path).endsWith("mainfrm.txt"));
        CTextViewer viewer;
        QVERIFY(viewer.showFile(ui_.files[0].path, "ヘルプ"));
        QVERIFY(viewer.isReadOnly());
        QVERIFY(viewer.toPlainText().contains(QString::fromUtf8("左ボタンでドラッグ")));
    }

    void dragOrbitsTheCamera() {
        G3Camera before;
        QVERIFY(g3GetCameraPers(before) == 1);
        CDrawingFrame* drawing = frame_->view()->drawingFrame();
        QSignalSpy spy(drawing, &CDrawingFrame::navigated);
        // The first child widget of the drawing frame is the one that receives the mouse events
        // below.
        QWidget* target = drawing->findChild<QWidget*>();
        QVERIFY(target);
        QTest::mousePress(target, Qt::LeftButton, {}, QPoint(100, 100));
        // The move is built by hand with the left button held, because QTest::mouseMove sends no
        // buttons; exactly one navigated signal must follow the release.
        QMouseEvent move(QEvent::MouseMove, QPointF(160, 100), target->mapToGlobal(QPointF(160, 100)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(160, 100));
        QCOMPARE(spy.count(), 1);
        G3Camera after;
        QVERIFY(g3GetCameraPers(after) == 1);
        // The 60-pixel drag to the right must move the eye in x or in y.
        QVERIFY(after.eye.x != before.eye.x || after.eye.y != before.eye.y);
    }

    void timersRepeatUntilKilled() {
        QtTimers timers;
        int fired = 0;
        // Timer 7 fires every 10 ms, and its callback kills it on the third call, from inside that
        // call.
        timers.setTimer(7, 10, [&](int id) {
            QCOMPARE(id, 7);
            if (++fired == 3) timers.killTimer(7);
        });
        QTRY_COMPARE_WITH_TIMEOUT(fired, 3, 10000);
        QVERIFY(!timers.isRunning(7));
        // Waiting 50 ms more shows that no fourth call comes after the kill.
        QTest::qWait(50);
        QCOMPARE(fired, 3);
    }

private:
    RecordingUi ui_;
    std::unique_ptr<CMainFrame> frame_;
    const char* font_ = "";
};

int main(int argc, char** argv) {
    // The software GL driver is loaded and unloaded with each display connection; kept loaded, the
    // leak checker can name it in the reports of what it keeps (see tests/lsan.supp).
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY | RTLD_NODELETE);
    // Called before QApplication is built, so whatever it sets in the process environment is in
    // place when Qt starts.
    prepareProcessEnvironment();
    QApplication app(argc, argv);
    MainWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "main_window_test.moc"
