// vistra-tool render as a user runs it: the bundled demo scene drawn offscreen into a picture.
#include "image/image.h"
#include "image/image_io.h"
#include "platform/process.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using testing_support::readWhole;
using testing_support::TempDir;

namespace {

// Returns the tool's exit code; when err is given it receives stdout and stderr together, because
// the shell prefix merges them.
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

// Splits the packed pixel into int channels so comparisons and EXPECT_NEAR work on signed values.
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
        // Masking drops the top byte, so only the three colour bytes count toward distinct
        // colours.
        colours.insert(p & 0xffffffu);
        // A pixel counts when green exceeds both red and blue by more than 20; the bool adds as 0
        // or 1.
        greenish += greenOf(p) > redOf(p) + 20 && greenOf(p) > blueOf(p) + 20;
    }
    EXPECT_GT(colours.size(), 200u) << "a textured landscape, not a flat picture";
    // Sky (the environment's clear colour, 0.55 0.7 0.9) at the top, grass filling much of the rest.
    const Rgb sky = rgbAt(*picture, 160, 235);
    EXPECT_NEAR(sky.r, 140, 3);
    EXPECT_NEAR(sky.g, 179, 3);
    EXPECT_NEAR(sky.b, 230, 3);
    // More than a fifth of the picture, 320 * 240 / 5 = 15360 pixels, must be greenish.
    EXPECT_GT(greenish, 320 * 240 / 5);
}

TEST(VistraToolRender, ViewsModesAndRefusals) {
    TempDir scratch;
    const std::string out = scratch.file("x.jpg");
    std::string text;
    // A geometry file, not a scene, can be rendered too, here as a wireframe plan view written as
    // JPEG because of the .jpg extension.
    EXPECT_EQ(runTool({"render", "--env", "odbms.set", "odb/geometry/demo.geo", "--view", "plan", "--mode",
                       "wireframe", "--size", "64x48", "-o", out},
                      scratch, &text),
              0)
        << text;
    const std::optional<RgbaImage> plan = ReadImageFile(out);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->width, 64);

    // Refusals: --aa 4 gives 2 with a message naming anti-aliasing, a missing scene number gives
    // 1, an unknown --view gives 2, and a .png output gives 2.
    EXPECT_EQ(runTool({"render", "odb/scene/demo.scn", "--aa", "4", "-o", out}, scratch, &text), 2);
    EXPECT_NE(text.find("anti-aliasing"), std::string::npos) << text;
    EXPECT_EQ(runTool({"render", "--env", "odbms.set", "odb/scene/demo.scn", "--scene", "9", "-o", out}, scratch, &text),
              1);
    EXPECT_NE(text.find("no scene 9"), std::string::npos) << text;
    EXPECT_EQ(runTool({"render", "odb/scene/demo.scn", "--view", "up", "-o", out}, scratch), 2);
    EXPECT_EQ(runTool({"render", "odb/scene/demo.scn", "-o", scratch.file("x.png")}, scratch), 2);
}

namespace {

// Fixtures come from the source tree, not the data store; the path is absolute, so the
// data-directory working directory does not affect it.
const std::string kToolFixtures = std::string(VISTRA_SOURCE_DIR) + "/tests/fixtures/tools/";

// Pixels whose one channel stands out: the red and blue slabs of the fixtures, however lit.
struct HueCounts {
    int red = 0, blue = 0;
};
HueCounts hues(const RgbaImage& picture) {
    HueCounts c;
    for (std::uint32_t p : picture.pixels) {
        const int r = static_cast<int>(redOf(p)), g = static_cast<int>(greenOf(p)), b = static_cast<int>(blueOf(p));
        // A channel counts when it is above 60 and exceeds twice each other channel by 20; for
        // example (200, 50, 40) is red, since 200 > 120 and 200 > 100.
        c.red += r > 60 && r > 2 * g + 20 && r > 2 * b + 20;
        c.blue += b > 60 && b > 2 * r + 20 && b > 2 * g + 20;
    }
    return c;
}

std::optional<RgbaImage> renderFixture(const std::string& fixture, const TempDir& scratch, std::string* text) {
    const std::string out = scratch.file(fixture + ".sgi");
    const int status =
        runTool({"render", "--env", "odbms.set", kToolFixtures + fixture, "--size", "128x96", "-o", out}, scratch, text);
    // EXPECT rather than ASSERT, so the read result is still returned; text must not be null,
    // because it is dereferenced for the message.
    EXPECT_EQ(status, 0) << *text;
    return ReadImageFile(out);
}

} // namespace

TEST(VistraToolRender, EveryTopGroupOfASceneModelIsDrawn) {
    TempDir scratch;
    std::string text;
    const std::optional<RgbaImage> picture = renderFixture("two_tops.scn", scratch, &text);
    ASSERT_TRUE(picture) << text;
    const HueCounts c = hues(*picture);
    EXPECT_GT(c.red, 200) << "the file's first top group";
    EXPECT_GT(c.blue, 200) << "the file's second top group";
}

TEST(VistraToolRender, ASceneWithoutACameraShowsItsWholeModel) {
    TempDir scratch;
    std::string text;
    const std::optional<RgbaImage> picture = renderFixture("no_camera.scn", scratch, &text);
    ASSERT_TRUE(picture) << text;
    EXPECT_GT(hues(*picture).red, 20) << "the model far from the origin is in view";
}

TEST(VistraToolRender, EveryVisibleSideOfAGeometryFileReads) {
    TempDir scratch;
    std::string text;
    const std::optional<RgbaImage> picture = renderFixture("box.geo", scratch, &text);
    ASSERT_TRUE(picture) << text;
    // The box is grey on the environment's sky blue; the fitted view looks at three of its sides, and
    // none of them may be left near black.
    const std::uint32_t sky = picture->at(2, picture->height - 3) & 0xffffffu;
    int boxPixels = 0, nearBlack = 0;
    for (std::uint32_t p : picture->pixels) {
        if ((p & 0xffffffu) == sky) continue;
        ++boxPixels;
        // A pixel is near black when its brightest channel is below 45; fewer than 2% of box
        // pixels may be.
        nearBlack += std::max({redOf(p), greenOf(p), blueOf(p)}) < 45;
    }
    // The box must cover more than a tenth of the picture, 128 * 96 / 10 = 1228 pixels.
    EXPECT_GT(boxPixels, 128 * 96 / 10);
    EXPECT_LT(nearBlack, boxPixels / 50) << nearBlack << " of " << boxPixels << " box pixels are near black";
}
