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
