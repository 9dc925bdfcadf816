// vistra-tool movie as a user runs it: the demo walkthrough recorded offscreen, checked with FFmpeg's
// own programs and against still renders of the same cameras.
#include "image/image.h"
#include "image/image_io.h"
#include "animation/movie/movie_probe.h"
#include "platform/process.h"
#include "support/test_support.h"
#include "animation/walk/light_unit.h"
#include "animation/walk/path_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

using testing_support::readWhole;
using testing_support::TempDir;

namespace {

int runTool(const std::vector<std::string>& args, const TempDir& scratch, std::string* err = nullptr) {
    platform::ProcessStart start;
    start.argv = {VISTRA_TOOL};
    start.argv.insert(start.argv.end(), args.begin(), args.end());
    start.workingDirectory = VISTRA_DATA_DIR;
    start.stdoutFile = scratch.file("stdout.txt");
    // With sh -c, the word after the script becomes $0, so the argv reads sh, -c, script, tool,
    // args; exec replaces the shell with the tool, so the exit code is the tool's own, and 2>&1
    // sends stderr into the same stdout file that *err is read from.
    start.argv.insert(start.argv.begin(), {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1"});
    platform::Process p = platform::startProcess(start);
    EXPECT_TRUE(p.valid());
    p.wait();
    if (err) *err = readWhole(scratch.file("stdout.txt"));
    return p.exitCode();
}

std::string num(double v) {
    char buf[64];
    // Fixed-point with nine decimals, so the camera coordinates written into the scene text keep
    // nearly all of the precision the walk computed.
    std::snprintf(buf, sizeof buf, "%.9f", v);
    return buf;
}

// A scene like the demo's first scene with the camera where the walk puts it for frame i.
std::string sceneAtFrame(const std::vector<D3Vector>& frames, int i) {
    // c starts from a fixed eye, centre and up; the test requires walkPlaceCamera to return Placed
    // for frame i, and the eye and centre it leaves in c are what the scene text uses.
    WalkCamera c{{34960, 11890, 85}, {35105, 12105, 6}, {0, 0, 1}};
    EXPECT_EQ(walkPlaceCamera(frames, i, WalkGaze::Travel, 0, c), WalkPlace::Placed);
    // The model path is built absolute from VISTRA_DATA_DIR by literal concatenation, so it does
    // not depend on where the scene file is written in scratch.
    return "T1=TIME(0);\nCAM1=CAMERA(" + num(c.eye.x) + "," + num(c.eye.y) + "," + num(c.eye.z) + "," +
           num(c.centre.x) + "," + num(c.centre.y) + "," + num(c.centre.z) +
           ",0,0,1,45,1.3333,1,5000);\nL1=LIGHT(PARALLEL,-0.4,-0.6,0.7,0,1,0.97,0.9);\n"
           "L2=LIGHT(PARALLEL,0.5,0.4,0.3,0,0.35,0.38,0.45);\nLG1=LIGHTGROUP(L1,L2);\nMDL1=MODEL(\"" VISTRA_DATA_DIR "/odb/geometry/demo.geo\");\n"
           "SCN1=SCENE(3D,,,MDL1,LG1,,CAM1,T1);\n";
}

// Mean absolute difference per channel between a decoded movie frame and a still picture.
double meanDifference(const movie_probe::Picture& movie, const RgbaImage& still) {
    double sum = 0;
    for (int y = 0; y < movie.height; ++y)
        for (int x = 0; x < movie.width; ++x) {
            // Movie row y is compared with still row height-1-y, so the still's rows run in the
            // opposite vertical order to the decoded frame's; alpha is ignored.
            const std::uint32_t p = still.at(x, still.height - 1 - y);
            const std::uint8_t* m = movie.at(x, y);
            sum += std::abs(m[0] - static_cast<int>(redOf(p))) + std::abs(m[1] - static_cast<int>(greenOf(p))) +
                   std::abs(m[2] - static_cast<int>(blueOf(p)));
        }
    // The sum is averaged over every channel sample, in 0 to 255 units; at 160x120 that is 3 *
    // 19200 = 57600 samples. The loop runs over the movie's size, so the still must be at least as
    // large, which the test asserts before calling this.
    return sum / (3.0 * movie.width * movie.height);
}

} // namespace

TEST(VistraToolMovie, DemoWalkthroughIsAPlayableAviMatchingStillRenders) {
    TempDir scratch;
    const std::string out = scratch.file("walk.avi");
    std::string text;
    ASSERT_EQ(runTool({"movie", "--env", "odbms.set", "odb/scene/demo.scn", "--path", "odb/geometry/demo_walk.geo",
                       "--divisions", "4", "--ratio", "2", "--size", "160x120", "-o", out},
                      scratch, &text),
              0)
        << text;
    // Output goes to a file, not a terminal, so the tool must not rewrite its progress line with
    // carriage returns.
    EXPECT_EQ(text.find('\r'), std::string::npos) << "a progress line without a terminal";
    auto info = movie_probe::streamInfo(out, scratch);
    EXPECT_EQ(info["nb_read_frames"], "17");
    EXPECT_EQ(info["r_frame_rate"], "15/1");
    EXPECT_EQ(info["codec_name"], "msvideo1");
    EXPECT_EQ(info["width"], "160");
    EXPECT_EQ(info["height"], "120");
    // An empty string means decoding the whole file produced no messages.
    EXPECT_EQ(movie_probe::decodeMessages(out, scratch), "");

    // The walk file is parsed here with the same divisions the tool was given, so these frames are
    // the camera positions the movie was recorded from.
    WalkPath path;
    path.divisions = 4;
    ASSERT_EQ(walkParsePath(readWhole(std::string(VISTRA_DATA_DIR) + "/odb/geometry/demo_walk.geo"), path),
              WalkPathRead::Read);
    const std::vector<D3Vector> frames = path.frames();
    ASSERT_EQ(frames.size(), 17u);
    // Only the first and last frames are checked against still renders of the same camera.
    for (int i : {0, 16}) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const std::string scene = scratch.write("frame.scn", sceneAtFrame(frames, i));
        const std::string still = scratch.file("frame.sgi");
        ASSERT_EQ(runTool({"render", "--env", "odbms.set", scene, "--size", "160x120", "-o", still}, scratch, &text),
                  0)
            << text;
        const std::optional<RgbaImage> picture = ReadImageFile(still);
        ASSERT_TRUE(picture);
        const movie_probe::Picture decoded = movie_probe::decodeFrame(out, i, scratch);
        ASSERT_EQ(decoded.width, 160);
        ASSERT_EQ(decoded.height, 120);
        // The margin of 6 allows for compression loss in the movie frame; the check below needs a
        // difference above 10 for different frames.
        EXPECT_LT(meanDifference(decoded, *picture), 6.0);
    }
    // The first frame is not the last: the walk moved.
    const movie_probe::Picture first = movie_probe::decodeFrame(out, 0, scratch);
    // The decoded first frame is compared with a still of frame 16; a difference above 10 shows
    // that the camera really moved.
    const std::string scene = scratch.write("frame.scn", sceneAtFrame(frames, 16));
    ASSERT_EQ(runTool({"render", "--env", "odbms.set", scene, "--size", "160x120", "-o", scratch.file("l.sgi")},
                      scratch, &text),
              0);
    EXPECT_GT(meanDifference(first, *ReadImageFile(scratch.file("l.sgi"))), 10.0);
}

TEST(VistraToolMovie, Mp4AndUsageErrors) {
    TempDir scratch;
    std::string text;
    const std::vector<std::string> base = {"movie", "--env", "odbms.set", "odb/scene/demo.scn", "--path",
                                           "odb/geometry/demo_walk.geo", "--size", "96x64"};
    // Copies base, which has no -o, and appends the extra arguments, so each call picks its own
    // output and options.
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> a = base;
        a.insert(a.end(), more.begin(), more.end());
        return a;
    };
    // --ratio 0, a .mov output and a missing --path are each usage errors with exit code 2.
    EXPECT_EQ(runTool(with({"--ratio", "0", "-o", scratch.file("a.avi")}), scratch, &text), 2) << text;
    EXPECT_EQ(runTool(with({"-o", scratch.file("a.mov")}), scratch, &text), 2) << text;
    EXPECT_EQ(runTool({"movie", "--env", "odbms.set", "odb/scene/demo.scn", "-o", scratch.file("a.avi")}, scratch,
                      &text),
              2);
    // The path text has a header but no coordinate line; the tool fails with 1, and no b.avi may
    // be left behind.
    EXPECT_EQ(runTool(with({"--path", scratch.write("bad.geo", "#JALAN(1)\n#BIASA\nnothing\n"), "-o",
                            scratch.file("b.avi")}),
                      scratch, &text),
              1);
    EXPECT_FALSE(std::filesystem::exists(scratch.file("b.avi")));
    const std::string mp4 = scratch.file("walk.mp4");
    // The output codec follows the extension: .avi gave msvideo1 above and .mp4 gives h264 here;
    // with --polyline and --ratio 3 the movie has 5 frames at 10 per second.
    ASSERT_EQ(runTool(with({"--polyline", "--ratio", "3", "-o", mp4}), scratch, &text), 0) << text;
    auto info = movie_probe::streamInfo(mp4, scratch);
    EXPECT_EQ(info["codec_name"], "h264");
    EXPECT_EQ(info["nb_read_frames"], "5");
    EXPECT_EQ(info["r_frame_rate"], "10/1");
    EXPECT_EQ(movie_probe::decodeMessages(mp4, scratch), "");
}

