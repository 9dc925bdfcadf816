// vistra-tool road as a user runs it: a road swept into a document from a section and a centre line,
// with the earth its body would fill on flat ground.
#include "platform/process.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

using testing_support::readWhole;
using testing_support::TempDir;

namespace {

int runTool(const std::vector<std::string>& args, const TempDir& scratch, std::string& out) {
    platform::ProcessStart start;
    start.argv = {VISTRA_TOOL};
    start.argv.insert(start.argv.end(), args.begin(), args.end());
    start.workingDirectory = scratch.path();
    start.stdoutFile = scratch.file("stdout.txt");
    start.stderrFile = scratch.file("stderr.txt");
    platform::Process p = platform::startProcess(start);
    EXPECT_TRUE(p.valid());
    p.wait();
    out = readWhole(scratch.file("stdout.txt"));
    return p.exitCode();
}

// A flat ground of 200 by 200 m at height 0, marked as ground.
std::string flatGround() {
    return "C1=COORD(-100,-100,0);C2=COORD(100,-100,0);C3=COORD(100,100,0);C4=COORD(-100,100,0);"
           "V1=VERTEX(C1);V2=VERTEX(C2);V3=VERTEX(C3);V4=VERTEX(C4);F=FACE(V1,V2,V3,V4);"
           "G=GROUP(&GROUND);GROUP_FACE(G,F);\n";
}

} // namespace

TEST(VistraToolRoad, ARoadOnAnEmbankmentIsBuiltAndItsFillMeasured) {
    TempDir scratch;
    scratch.write("ground.geo", flatGround());
    // A deck 8 m wide, 2 m above the ground, 100 m long.
    scratch.write("deck.geo", "C0=COORD(-4,0,0);C1=COORD(4,0,0);V0=VERTEX(C0);V1=VERTEX(C1);L0=LINE(V0,V1);"
                              "S=GROUP();GROUP_LINE(S,L0);\n");
    scratch.write("centre.pth", "#JALAN(2)\n#BIASA\n\tJALAN000=COORD(-50,0,2);\n\tJALAN001=COORD(50,0,2);\n");
    std::string out;
    ASSERT_EQ(runTool({"road", "--env", std::string(VISTRA_DATA_DIR) + "/odbms.set", "ground.geo", "--centre",
                       "centre.pth", "--section", "deck.geo", "--fill-slope", "1", "-o", "road.geo"},
                      scratch, out),
              0)
        << readWhole(scratch.file("stderr.txt"));
    double cut = -1, fill = -1;
    std::istringstream lines(out);
    std::string word;
    while (lines >> word) {
        if (word == "cut") lines >> cut;
        if (word == "fill") lines >> fill;
    }
    // The embankment's cross-section is a trapezoid of height 2 with slopes of 1: 2 * (8 + 2) per metre;
    // the ends add a little ramp each.
    const double prism = 100 * 2 * (8 + 2);
    EXPECT_NEAR(fill, prism, 0.03 * prism) << out;
    EXPECT_LT(cut, 1) << out;
    // The written document holds the ground and the road, marked as ground, with the deck at height 2.
    const std::string written = readWhole(scratch.file("road.geo"));
    EXPECT_NE(written.find("GROUP(&GROUND)"), std::string::npos);
    std::string info;
    ASSERT_EQ(runTool({"info", "--env", std::string(VISTRA_DATA_DIR) + "/odbms.set", "--json", "road.geo"}, scratch, info), 0);
    EXPECT_NE(info.find("\"faces\""), std::string::npos);
}

TEST(VistraToolRoad, MissingSectionsAndCentreLinesAreRefused) {
    TempDir scratch;
    scratch.write("ground.geo", flatGround());
    scratch.write("centre.pth", "#JALAN(2)\n#BIASA\n\tJALAN000=COORD(-50,0,2);\n\tJALAN001=COORD(50,0,2);\n");
    const std::string env = std::string(VISTRA_DATA_DIR) + "/odbms.set";
    std::string out;
    EXPECT_EQ(runTool({"road", "--env", env, "ground.geo", "--centre", "centre.pth", "--section", "nosuch.geo", "-o",
                       "road.geo"},
                      scratch, out),
              1);
    EXPECT_NE(readWhole(scratch.file("stderr.txt")).find("no section nosuch.geo"), std::string::npos);
    EXPECT_EQ(runTool({"road", "--env", env, "ground.geo", "--centre", "missing.pth", "--section", "road2lane.geo",
                       "-o", "road.geo"},
                      scratch, out),
              1);
    EXPECT_EQ(runTool({"road", "--env", env, "ground.geo", "--section", "road2lane.geo", "-o", "road.geo"}, scratch, out),
              2);
    // A section named as the section lists name it is found in the data store.
    EXPECT_EQ(runTool({"road", "--env", env, "ground.geo", "--centre", "centre.pth", "--section", "road2lane.geo", "-o",
                       "road.geo"},
                      scratch, out),
              0)
        << readWhole(scratch.file("stderr.txt"));
}

