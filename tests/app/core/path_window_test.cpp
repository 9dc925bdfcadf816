/*
 * Tests PathWindowModel through hooks the fixture supplies. The camera hook returns the current
 * camera or none, show records each camera and makes it current, pathChanged counts edits, and
 * ground returns a set height. The tests cover editing control points, eye-height picks, divisions
 * and frame counts, and timed playback on the manual clock. They also cover the arrow remote,
 * saving and loading path files, and building a recording request, with messages from the real
 * catalogue checked by number.
 */
#include "app/core/path_window.h"

#include "main_commands_fixture.h"

#include "animation/walk/path_file.h"
#include "platform/timer.h"

#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace {

struct PathWindowTest : MainCommandTest {
    std::vector<WalkCamera> cameras;
    int changes = 0;
    // The eye sits at y = -10 looking along +y at height 1.5, with z up. reset() makes the camera
    // hook return none.
    std::optional<WalkCamera> camera = WalkCamera{{0, -10, 1.5}, {0, 0, 1.5}, {0, 0, 1}};
    double groundHeight = 0;
    std::unique_ptr<PathWindowModel> model;

    void SetUp() override {
        MainCommandTest::SetUp();
        PathWindowHooks hooks;
        hooks.camera = [this] { return camera; };
        hooks.show = [this](const WalkCamera& c) {
            cameras.push_back(c);
            camera = c;
        };
        hooks.pathChanged = [this] { ++changes; };
        hooks.ground = [this](double, double) { return groundHeight; };
        model = std::make_unique<PathWindowModel>(std::move(hooks));
    }
    void TearDown() override {
        model.reset();
        MainCommandTest::TearDown();
    }
    // Points lie 10 apart along x at height 1.5, and each add tells the plan once.
    void addLine(int count) {
        for (int i = 0; i < count; ++i)
            model->addPoint({10.0 * i, 0, 1.5});
    }
    std::string tempDir() {
        // The process id keeps concurrent test runs from sharing a directory.
        const std::string dir = ::testing::TempDir() + "path_window_" + std::to_string(getpid());
        std::filesystem::create_directories(dir);
        return dir;
    }
};

TEST_F(PathWindowTest, PointsAreAddedReplacedAndDeletedAndThePlanIsToldEachTime) {
    addLine(3);
    EXPECT_EQ(changes, 3);
    EXPECT_TRUE(model->setPoint(1, {5, 5, 2}));
    EXPECT_EQ(model->path().controls[1].y, 5);
    // Index 3 is past the three points, and a failed set or remove does not count as a change.
    EXPECT_FALSE(model->setPoint(3, {0, 0, 0}));
    EXPECT_FALSE(model->removePoint(-1));
    EXPECT_TRUE(model->removePoint(0));
    ASSERT_EQ(model->path().controls.size(), 2u);
    EXPECT_EQ(model->path().controls[0].y, 5);
    // Three adds, one set and one remove give 5.
    EXPECT_EQ(changes, 5);
    // "削除" with fewer than two points left clears the path.
    model->removeLast();
    EXPECT_TRUE(model->path().controls.empty());
    // The index is right-aligned in three columns, and each coordinate has three decimals.
    EXPECT_EQ(PathWindowModel::pointText(3, {35012.5, 12040, 26.5}), "  3: 35012.500, 12040.000, 26.500");
}

TEST_F(PathWindowTest, APickStandsAtTheEyeHeightAboveWhatLiesThere) {
    groundHeight = 20;
    D3Vector p = model->pickedPoint(3, 4);
    // Ground 20 plus the default eye height of 1.5 gives 21.5.
    EXPECT_DOUBLE_EQ(p.z, 21.5);
    EXPECT_TRUE(model->setEyeHeight(10));
    // Negative and NaN heights are refused and leave the height at 10.
    EXPECT_FALSE(model->setEyeHeight(-1));
    EXPECT_FALSE(model->setEyeHeight(std::nan("")));
    p = model->pickedPoint(3, 4);
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, 4);
    EXPECT_DOUBLE_EQ(p.z, 30);
}

TEST_F(PathWindowTest, TheCurveWithTypedDivisionsGivesTheFramesShown) {
    addLine(5);
    EXPECT_TRUE(model->setDivisionsText("4"));
    EXPECT_EQ(model->frameCount(), 5); // the curve is not shown yet
    model->setShowCurve(true);
    // Five controls with four divisions per span give (5 - 1) × 4 + 1 = 17 frames; with two
    // divisions it is 4 × 2 + 1 = 9.
    EXPECT_EQ(model->frameCount(), 17);
    // Zero, negatives, text, fractions, trailing junk and an over-large count each show one
    // message and keep the last divisions.
    for (const char* bad : {"0", "-3", "abc", "", "2.5", "4x", "99999"}) {
        SCOPED_TRACE(bad);
        clean.ui.clear();
        EXPECT_FALSE(model->setDivisionsText(bad));
        ASSERT_EQ(boxCount(), 1);
        EXPECT_NE(clean.ui.boxes[0].text.find("移動間隔分割数"), std::string::npos);
        EXPECT_EQ(model->path().divisions, 4);
        EXPECT_EQ(model->frameCount(), 17);
    }
    EXPECT_TRUE(model->setDivisionsText(" 2 "));
    EXPECT_EQ(model->frameCount(), 9);
    model->setShowCurve(false);
    EXPECT_EQ(model->frameCount(), 5);
}

