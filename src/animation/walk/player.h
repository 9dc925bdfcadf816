#pragma once
// Playback of a walkthrough path on the window timer: stopped, playing or paused, one frame per tick.

#include "animation/walk/path.h"

#include <functional>
#include <optional>

enum class WalkState { Stopped, Playing, Paused };

inline constexpr int WALK_TIMER_ID = 108;
inline constexpr unsigned WALK_TIMER_MS = 30;

// What the player needs from the window: the path and gaze settings as they are now, the perspective
// camera (empty when it cannot be read) and a way to show a placed camera.
struct WalkPlayerHooks {
    std::function<const WalkPath&()> path;
    std::function<WalkGaze()> gaze;
    std::function<int()> elevation;
    std::function<std::optional<WalkCamera>()> camera;
    std::function<void(const WalkCamera&)> show;
};

class WalkPlayer {
public:
    explicit WalkPlayer(WalkPlayerHooks hooks);
    ~WalkPlayer(); // kills the timer
    WalkPlayer(const WalkPlayer&) = delete;
    WalkPlayer& operator=(const WalkPlayer&) = delete;

    // From stopped: (re)starts the timer and begins at frame 0. From paused: goes on where it was.
    void play();
    // Kills the timer, frame 0, stopped.
    void stop();
    // Playing becomes paused and paused playing; stopped stays stopped.
    void pause();
    // One frame forward or back and shows it (not while playing); stays within the frames.
    void forward();
    void back();
    // One timer tick (the timer calls it; tests may too).
    void tick();
    // The path changed its frames (curve box, load): back to frame 0.
    void rewind() { index_ = 0; }

    WalkState state() const { return state_; }
    int frameIndex() const { return index_; }

private:
    bool showFrame(int i); // false when playback must stop
    WalkPlayerHooks hooks_;
    WalkState state_ = WalkState::Stopped;
    int index_ = 0;
};
