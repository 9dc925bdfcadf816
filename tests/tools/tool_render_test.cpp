// vistra-tool render as a user runs it: the bundled demo scene drawn offscreen into a picture.
#include "image/image.h"
#include "image/image_io.h"
#include "platform/process.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <set>

using testing_support::readWhole;
using testing_support::TempDir;

namespace {

int runTool(const std::vector<std::string>& args, const TempDir& scratch, std::string* err = nullptr) {
    platform::ProcessStart start;
    start.argv = {VISTRA_TOOL};
    start.argv.insert(start.argv.end(), args.begin(), args.end());
    start.workingDirectory = VISTRA_DATA_DIR;
    start.stdoutFile = scratch.file("stdout.txt");
    // The tool's messages go to standard error; keep them with the output for the failure text.
    start.argv.insert(start.argv.begin(), {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1"});
    platform::Process p = platform::startProcess(start);
    EXPECT_TRUE(p.valid());
    p.wait();
    if (err) *err = readWhole(scratch.file("stdout.txt"));
    return p.exitCode();
}

struct Rgb {
    int r, g, b;
};

Rgb rgbAt(const RgbaImage& image, int x, int y) {
    const std::uint32_t p = image.at(x, y);
    return {static_cast<int>(redOf(p)), static_cast<int>(greenOf(p)), static_cast<int>(blueOf(p))};
}

} // namespace

TEST(VistraToolRender, DemoSceneGivesALandscapePicture) {
    TempDir scratch;
    const std::string out = scratch.file("demo.sgi");
    std::string text;
    ASSERT_EQ(runTool({"render", "--env", "odbms.set", "odb/scene/demo.scn", "--size", "320x240", "-o", out}, scratch,
                      &text),
              0)
        << text;
    const std::optional<RgbaImage> picture = ReadImageFile(out);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, 320);
    ASSERT_EQ(picture->height, 240);
    std::set<std::uint32_t> colours;
    int greenish = 0;
    for (std::uint32_t p : picture->pixels) {
        colours.insert(p & 0xffffffu);
        greenish += greenOf(p) > redOf(p) + 20 && greenOf(p) > blueOf(p) + 20;
    }
    EXPECT_GT(colours.size(), 200u) << "a textured landscape, not a flat picture";
    // Sky (the environment's clear colour, 0.55 0.7 0.9) at the top, grass filling much of the rest.
    const Rgb sky = rgbAt(*picture, 160, 235);
    EXPECT_NEAR(sky.r, 140, 3);
    EXPECT_NEAR(sky.g, 179, 3);
    EXPECT_NEAR(sky.b, 230, 3);
    EXPECT_GT(greenish, 320 * 240 / 5);
}

TEST(VistraToolRender, ViewsModesAndRefusals) {
    TempDir scratch;
    const std::string out = scratch.file("x.jpg");
    std::string text;
    EXPECT_EQ(runTool({"render", "--env", "odbms.set", "odb/geometry/demo.geo", "--view", "plan", "--mode",
                       "wireframe", "--size", "64x48", "-o", out},
                      scratch, &text),
              0)
        << text;
    const std::optional<RgbaImage> plan = ReadImageFile(out);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->width, 64);

    EXPECT_EQ(runTool({"render", "odb/scene/demo.scn", "--aa", "4", "-o", out}, scratch, &text), 2);
    EXPECT_NE(text.find("anti-aliasing"), std::string::npos) << text;
    EXPECT_EQ(runTool({"render", "--env", "odbms.set", "odb/scene/demo.scn", "--scene", "9", "-o", out}, scratch, &text),
              1);
    EXPECT_NE(text.find("no scene 9"), std::string::npos) << text;
    EXPECT_EQ(runTool({"render", "odb/scene/demo.scn", "--view", "up", "-o", out}, scratch), 2);
    EXPECT_EQ(runTool({"render", "odb/scene/demo.scn", "-o", scratch.file("x.png")}, scratch), 2);
}
