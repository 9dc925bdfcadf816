// vistra-tool solid: a solid added to a geometry file and to a scene's model, read back with info.
#include "platform/paths.h"
#include "platform/process.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

using testing_support::readWhole;
using testing_support::TempDir;

namespace {

// Works like the scene tests' runner, but also captures stderr so the refusals can be checked for
// their message codes. Both files are overwritten on every run.
int runTool(const std::vector<std::string>& args, const TempDir& scratch, std::string* out = nullptr,
            std::string* err = nullptr) {
    std::vector<std::string> argv = {VISTRA_TOOL, args[0], "--env", "odbms.set"};
    argv.insert(argv.end(), args.begin() + 1, args.end());
    platform::Process p = platform::startProcess({.argv = argv, .workingDirectory = VISTRA_DATA_DIR,
                                                  .stdoutFile = scratch.file("stdout.txt"),
                                                  .stderrFile = scratch.file("stderr.txt")});
    EXPECT_TRUE(p.valid());
    p.wait();
    if (out) *out = readWhole(scratch.file("stdout.txt"));
    if (err) *err = readWhole(scratch.file("stderr.txt"));
    return p.exitCode();
}

// The text without blanks and line breaks (the writer wraps long statements).
std::string squeezed(std::string text) {
    // Removes spaces, tabs and newlines in place. This lets a wrapped statement such as "BOX1 =
    // FILE(...,\n\t...)" be matched in its packed form.
    std::erase_if(text, [](char c) { return c == ' ' || c == '\t' || c == '\n'; });
    return text;
}

} // namespace

TEST(VistraToolSolid, ABoxGoesUnderTheRootOfAGeometryFile) {
    TempDir scratch;
    const std::string ground = scratch.write("ground.geo", "C0=COORD(0,0,0);C1=COORD(5,0,0);C2=COORD(5,5,0);\n"
                                                           "P0=VERTEX(C0);P1=VERTEX(C1);P2=VERTEX(C2);\n"
                                                           "F=FACE(P0,P1,P2);GROUND=GROUP(地面);GROUP_FACE(GROUND,F);\n");
    const std::string out = scratch.file("out.geo");
    std::string name;
    // On success the solid command prints only the name of the added solid and a newline, which is
    // checked next.
    ASSERT_EQ(runTool({"solid", ground, "--kind", "box", "--at", "1,2,0", "--size", "2,3,4", "--name", "BOX1", "-o",
                       out},
                      scratch, &name),
              0)
        << readWhole(scratch.file("stderr.txt"));
    EXPECT_EQ(name, "BOX1\n");
    const std::string text = readWhole(out);
    // The box is written as a FILE statement for the CUBE generator. It takes six values with six
    // decimals each: first the corner, then the size.
    EXPECT_NE(squeezed(text).find("BOX1=FILE(\"CUBE\",1.000000,2.000000,0.000000,2.000000,3.000000,4.000000);"),
              std::string::npos)
        << text;
    std::string info;
    ASSERT_EQ(runTool({"info", out, "--json"}, scratch, &info), 0) << info;
    // One root, the ground, with the box below it; the box spans its corner and size.
    EXPECT_NE(info.find("\"roots\":[\"GROUND\"]"), std::string::npos) << info;
    // The bounding box is min then max: the corner 1,2,0 plus the size 2,3,4 gives 3,5,4.
    EXPECT_NE(info.find("\"bbox\":[1,2,0,3,5,4]"), std::string::npos) << info;
}

