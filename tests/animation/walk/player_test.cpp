/*
 * Tests WalkPlayer, which plays a walk path by placing the camera frame by frame on a 30 ms timer.
 * The test window supplies the hooks: getters for path, gaze and elevation, a camera getter that
 * can fail, and a setter that records each camera shown. Play starts or continues the timer, and
 * pause toggles between freezing and continuing. Stop rewinds to frame 0. Forward and back step
 * one frame only while not playing.
 */
#include "animation/walk/player.h"

#include "platform/timer.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using testing_support::CleanState;

namespace {

struct Window {
    WalkPath path;
    WalkGaze gaze = WalkGaze::Travel;
    int elevation = 0;
    bool cameraReadable = true;
    WalkCamera camera{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    std::vector<WalkCamera> shown;

    // Each hook reads the window's fields when it is called, so a test can change path, gaze or
    // camera readability after the player is built.
    WalkPlayerHooks hooks() {
        return {[this]() -> const WalkPath& { return path; }, [this] { return gaze; }, [this] { return elevation; },
                [this]() -> std::optional<WalkCamera> {
                    // nullopt stands for a camera that cannot be read; the player then skips that
                    // frame.
                    if (!cameraReadable) return std::nullopt;
                    return camera;
                },
                [this](const WalkCamera& c) {
                    camera = c;
                    shown.push_back(c);
                }};
    }
};

Window fivePointWindow() {
    Window w;
    w.path.controls = {{0, 0, 1}, {10, 0, 1}, {20, 5, 1}, {30, 5, 1}, {40, 0, 1}};
    w.path.divisions = 4;
    w.path.showCurve = true;
    return w;
}

} // namespace

TEST(WalkPlayer, PlaysEveryFrameOnTheThirtyMillisecondTimerThenStops) {
    CleanState clean;
    for (bool curve : {true, false}) {
        Window w = fivePointWindow();
        w.path.showCurve = curve;
        WalkPlayer player(w.hooks());
        player.play();
        EXPECT_TRUE(uiManualClock().isRunning(WALK_TIMER_ID));
        // Nothing shows before the first 30 ms tick. 1000 ms covers all 17 ticks (510 ms), after
        // which the player stops itself and its timer.
        uiManualClock().advance(29);
        EXPECT_TRUE(w.shown.empty());
        uiManualClock().advance(1000);
        EXPECT_EQ(w.shown.size(), curve ? 17u : 5u);
        EXPECT_EQ(player.state(), WalkState::Stopped);
        EXPECT_FALSE(uiManualClock().isRunning(WALK_TIMER_ID));
        EXPECT_DOUBLE_EQ(w.shown.back().eye.x, 40);
    }
}

TEST(WalkPlayer, PauseFreezesAndPlayOrPauseContinue) {
    CleanState clean;
    Window w = fivePointWindow();
    WalkPlayer player(w.hooks());
    player.play();
    // Three ticks of 30 ms show three frames. frameIndex is then 3, the next frame to show.
    uiManualClock().advance(90);
    ASSERT_EQ(w.shown.size(), 3u);
    player.pause();
    uiManualClock().advance(300);
    EXPECT_EQ(w.shown.size(), 3u);
    EXPECT_EQ(player.frameIndex(), 3);
    // A second pause continues from frame 3, the fourth frame, rather than restarting.
    player.pause();
    uiManualClock().advance(30);
    EXPECT_EQ(w.shown.size(), 4u);
    EXPECT_DOUBLE_EQ(w.shown.back().eye.x, w.path.frames()[3].x); // from the same frame on
    player.pause();
    player.play(); // play while paused continues too
    uiManualClock().advance(30);
    EXPECT_EQ(player.frameIndex(), 5);
    player.stop();
    // stop rewinds to 0 and stops the timer, and a pause while stopped starts nothing.
    EXPECT_EQ(player.frameIndex(), 0);
    EXPECT_FALSE(uiManualClock().isRunning(WALK_TIMER_ID));
    player.pause();
    EXPECT_EQ(player.state(), WalkState::Stopped);
}

TEST(WalkPlayer, StepsStayWithinTheFrames) {
    CleanState clean;
    Window w = fivePointWindow();
    w.path.showCurve = false;
    WalkPlayer player(w.hooks());
    // Stepping is clamped: eight presses forward end on index 4 and eight back end on 0. Every
    // press shows a frame, 16 in all.
    for (int i = 0; i < 8; ++i) player.forward();
    EXPECT_EQ(player.frameIndex(), 4);
    EXPECT_DOUBLE_EQ(w.shown.back().eye.x, 40);
    for (int i = 0; i < 8; ++i) player.back();
    EXPECT_EQ(player.frameIndex(), 0);
    EXPECT_EQ(w.shown.size(), 16u);
    // The path shrinks under a stepped index: the next step shows a frame that exists.
    for (int i = 0; i < 4; ++i) player.forward();
    // Shrinking to two controls leaves index 4 past the end. Back lands on index 1, the last frame
    // that exists, at x = 10.
    w.path.controls.resize(2);
    player.back();
    EXPECT_EQ(player.frameIndex(), 1);
    EXPECT_DOUBLE_EQ(w.shown.back().eye.x, 10);
    // While playing, the buttons do nothing.
    player.play();
    const std::size_t before = w.shown.size();
    player.forward();
    EXPECT_EQ(w.shown.size(), before);
}

TEST(WalkPlayer, NoPathBadGazeAndUnreadableCamera) {
    CleanState clean;
    Window w;
    WalkPlayer player(w.hooks());
    // An empty path stops playback on the first tick with one box.
    player.play();
    uiManualClock().advance(30);
    EXPECT_EQ(player.state(), WalkState::Stopped);
    EXPECT_EQ(clean.ui.boxes.size(), 1u); // no path
    // Assigning over w keeps the same object, so hooks captured from it still point at the live
    // fields.
    w = fivePointWindow();
    WalkPlayer p2(w.hooks());
    w.gaze = WalkGaze::Unknown;
    p2.play();
    uiManualClock().advance(30);
    EXPECT_EQ(p2.state(), WalkState::Stopped);
    EXPECT_EQ(clean.ui.boxes.size(), 2u);
    EXPECT_TRUE(w.shown.empty());
    w.gaze = WalkGaze::Travel;
    w.cameraReadable = false;
    // With the camera unreadable, each tick is skipped while the player keeps Playing.
    p2.play();
    uiManualClock().advance(60);
    EXPECT_TRUE(w.shown.empty()); // skipped, playback goes on
    EXPECT_EQ(p2.state(), WalkState::Playing);
    p2.stop();
}
