#pragma once
// Recording a walkthrough: the camera placed for each frame exactly as playback places it, the scene
// drawn offscreen at a size fixed at the start, and each picture appended to the movie. One frame per
// step, so a window can record on its timer with a Cancel button and a batch run in a loop.

#include "animation/movie/movie_writer.h"
#include "animation/walk/path.h"

#include <functional>
#include <string>

struct RgbaImage;

// Draws the scene from the camera into a picture of the recording's size; false when it cannot.
using MovieRenderFrame = std::function<bool(const WalkCamera& camera, RgbaImage& out)>;

struct MovieRecordRequest {
    std::string file;
    std::vector<D3Vector> frames; // the played path (WalkPath::frames)
    WalkGaze gaze = WalkGaze::Travel;
    int elevation = 0;
    WalkCamera camera; // the perspective camera at the start (its target matters for the object modes)
    MovieSettings settings;
};

enum class MovieStep { Recorded, Finished, Stopped };

class MovieRecorder {
public:
    // Opens the movie. False after a message: 1380 for a frame-skip ratio below 1, 1336 for no frames,
    // 1363 for an unknown gaze, or the writer's message.
    bool start(const MovieRecordRequest& request, MovieRenderFrame render);
    // Records the next frame. Finished after the last one (the file is complete); Stopped when the
    // recording ended early (a picture that could not be drawn, message 1384; a write error; the size
    // limit, message 1386): the file then holds the frames so far and plays.
    MovieStep step();
    // Ends the recording with the frames so far (a playable file). False when the file could not be
    // finished (message 1390).
    bool cancel();

    bool recording() const { return writer_.isOpen(); }
    int framesDone() const { return next_; }
    int frameTotal() const { return static_cast<int>(request_.frames.size()); }
    const MovieWriter& writer() const { return writer_; }

private:
    MovieStep finish(MovieStep how);
    MovieRecordRequest request_;
    MovieRenderFrame render_;
    MovieWriter writer_;
    WalkCamera camera_;
    int next_ = 0;
};