TEST_F(PathWindowTest, PlaybackRunsOnTheWalkTimerAndPausesAndStops) {
    addLine(5);
    model->setShowCurve(true);
    ASSERT_TRUE(model->setDivisionsText("4"));
    ManualClock& clock = uiManualClock();
    model->play();
    EXPECT_EQ(model->state(), WalkState::Playing);
    EXPECT_TRUE(clock.isRunning(WALK_TIMER_ID));
    // Each timer period shows one frame, so three periods give three cameras.
    clock.advance(WALK_TIMER_MS * 3);
    ASSERT_EQ(cameras.size(), 3u);
    EXPECT_EQ(model->frameIndex(), 3);
    // Paused: time passes, the frame stays.
    model->pause();
    EXPECT_EQ(model->state(), WalkState::Paused);
    clock.advance(WALK_TIMER_MS * 5);
    EXPECT_EQ(cameras.size(), 3u);
    // Play while paused goes on from the same frame.
    model->play();
    clock.advance(WALK_TIMER_MS);
    ASSERT_EQ(cameras.size(), 4u);
    EXPECT_EQ(model->frameIndex(), 4);
    // To the end: every frame once, then stopped and the timer gone.
    clock.advance(WALK_TIMER_MS * 40);
    EXPECT_EQ(cameras.size(), 17u);
    EXPECT_EQ(model->state(), WalkState::Stopped);
    EXPECT_FALSE(clock.isRunning(WALK_TIMER_ID));
    // The camera walked through the frames: the last eye is the last frame.
    const std::vector<D3Vector> frames = model->frames();
    EXPECT_DOUBLE_EQ(cameras.back().eye.x, frames.back().x);
    EXPECT_DOUBLE_EQ(cameras[8].eye.x, frames[8].x);
    // Stop in the middle: back to frame 0.
    model->play();
    clock.advance(WALK_TIMER_MS * 2);
    model->stop();
    EXPECT_EQ(model->frameIndex(), 0);
    EXPECT_EQ(model->state(), WalkState::Stopped);
    EXPECT_FALSE(clock.isRunning(WALK_TIMER_ID));
}

TEST_F(PathWindowTest, TheRemoteMovesTheCameraAndDragsTheLastPoint) {
    addLine(2);
    groundHeight = 3;
    // The step moves the camera, and the last control follows the new eye in x and y, at ground 3
    // plus eye 1.5.
    model->remote(WalkArrow::Right);
    ASSERT_EQ(cameras.size(), 1u);
    const D3Vector& last = model->path().controls.back();
    EXPECT_DOUBLE_EQ(last.x, cameras[0].eye.x);
    EXPECT_DOUBLE_EQ(last.y, cameras[0].eye.y);
    EXPECT_DOUBLE_EQ(last.z, 4.5); // the ground plus the eye height
    // No camera: nothing moves.
    camera.reset();
    model->remote(WalkArrow::Up);
    EXPECT_EQ(cameras.size(), 1u);
}

TEST_F(PathWindowTest, PathFilesAreSavedAndLoadedAndAFailedLoadKeepsThePoints) {
    addLine(5);
    model->setShowCurve(true);
    EXPECT_FALSE(model->save()); // no file yet: the window asks for one
    const std::string file = tempDir() + "/walk.geo";
    ASSERT_TRUE(model->saveAs(file));
    EXPECT_EQ(model->currentFile(), file);
    // A model with empty hooks is enough to load a file.
    PathWindowModel other(PathWindowHooks{});
    ASSERT_TRUE(other.load(file));
    EXPECT_EQ(other.path().controls.size(), 5u);
    EXPECT_TRUE(other.path().showCurve);
    EXPECT_EQ(other.currentFile(), file);
    // A file that is no path file: message, and the points as they were.
    const std::string bad = tempDir() + "/bad.geo";
    std::FILE* f = std::fopen(bad.c_str(), "w");
    ASSERT_TRUE(f);
    // This content is not a path file, and the failed load must leave the points and the current
    // file as they were.
    std::fputs("S1=FILE(CUBE,0,0,0,1,1,1);\n", f);
    std::fclose(f);
    clean.ui.clear();
    EXPECT_FALSE(model->load(bad));
    EXPECT_TRUE(shown(1365));
    EXPECT_EQ(model->path().controls.size(), 5u);
    EXPECT_EQ(model->currentFile(), file);
}

TEST_F(PathWindowTest, ARecordingNeedsAWholeRatioFromOneFramesAndACamera) {
    clean.ui.clear();
    EXPECT_FALSE(model->recordRequest("a.avi", "1", 64, 48));
    EXPECT_TRUE(shown(1336)); // no path
    addLine(5);
    model->setShowCurve(true);
    ASSERT_TRUE(model->setDivisionsText("4"));
    // The ratio must be a whole number of at least one; each bad text shows message 1380.
    for (const char* bad : {"0", "-1", "abc", "", "1.5"}) {
        SCOPED_TRACE(bad);
        clean.ui.clear();
        EXPECT_FALSE(model->recordRequest("a.avi", bad, 64, 48));
        EXPECT_TRUE(shown(1380));
    }
    const auto request = model->recordRequest("a.avi", "2", 64, 48);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->settings.ratio, 2);
    // The request carries all 17 frames and the camera that was current when it was built.
    EXPECT_EQ(request->frames.size(), 17u);
    EXPECT_EQ(request->settings.width, 64);
    EXPECT_DOUBLE_EQ(request->camera.centre.y, 0);
    camera.reset();
    clean.ui.clear();
    EXPECT_FALSE(model->recordRequest("a.avi", "1", 64, 48));
    EXPECT_TRUE(shown(1003));
}

} // namespace