TEST(VistraToolSolid, ACylinderGoesIntoASceneModelAndItsFileIsWrittenBeside) {
    TempDir scratch;
    scratch.write("box.geo", "C0=COORD(0,0,0);C1=COORD(2,0,0);C2=COORD(2,2,0);\n"
                             "P0=VERTEX(C0);P1=VERTEX(C1);P2=VERTEX(C2);\nF=FACE(P0,P1,P2);BOX=GROUP(箱);GROUP_FACE(BOX,F);\n");
    const std::string scene = scratch.write("one.scn", "T1=TIME(0);\nCAM1=CAMERA(10,10,10,0,0,0,0,0,1,60,1,1,10000);\n"
                                                       "L1=LIGHT(PARALLEL,-0.4,-0.6,0.7,0,1,1,1);\nLG1=LIGHTGROUP(L1);\n"
                                                       "MDL1=MODEL(\"box.geo\");\nSCN1=SCENE(3D,,,MDL1,LG1,,CAM1,T1);\n");
    // The output directory is created first, so the write does not depend on the tool making
    // directories.
    std::filesystem::create_directory(scratch.file("out"));
    // Writing the scene into out/ makes the tool put the model's copy there as well, under the
    // scene's name (out/one.geo).
    const std::string out = scratch.file("out/one.scn");
    // The cylinder's base centre is at 1,1,0 and its top centre at 1,1,3, with radius 0.5.
    ASSERT_EQ(runTool({"solid", scene, "--kind", "cylinder", "--at", "1,1,0", "--radius", "0.5", "--top", "1,1,3",
                       "--name", "POLE", "-o", out},
                      scratch),
              0)
        << readWhole(scratch.file("stderr.txt"));
    std::string info;
    ASSERT_EQ(runTool({"info", out, "--json"}, scratch, &info), 0) << info;
    EXPECT_NE(info.find("\"name\":\"POLE\""), std::string::npos) << info;
    // A copy of the model went along (named after the scene), with the solid's statement.
    const std::string model = readWhole(scratch.file("out/one.geo"));
    // The CYLINDER statement lists base, top and radius with three decimals each, not the six that
    // CUBE gets.
    EXPECT_NE(squeezed(model).find("POLE=FILE(\"CYLINDER\",1.000,1.000,0.000,1.000,1.000,3.000,0.500);"),
              std::string::npos)
        << model;
}

TEST(VistraToolSolid, BadValuesAndUsageAreRefused) {
    TempDir scratch;
    const std::string ground = scratch.write("g.geo", "C0=COORD(0,0,0);C1=COORD(5,0,0);C2=COORD(5,5,0);\n"
                                                      "P0=VERTEX(C0);P1=VERTEX(C1);P2=VERTEX(C2);\n"
                                                      "F=FACE(P0,P1,P2);G=GROUP(g);GROUP_FACE(G,F);\n");
    const std::string out = scratch.file("out.geo");
    std::string err;
    // A prism with only 2 corners is a bad value: status 1, with code 3322 in stderr.
    EXPECT_EQ(runTool({"solid", ground, "--kind", "prism", "--at", "0,0,0", "--corners", "2", "-o", out}, scratch,
                      nullptr, &err),
              1);
    EXPECT_NE(err.find("3322"), std::string::npos) << err;
    // The name G is already taken by the ground's group, so the solid is refused with code 3304.
    EXPECT_EQ(runTool({"solid", ground, "--kind", "box", "--at", "0,0,0", "--name", "G", "-o", out}, scratch, nullptr,
                      &err),
              1);
    EXPECT_NE(err.find("3304"), std::string::npos) << err;
    // Neither refusal above wrote the output file.
    EXPECT_FALSE(platform::isReadableFile(out));
    // These three are usage errors with status 2: an unknown kind, --at with only two coordinates,
    // and a .scn output for a .geo input.
    EXPECT_EQ(runTool({"solid", ground, "--kind", "torus", "--at", "0,0,0", "-o", out}, scratch), 2);
    EXPECT_EQ(runTool({"solid", ground, "--kind", "box", "--at", "0,0", "-o", out}, scratch), 2);
    EXPECT_EQ(runTool({"solid", ground, "--kind", "box", "--at", "0,0,0", "-o", scratch.file("x.scn")}, scratch), 2);
}
