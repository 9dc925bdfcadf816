/*
 * Records a movie one frame per call: `start` checks the request and opens the writer, and each
 * `step` places the camera for frame `next_`, renders it and appends it. Every way a recording
 * ends goes through `finish`, which closes the writer and turns a failed close into Stopped.
 */
#include "animation/movie/recorder.h"

#include "env/config/message_catalogue.h"
#include "image/image.h"

bool MovieRecorder::start(const MovieRecordRequest& request, MovieRenderFrame render) {
    // A running recording is closed first, and its file is kept.
    if (writer_.isOpen()) cancel();
    if (request.settings.ratio < 1) {
        z3Message(1380, request.settings.ratio);
        return false;
    }
    if (request.gaze == WalkGaze::Unknown) {
        z3Message(1363);
        return false;
    }
    if (request.frames.empty()) {
        z3Message(1336);
        return false;
    }
    request_ = request;
    render_ = std::move(render);
    camera_ = request.camera;
    next_ = 0;
    // Returns the writer's result; the writer has already shown its own message.
    return writer_.open(request.file, request.settings);
}

MovieStep MovieRecorder::finish(MovieStep how) {
    if (!writer_.close()) return MovieStep::Stopped;
    return how;
}

MovieStep MovieRecorder::step() {
    if (!writer_.isOpen()) return MovieStep::Stopped;
    if (next_ >= frameTotal()) return finish(MovieStep::Finished);
    if (walkPlaceCamera(request_.frames, next_, request_.gaze, request_.elevation, camera_) != WalkPlace::Placed) {
        z3Message(1336);
        return finish(MovieStep::Stopped);
    }
    RgbaImage picture;
    // A render that fails or gives a picture of another size stops the recording; the writer would
    // reject the size anyway.
    if (!render_ || !render_(camera_, picture) || picture.width != request_.settings.width ||
        picture.height != request_.settings.height) {
        z3Message(1384);
        return finish(MovieStep::Stopped);
    }
    switch (writer_.append(picture)) {
    case MovieAppend::Written: break;
    case MovieAppend::Failed: return finish(MovieStep::Stopped);
    // `next_` is the number of frames already written, which the message reports.
    case MovieAppend::SizeLimit: z3Message(1386, next_); return finish(MovieStep::Stopped);
    }
    ++next_;
    // The file is closed right after the last frame, so that step returns Finished without another
    // call.
    if (next_ >= frameTotal()) return finish(MovieStep::Finished);
    return MovieStep::Recorded;
}

bool MovieRecorder::cancel() {
    if (!writer_.isOpen()) return true;
    return writer_.close();
}
