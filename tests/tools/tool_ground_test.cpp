// vistra-tool ground-height as a user runs it, on the bundled demo landscape.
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
    start.workingDirectory = VISTRA_DATA_DIR;
    start.stdoutFile = scratch.file("stdout.txt");
    start.stderrFile = scratch.file("stderr.txt");
    platform::Process p = platform::startProcess(start);
    EXPECT_TRUE(p.valid());
    // Waiting before reading stdout.txt makes sure the tool has finished writing it; the result is
    // stdout only, and stderr stays in its own file for the failure messages.
    p.wait();
    out = readWhole(scratch.file("stdout.txt"));
    return p.exitCode();
}

} // namespace

TEST(VistraToolGroundHeight, DemoTerrainHeightsAndNoGroundOutsideIt) {
    TempDir scratch;
    std::string out;
    // Corners of the demo terrain's 5 m grid, with their heights as demo.geo gives them, and a point
    // beyond the landscape.
    ASSERT_EQ(runTool({"ground-height", "--env", "odbms.set", "odb/scene/demo.scn", "--at", "35005,12005",
                       "--at", "35060,12010", "--at", "35190,12195", "--at", "35300,12000"},
                      scratch, out),
              0)
        << readWhole(scratch.file("stderr.txt"));
    std::istringstream lines(out);
    std::string line;
    // The tool prints one line per --at in the order given, so the three heights come first and
    // the fourth point, beyond the landscape, gives the line "no ground".
    for (double expected : {6.887, 12.008, 7.238}) {
        ASSERT_TRUE(std::getline(lines, line));
        EXPECT_NEAR(std::strtod(line.c_str(), nullptr), expected, 0.02) << line;
    }
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "no ground");
}

TEST(VistraToolGroundHeight, ADocumentWithoutGroundAndBadPointsAreRefused) {
    TempDir scratch;
    std::string out;
    // house.geo has no ground: the tool exits with 1, prints "no ground" on stdout and also
    // reports it on stderr.
    EXPECT_EQ(runTool({"ground-height", "--env", "odbms.set", "odb/geometry/house.geo", "--at", "0,0"},
                      scratch, out),
              1);
    EXPECT_EQ(out, "no ground\n");
    EXPECT_NE(readWhole(scratch.file("stderr.txt")).find("no ground"), std::string::npos);
    // A point written "1;2" is not two comma-separated numbers, and a call with no --at at all is
    // also refused; both are usage errors with exit code 2.
    EXPECT_EQ(
        runTool({"ground-height", "--env", "odbms.set", "odb/scene/demo.scn", "--at", "1;2"}, scratch, out),
        2);
    EXPECT_EQ(runTool({"ground-height", "--env", "odbms.set", "odb/scene/demo.scn"}, scratch, out), 2);
}
