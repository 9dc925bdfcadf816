/*
 * Plays a walkthrough from a window timer. play registers a timer whose callback calls tick, which
 * shows frame index_ and then advances it; forward and back step by hand when not playing. Each
 * step reads the path, gaze, elevation and camera again through the hooks, so edits made during
 * playback apply from the next step.
 */
#include "animation/walk/player.h"

#include "env/config/message_catalogue.h"
#include "platform/timer.h"

#include <cstdio>

WalkPlayer::WalkPlayer(WalkPlayerHooks hooks) : hooks_(std::move(hooks)) {}

// A paused player keeps its timer, so the timer is killed for Playing and Paused alike. The
// callback captures this and must not outlive the object.
WalkPlayer::~WalkPlayer() {
    if (state_ != WalkState::Stopped) uiKillTimer(WALK_TIMER_ID);
}

void WalkPlayer::play() {
    if (state_ == WalkState::Stopped) {
        // The timer is registered only from Stopped; resuming from pause reuses the timer already
        // running.
        uiSetTimer(WALK_TIMER_ID, WALK_TIMER_MS, [this](int) { tick(); });
        index_ = 0;
    }
    state_ = WalkState::Playing;
}

void WalkPlayer::stop() {
    uiKillTimer(WALK_TIMER_ID);
    index_ = 0;
    state_ = WalkState::Stopped;
}

void WalkPlayer::pause() {
    if (state_ == WalkState::Playing)
        state_ = WalkState::Paused;
    else if (state_ == WalkState::Paused)
        state_ = WalkState::Playing;
}

// An unreadable camera skips the frame but returns true, so tick still advances and playback goes
// on.
bool WalkPlayer::showFrame(int i) {
    std::optional<WalkCamera> camera = hooks_.camera();
    if (!camera) {
        std::fputs("g3GetSelPath Error!\n", stderr);
        return true;
    }
    const std::vector<D3Vector> frames = hooks_.path().frames();
    switch (walkPlaceCamera(frames, i, hooks_.gaze(), hooks_.elevation(), *camera)) {
    case WalkPlace::Placed: hooks_.show(*camera); return true;
    case WalkPlace::NoPath: z3Message(1336); return false;
    case WalkPlace::BadGaze: z3Message(1363); return false;
    }
    return false;
}

void WalkPlayer::tick() {
    if (state_ != WalkState::Playing) return;
    const int count = static_cast<int>(hooks_.path().frames().size());
    if (count == 0) {
        uiKillTimer(WALK_TIMER_ID);
        state_ = WalkState::Stopped;
        index_ = 0;
        z3Message(1336);
        return;
    }
    // The path may have lost points while playing: an index at or past its end ends playback.
    if (index_ >= count) {
        uiKillTimer(WALK_TIMER_ID);
        state_ = WalkState::Stopped;
        index_ = 0;
        return;
    }
    if (!showFrame(index_)) {
        stop();
        return;
    }
    ++index_;
}

void WalkPlayer::forward() {
    if (state_ == WalkState::Playing) return;
    const int count = static_cast<int>(hooks_.path().frames().size());
    if (count == 0) {
        z3Message(1336);
        return;
    }
    // Clamps at the last frame: with 5 frames and index 4, it stays at 4 and shows that frame
    // again.
    index_ = std::min(index_ + 1, count - 1);
    showFrame(index_);
}

void WalkPlayer::back() {
    if (state_ == WalkState::Playing) return;
    const int count = static_cast<int>(hooks_.path().frames().size());
    if (count == 0) {
        z3Message(1336);
        return;
    }
    // Also pulls an index beyond a shrunken path back to the last frame: index 7 with 5 frames
    // becomes 4.
    index_ = std::max(0, std::min(index_ - 1, count - 1));
    showFrame(index_);
}