TEST(VistraToolSun, DirectionPositionAccurateSunAndLightUnits) {
    TempDir scratch;
    std::string text;
    ASSERT_EQ(runTool({"sun", "--date", "6-21", "--time", "12:00"}, scratch, &text), 0) << text;
    // The printed position is the direction scaled by about 3,000,000, for example 0.980601 * 3e6
    // ≈ 2941803.
    EXPECT_NE(text.find("direction 0.001459 -0.196009 0.980601\n"), std::string::npos) << text;
    EXPECT_NE(text.find("position 4375.717 -588026.763 2941803.083\n"), std::string::npos) << text;
    ASSERT_EQ(runTool({"sun", "--lat", "35.68", "--lon", "139.77", "--date", "6-21", "--time", "3:00", "--accurate",
                       "2024", "--zone", "0"},
                      scratch, &text),
              0)
        << text;
    double azimuth = 0, elevation = 0;
    // The accurate output must start with the azimuth line followed by the elevation line, or
    // sscanf reads fewer than two values.
    ASSERT_EQ(std::sscanf(text.c_str(), "azimuth %lf\nelevation %lf", &azimuth, &elevation), 2) << text;
    EXPECT_NEAR(azimuth, 198.13, 0.1);
    EXPECT_NEAR(elevation, 77.20, 0.1);
    // February 30, month 13, month 0 and April 31 are each refused with 2, as is the time 24:00
    // below.
    for (const char* date : {"2-30", "13-1", "0-5", "4-31"})
        EXPECT_EQ(runTool({"sun", "--date", date, "--time", "12:00"}, scratch, &text), 2) << date;
    EXPECT_EQ(runTool({"sun", "--date", "6-1", "--time", "24:00"}, scratch, &text), 2);

    // A light unit: the named light takes the sun, the others stay.
    const std::string unit = scratch.write("u.s", "#IDO:35.000000\n#KEIDO:135.000000\n#MONTH:1\n#DAY:1\n#HOUR:12\n"
                                                  "#MINUTE:0\n#MODE:2\n\tSUN=LIGHT(1,0,0,1,0,1,1,1);\n"
                                                  "\tLAMP=LIGHT(2,1,2,3,1,0.5,0.5,0.5);\n");
    // Writing to an existing unit rewrites it in place: the light called SUN gets the sun's
    // position and the given colour, LAMP keeps its values, and the date changes while the mode
    // stays 2.
    ASSERT_EQ(runTool({"sun", "--date", "6-21", "--time", "12:00", "-o", unit, "--colour", "1,0.9,0.8"}, scratch,
                      &text),
              0)
        << text;
    LightUnit u;
    LightUnitReadReport report;
    u = parseLightUnit(readWhole(unit), report);
    ASSERT_EQ(u.lights.size(), 2u);
    EXPECT_EQ(u.sun.month, 6);
    EXPECT_EQ(u.sun.day, 21);
    EXPECT_EQ(u.sun.mode, 2);
    EXPECT_EQ(u.lights[0].name, "SUN");
    EXPECT_NEAR(u.lights[0].position[1], -588026.763, 0.1);
    EXPECT_FLOAT_EQ(u.lights[0].colour[1], 0.9f);
    EXPECT_EQ(u.lights[1].name, "LAMP");
    EXPECT_FLOAT_EQ(u.lights[1].position[2], 3);
}
