#pragma once
// The pictures of a walkthrough recording: what the window shows (its groups, lights, images, time,
// display flags and colours) drawn offscreen at the movie's size from each frame's camera. The
// offscreen buffer is made once for the whole recording, so textures are loaded into it once, and
// nothing covering the window ever gets into the movie.

#include "animation/movie/recorder.h"

#include <functional>
#include <memory>

class OsmesaSurface;

class PathRecordSurface {
public:
    PathRecordSurface();
    ~PathRecordSurface(); // removes the offscreen buffer (nothing is made current)
    PathRecordSurface(const PathRecordSurface&) = delete;
    PathRecordSurface& operator=(const PathRecordSurface&) = delete;

    // Copies the current draw area into an offscreen buffer of width x height. `back` makes the
    // window's draw area current again (it is called after every picture). False, with nothing
    // made, without a current draw area, for a size outside 1..VIEW_IMAGE_MAX_SIDE or when no
    // offscreen drawing is possible.
    bool open(int width, int height, std::function<void()> back);
    // Draws the copy from the camera (lens, near and far of the window's perspective camera, the
    // aspect of the movie) into `out`. False when the buffer cannot be drawn into.
    bool draw(const WalkCamera& camera, RgbaImage& out);
    // Removes the offscreen buffer and makes the window's draw area current again.
    void finish();
    // draw() as the recorder takes it.
    MovieRenderFrame renderer();

private:
    void close();
    std::unique_ptr<OsmesaSurface> surface_;
    std::function<void()> back_;
};

// The height of the highest face under (x, y) in the current draw area's groups (the ground, or a
// roof or bridge standing on it); 0 where nothing lies there or without a draw area.
double viewGroundHeight(double x, double y);