namespace {

std::vector<double> groundHeights(const std::string& document, const std::vector<std::string>& points,
                                  const TempDir& scratch) {
    std::vector<std::string> args = {"ground-height", "--env", std::string(VISTRA_DATA_DIR) + "/odbms.set", document};
    for (const std::string& p : points) {
        args.push_back("--at");
        args.push_back(p);
    }
    std::string out;
    EXPECT_EQ(runTool(args, scratch, out), 0) << readWhole(scratch.file("stderr.txt"));
    std::vector<double> heights;
    std::istringstream lines(out);
    for (double h = 0; lines >> h;) heights.push_back(h);
    return heights;
}

double printed(const std::string& out, const std::string& word) {
    std::istringstream lines(out);
    std::string w;
    while (lines >> w)
        if (w == word) {
            double v = 0;
            lines >> v;
            return v;
        }
    return -1;
}

} // namespace

TEST(VistraToolRoad, EarthworkCutsTheGroundAndLaysTheSlopesAsGround) {
    TempDir scratch;
    scratch.write("ground.geo", flatGround());
    // A deck 8 m wide whose outer points stand 0.5 m above the centre (a cambered road): the body's
    // slopes start there, at 2.5 m over flat ground at 0.
    scratch.write("deck.geo", "C0=COORD(-4,0,0.5);C1=COORD(-3,0,0);C2=COORD(3,0,0);C3=COORD(4,0,0.5);"
                              "V0=VERTEX(C0);V1=VERTEX(C1);V2=VERTEX(C2);V3=VERTEX(C3);"
                              "L0=LINE(V0,V1);L1=LINE(V1,V2);L2=LINE(V2,V3);S=GROUP();GROUP_LINE(S,L0,L1,L2);\n");
    scratch.write("centre.pth", "#JALAN(2)\n#BIASA\n\tJALAN000=COORD(-50,0,2);\n\tJALAN001=COORD(50,0,2);\n");
    const std::string env = std::string(VISTRA_DATA_DIR) + "/odbms.set";
    std::string measured, built;
    const std::vector<std::string> common = {"road",      "--env",        env,         "ground.geo", "--centre",
                                             "centre.pth", "--section",   "deck.geo",  "--fill-slope", "1"};
    std::vector<std::string> args = common;
    args.insert(args.end(), {"-o", "measured.geo"});
    ASSERT_EQ(runTool(args, scratch, measured), 0) << readWhole(scratch.file("stderr.txt"));
    args = common;
    args.insert(args.end(), {"--earthwork", "-o", "built.geo"});
    ASSERT_EQ(runTool(args, scratch, built), 0) << readWhole(scratch.file("stderr.txt"));

    // The same body is measured either way: a trapezoid 2.5 high, 8 wide on top, slopes of 1.
    const double fill = printed(built, "fill");
    EXPECT_NEAR(fill, printed(measured, "fill"), 1e-6 * fill);
    EXPECT_NEAR(fill, 100 * 2.5 * (8 + 2.5), 0.03 * 100 * 2.5 * (8 + 2.5)) << built;

    // Points across the road at x = 0: the road's crown and its camber, the fill slope half way down,
    // the ground beyond the slope's foot, and the ramp that leads the west end down to the ground.
    const std::vector<std::string> at = {"0,0", "0,-3.5", "0,5.25", "0,8", "0,30", "-51.25,0"};
    const std::vector<double> before = groundHeights("measured.geo", at, scratch);
    const std::vector<double> after = groundHeights("built.geo", at, scratch);
    ASSERT_EQ(before.size(), at.size());
    ASSERT_EQ(after.size(), at.size());
    const double expected[] = {2.0, 2.25, 1.25, 0.0, 0.0, 1.25};
    for (std::size_t i = 0; i < at.size(); ++i) EXPECT_NEAR(after[i], expected[i], 0.05) << "at " << at[i];
    // Without --earthwork the ground beside the road stays flat.
    EXPECT_NEAR(before[2], 0.0, 1e-6);
    EXPECT_NEAR(before[5], 0.0, 1e-6);
    const std::string written = readWhole(scratch.file("built.geo"));
    EXPECT_NE(written.find("GROUP(&GROUND,切盛土)"), std::string::npos) << written.substr(0, 400);
}

// The data store's earthwork demo (tools/demo-data/make_earthwork.sh) has the road and the river laid
// into the demo terrain: the river's water lies metres below the terrain it was dug into, and the
// road runs at its own grade through cut and fill.
TEST(VistraToolRoad, TheDemoStoreHasARoadAndARiverCutIntoItsTerrain) {
    TempDir scratch;
    const std::string store = std::string(VISTRA_DATA_DIR) + "/odb/";
    // The river at y = 100, the road in fill at y = 40 and in cut at y = 160.
    const std::vector<std::string> at = {"35013,12100", "35185,12040", "35186,12160"};
    const std::vector<double> terrain = groundHeights(store + "geometry/demo.geo", at, scratch);
    const std::vector<double> built = groundHeights(store + "scene/earthwork.scn", at, scratch);
    ASSERT_EQ(terrain.size(), at.size());
    ASSERT_EQ(built.size(), at.size());
    EXPECT_LT(built[0], terrain[0] - 3);
    EXPECT_GT(built[1], terrain[1] + 1);
    EXPECT_LT(built[2], terrain[2] - 0.5);
}
