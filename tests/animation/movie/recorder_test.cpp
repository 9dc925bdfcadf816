/*
 * Tests the movie recorder with a five-point walk path and a fake renderer that paints each frame
 * a flat grey taken from the camera's eye x. Recording runs as start, then repeated step calls
 * until a step returns something other than Recorded. The tests then probe the written file for
 * its frame count, rate and decoding messages. They cover a full recording, a cancel and a render
 * failure part-way, and the requests that start refuses.
 */
#include "animation/movie/recorder.h"

#include "image/image.h"
#include "animation/movie/movie_probe.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

using testing_support::CleanState;
using testing_support::TempDir;

namespace {

// Five controls with four divisions and the curve on give (5 - 1) * 4 + 1 = 17 frames, the count
// the tests below expect.
MovieRecordRequest request(const std::string& file) {
    WalkPath path;
    path.controls = {{0, 0, 1}, {10, 0, 1}, {20, 5, 1}, {30, 5, 1}, {40, 0, 1}};
    path.divisions = 4;
    path.showCurve = true;
    MovieRecordRequest r;
    r.file = file;
    r.frames = path.frames();
    r.settings = {32, 32, 2};
    return r;
}

// Draws a grey whose level tells the eye's x, and records the cameras it was given.
struct FakeRenderer {
    std::vector<WalkCamera> cameras;
    int failAt = -1;
    MovieRenderFrame hook() {
        return [this](const WalkCamera& c, RgbaImage& out) {
            // failAt counts successful frames. With failAt = 7 the eighth call fails before
            // recording, so cameras holds 7 and the file keeps frames 0 to 6. The default -1 never
            // equals a size.
            if (static_cast<int>(cameras.size()) == failAt) return false;
            cameras.push_back(c);
            // The grey level is eye.x * 5, so the eye at x = 40 yields 200. The test path keeps x
            // within 0..40, so levels stay within 0..200.
            const unsigned level = static_cast<unsigned>(c.eye.x * 5);
            out = RgbaImage{32, 32, std::vector<std::uint32_t>(32 * 32, packRgba(level, level, level))};
            return true;
        };
    }
};

} // namespace

TEST(MovieRecorder, RecordsEveryPathFrameWithThePlaybackCamera) {
    CleanState clean;
    TempDir dir;
    const MovieRecordRequest r = request(dir.file("walk.avi"));
    FakeRenderer renderer;
    MovieRecorder rec;
    ASSERT_TRUE(rec.start(r, renderer.hook()));
    // steps counts every call, including the one that returns Finished. Seventeen calls and
    // seventeen cameras mean that last call also rendered the final frame.
    MovieStep step = MovieStep::Recorded;
    int steps = 0;
    while (step == MovieStep::Recorded) {
        step = rec.step();
        ++steps;
    }
    EXPECT_EQ(step, MovieStep::Finished);
    EXPECT_EQ(steps, 17);
    ASSERT_EQ(renderer.cameras.size(), 17u);
    for (int i = 0; i < 17; ++i) {
        // Each expected camera starts from the request's camera and is placed by walkPlaceCamera
        // with the same gaze and elevation, so the recorder must place frame i exactly as playback
        // does.
        WalkCamera expected = r.camera;
        walkPlaceCamera(r.frames, i, r.gaze, r.elevation, expected);
        EXPECT_EQ(renderer.cameras[i].eye.x, expected.eye.x);
        EXPECT_EQ(renderer.cameras[i].centre.x, expected.centre.x);
    }
    auto info = movie_probe::streamInfo(r.file, dir);
    EXPECT_EQ(info["nb_read_frames"], "17");
    EXPECT_EQ(info["r_frame_rate"], "15/1");
    EXPECT_TRUE(clean.ui.boxes.empty());
    // The last frame is the eye at x = 40: grey 200.
    const movie_probe::Picture last = movie_probe::decodeFrame(r.file, 16, dir);
    ASSERT_FALSE(last.rgb.empty());
    EXPECT_NEAR(last.at(16, 16)[0], 200, 8);
}

TEST(MovieRecorder, CancelAndFailuresLeaveAPlayableFileWithTheFramesSoFar) {
    CleanState clean;
    TempDir dir;
    {
        FakeRenderer renderer;
        MovieRecorder rec;
        ASSERT_TRUE(rec.start(request(dir.file("cancel.avi")), renderer.hook()));
        // Five Recorded steps and then a cancel: the file must hold exactly those 5 frames and
        // decode without any message.
        for (int i = 0; i < 5; ++i) ASSERT_EQ(rec.step(), MovieStep::Recorded);
        EXPECT_TRUE(rec.cancel());
        EXPECT_FALSE(rec.recording());
    }
    EXPECT_EQ(movie_probe::streamInfo(dir.file("cancel.avi"), dir)["nb_read_frames"], "5");
    EXPECT_EQ(movie_probe::decodeMessages(dir.file("cancel.avi"), dir), "");
    {
        FakeRenderer renderer;
        renderer.failAt = 7;
        MovieRecorder rec;
        ASSERT_TRUE(rec.start(request(dir.file("fail.avi")), renderer.hook()));
        MovieStep step = MovieStep::Recorded;
        while (step == MovieStep::Recorded) step = rec.step();
        // A failed render ends the loop with Stopped rather than Finished and raises exactly one
        // box.
        EXPECT_EQ(step, MovieStep::Stopped);
        ASSERT_EQ(clean.ui.boxes.size(), 1u); // 1384: the picture could not be made
    }
    EXPECT_EQ(movie_probe::streamInfo(dir.file("fail.avi"), dir)["nb_read_frames"], "7");
    EXPECT_EQ(movie_probe::decodeMessages(dir.file("fail.avi"), dir), "");
}

TEST(MovieRecorder, RefusesRatioBelowOneNoPathAndUnknownGaze) {
    CleanState clean;
    TempDir dir;
    FakeRenderer renderer;
    MovieRecorder rec;
    MovieRecordRequest r = request(dir.file("x.avi"));
    // Ratios 0 and -3 are both refused. Each of the four refusals here raises one box, and none
    // may create the file or call the renderer.
    r.settings.ratio = 0;
    EXPECT_FALSE(rec.start(r, renderer.hook()));
    r.settings.ratio = -3;
    EXPECT_FALSE(rec.start(r, renderer.hook()));
    r = request(dir.file("x.avi"));
    r.frames.clear();
    EXPECT_FALSE(rec.start(r, renderer.hook()));
    r = request(dir.file("x.avi"));
    r.gaze = WalkGaze::Unknown;
    EXPECT_FALSE(rec.start(r, renderer.hook()));
    EXPECT_EQ(clean.ui.boxes.size(), 4u);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_TRUE(renderer.cameras.empty());
}
