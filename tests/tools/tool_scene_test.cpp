// vistra-tool on scene files and exports, run as a user runs it, from the bundled data store.
#include "platform/paths.h"
#include "platform/process.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

using testing_support::readWhole;
using testing_support::TempDir;

namespace {

// The subcommand goes first, then "--env odbms.set", then the remaining arguments, so {"export",
// src, "-o", f} runs as `tool export --env odbms.set src -o f`. args must not be empty because
// args[0] is read unconditionally. Each run overwrites stdout.txt in the scratch directory.
int runTool(const std::vector<std::string>& args, const TempDir& scratch, std::string* out = nullptr) {
    std::vector<std::string> argv = {VISTRA_TOOL, args[0], "--env", "odbms.set"};
    argv.insert(argv.end(), args.begin() + 1, args.end());
    // Starting in VISTRA_DATA_DIR is what lets relative paths such as odbms.set and
    // odb/scene/demo.scn resolve against the bundled store.
    platform::Process p = platform::startProcess({.argv = argv, .workingDirectory = VISTRA_DATA_DIR, .stdoutFile = scratch.file("stdout.txt")});
    EXPECT_TRUE(p.valid());
    p.wait();
    // The output is read only after wait(), so it is complete.
    if (out) *out = readWhole(scratch.file("stdout.txt"));
    return p.exitCode();
}

// The demo landscape and the files it includes, beside the exports, so that a scene written there
// finds its model as the original does.
void copyDemoGeometry(const TempDir& scratch) {
    // std::filesystem::copy_file with default options fails if the target already exists, so this
    // helper is meant to run once per scratch directory.
    for (const char* name : {"demo.geo", "house.geo", "tree.geo"})
        std::filesystem::copy_file(std::string(VISTRA_DATA_DIR) + "/odb/geometry/" + name,
                                   scratch.file(name));
}

} // namespace

TEST(VistraToolScenes, InfoListsTheDemoScenes) {
    TempDir scratch;
    std::string out;
    // The JSON is checked by substring, so key order, the integer camera values and the number
    // formatting are all part of what must match.
    ASSERT_EQ(runTool({"info", "odb/scene/demo.scn", "--json"}, scratch, &out), 0);
    EXPECT_NE(
        out.find(
            "\"scenes\":[{\"name\":\"SCN1\",\"kind\":2,\"camera\":[34960,11890,85,35105,12105,6,0,0,1,45,"
            "1.3333,1,5000],\"cameraName\":\"CAM1\",\"lightGroup\":{\"name\":\"LG1\",\"lights\":[{\"name\":"
            "\"L1\",\"kind\":1,\"position\":[-0.4,-0.6,0.7,0],\"color\":[1,0.97,0.9]}"),
        std::string::npos)
        << out.substr(0, 2000);
    // The model keeps the file name as written in the scene, not a resolved path.
    EXPECT_NE(out.find("\"model\":{\"name\":\"MDL1\",\"file\":\"demo.geo\",\"groups\":[\"DEMO\"]}"),
              std::string::npos);
    EXPECT_NE(out.find("{\"name\":\"SCN2\""), std::string::npos);
    EXPECT_NE(out.find("\"errors\":[]"), std::string::npos);
}

// Each source is exported from the store and then exported again from that first export; the
// second result must equal the first byte for byte.
TEST(VistraToolScenes, ExportOfItsOwnOutputGivesTheSameBytes) {
    TempDir scratch;
    copyDemoGeometry(scratch);
    struct Case {
        std::string source, ext;
    } cases[] = {{"odb/geometry/demo.geo", ".geo"}, {"odb/scene/demo.scn", ".scn"}};
    for (const Case& c : cases) {
        // Both outputs keep the source's extension, because the writer is chosen from the
        // extension of the -o file.
        const std::string first = scratch.file("first" + c.ext), second = scratch.file("second" + c.ext);
        ASSERT_EQ(runTool({"export", c.source, "-o", first}, scratch), 0) << c.source;
        ASSERT_EQ(runTool({"export", first, "-o", second}, scratch), 0) << c.source;
        const std::string text = readWhole(first);
        // rfind with position 0 only matches at the start, so this checks that the header is the
        // first line.
        EXPECT_EQ(text.rfind("# (ip ver.)Vistra 2.051 \n", 0), 0u) << c.source;
        EXPECT_EQ(readWhole(second), text) << c.source;
    }
    // Site coordinates keep every digit; included files stay references.
    const std::string geometry = readWhole(scratch.file("first.geo"));
    EXPECT_NE(geometry.find("\tH0 = FILE(\"house.geo\");\n"), std::string::npos);
    EXPECT_NE(geometry.find("COORD(35000,12000,6)"), std::string::npos);
    // The scene still names its model as the bare "demo.geo", which resolves only because
    // copyDemoGeometry put that file beside the export.
    EXPECT_NE(readWhole(scratch.file("first.scn")).find("\tMDL1 = MODEL(\"demo.geo\");\n"),
              std::string::npos);
}

TEST(VistraToolScenes, ExportRefusesWhatItCannotWrite) {
    TempDir scratch;
    // The "none" directory does not exist, so the export fails with status 1 and must leave no
    // file behind.
    EXPECT_EQ(runTool({"export", "odb/geometry/tree.geo", "-o", scratch.file("none/tree.dxf")}, scratch), 1);
    EXPECT_FALSE(platform::isReadableFile(scratch.file("none/tree.dxf")));
    // With a .dxf extension the DXF writer is used, which the check below confirms from the
    // leading HEADER section.
    EXPECT_EQ(runTool({"export", "odb/geometry/tree.geo", "-o", scratch.file("tree.dxf")}, scratch), 0);
    EXPECT_EQ(readWhole(scratch.file("tree.dxf")).rfind("  0\nSECTION\n  2\nHEADER\n", 0), 0u);
    // A geometry file cannot be written as a scene, so the tool refuses with status 1.
    EXPECT_EQ(runTool({"export", "odb/geometry/tree.geo", "-o", scratch.file("tree.scn")}, scratch), 1);
    // Leaving out -o is a usage error, which has its own status, 2.
    EXPECT_EQ(runTool({"export", "odb/geometry/tree.geo"}, scratch), 2);
}
