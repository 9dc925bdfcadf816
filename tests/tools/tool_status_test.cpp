// vistra-tool started from anywhere, and its exit status telling the truth about the work.
#include "image/image.h"
#include "image/image_io.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using testing_support::readWhole;
using testing_support::TempDir;

namespace {

const std::string kData = VISTRA_DATA_DIR;
const std::string kFixtures = std::string(VISTRA_SOURCE_DIR) + "/tests/fixtures/tools/";

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the tool in `cwd` with ORVEN_ENV set to `orvenEnv` (unset when empty), as a shell would.
ToolRun runTool(const std::vector<std::string>& args, const std::string& cwd, const TempDir& scratch,
                const std::string& orvenEnv = "") {
    std::vector<std::string> argv = {"/usr/bin/env", "-u", "ORVEN_ENV"};
    if (!orvenEnv.empty()) argv.push_back("ORVEN_ENV=" + orvenEnv);
    argv.push_back(VISTRA_TOOL);
    argv.insert(argv.end(), args.begin(), args.end());
    platform::Process p = platform::startProcess(
        {.argv = argv, .workingDirectory = cwd, .stdoutFile = scratch.file("out.txt"), .stderrFile = scratch.file("err.txt")});
    EXPECT_TRUE(p.valid());
    p.wait();
    return {p.exitCode(), readWhole(scratch.file("out.txt")), readWhole(scratch.file("err.txt"))};
}

// The number of distinct colours of a picture file (0 when it cannot be read).
std::size_t colourCount(const std::string& file) {
    const std::optional<RgbaImage> picture = ReadImageFile(file);
    if (!picture) return 0;
    std::set<std::uint32_t> colours;
    for (std::uint32_t p : picture->pixels)
        colours.insert(p & 0xffffffu);
    return colours.size();
}

// An environment file in `dir` whose store directories are the bundled ones, with `extra` lines after.
std::string writeEnvironment(const TempDir& dir, const std::string& binPath, const std::string& extra = "") {
    return dir.write("odbms.set", "HOME_PATH=" + kData + "\nBIN_PATH=" + binPath + "\n" + extra);
}

} // namespace

TEST(VistraToolStart, TheBundledStoreIsFoundFromAnyDirectory) {
    TempDir scratch;
    const std::string source = VISTRA_SOURCE_DIR;
    const std::string relativeFromScratch =
        std::filesystem::relative(kData + "/odbms.set", scratch.path()).string();
    struct Case {
        const char* what;
        std::string cwd;
        std::vector<std::string> envOption; // --env FILE, or nothing
        std::string orvenEnv;
    } cases[] = {
        {"--env relative to the repository root", source, {"--env", "data/odbms.set"}, ""},
        {"ORVEN_ENV absolute, started elsewhere", scratch.path(), {}, kData + "/odbms.set"},
        {"ORVEN_ENV relative to another directory", scratch.path(), {}, relativeFromScratch},
    };
    const std::string home = platform::canonicalPath(kData);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> env = {"env"};
        env.insert(env.end(), c.envOption.begin(), c.envOption.end());
        env.insert(env.end(), {"HOME_PATH", "BIN_PATH"});
        ToolRun r = runTool(env, c.cwd, scratch, c.orvenEnv);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "HOME_PATH=" + home + "\nBIN_PATH=" + home + "/orven/bin\n");

        const std::string picture = scratch.file("demo.sgi");
        std::vector<std::string> render = {"render"};
        render.insert(render.end(), c.envOption.begin(), c.envOption.end());
        render.insert(render.end(), {kData + "/odb/scene/demo.scn", "--size", "96x72", "-o", picture});
        r = runTool(render, c.cwd, scratch, c.orvenEnv);
        EXPECT_EQ(r.status, 0) << r.err;
        // Neither the catalogue's nor any other box ("[caption] text" lines): everything was found.
        EXPECT_FALSE(r.err.starts_with("[") || r.err.find("\n[") != std::string::npos) << r.err;
        EXPECT_GT(colourCount(picture), 50u) << "the landscape, not a one-colour picture";
        std::filesystem::remove(picture);
    }
}

// Broken documents are written by the tests that need them: the fixtures directory holds good ones
// only (every file there is read back and forth by the writers' tests).
const char* const kBadStatement = "C0=COORD(0,0,0);C1=COORD(1,0,0);C2=COORD(1,1,0);\n"
                                  "P0=VERTEX(C0);P1=VERTEX(C1);P2=VERTEX(C2);F=FACE(P0,P1,P2);G=GROUP(面);"
                                  "GROUP_FACE(G,F);\n"
                                  "X=nosuch(1);\n";
const char* const kMissingModel = "CAM=CAMERA(10,10,10,0,0,0,0,0,1,45,1.3333,1,1000);\n"
                                  "M=MODEL(\"not_there.geo\");\n"
                                  "S=SCENE(3D,,,M,,,CAM,);\n";

TEST(VistraToolStatus, ReaderErrorsFailTheWorkUnlessKeptGoing) {
    TempDir scratch;
    const std::string file = scratch.write("bad_statement.geo", kBadStatement);
    struct Case {
        std::vector<std::string> args;
        std::string output; // the file the command writes ("" for info)
    } cases[] = {
        {{"info", file}, ""},
        {{"info", file, "--json"}, ""},
        {{"render", file, "--size", "32x24", "-o", scratch.file("bad.jpg")}, scratch.file("bad.jpg")},
        {{"export", file, "-o", scratch.file("bad.wrl")}, scratch.file("bad.wrl")},
        {{"export", file, "-o", scratch.file("bad.geo")}, scratch.file("bad.geo")},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.begin() + 1, {"--env", "odbms.set"});
        SCOPED_TRACE(args[0] + " " + args.back());
        ToolRun r = runTool(args, kData, scratch);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("20002"), std::string::npos) << r.err; // the reader's message
        EXPECT_NE(r.err.find("--keep-going"), std::string::npos) << r.err;
        if (!c.output.empty()) {
            EXPECT_FALSE(platform::isReadableFile(c.output)) << "nothing written";
        }
        if (args.back() == "--json") {
            EXPECT_NE(r.out.find("{\"code\":20002,\"detail\":\"nosuch\""), std::string::npos);
        }

        args.insert(args.begin() + 1, "--keep-going");
        r = runTool(args, kData, scratch);
        EXPECT_EQ(r.status, 0) << r.err;
        if (!c.output.empty()) {
            EXPECT_TRUE(platform::isReadableFile(c.output));
        } else {
            EXPECT_NE(r.out.find(args.back() == "--json" ? "\"roots\":[\"G\"]" : "1 groups"), std::string::npos) << r.out;
        }
    }
}

TEST(VistraToolStatus, AScenePictureWithoutItsModelIsAnError) {
    TempDir scratch;
    for (const std::string& scene : {kFixtures + "no_model.scn", scratch.write("missing_model.scn", kMissingModel)}) {
        SCOPED_TRACE(scene);
        const std::string picture = scratch.file("empty.jpg");
        // Accepting reader errors does not make an empty picture right.
        ToolRun r = runTool({"render", "--env", "odbms.set", "--keep-going", scene, "--size", "32x24", "-o", picture},
                            kData, scratch);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("model"), std::string::npos) << r.err;
        EXPECT_FALSE(platform::isReadableFile(picture));
    }
}

TEST(VistraToolStatus, ABrokenEnvironmentOrCatalogueStopsEveryCommandButImage) {
    TempDir scratch;
    const std::string bin = kData + "/orven/bin";
    const std::string emptyBin = scratch.mkdir("empty_bin");
    scratch.write("garbled_bin/ERR_MSG.txt", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    const std::string garbledBin = scratch.file("garbled_bin");
    // Files that are no regular files: a device grows without end, a FIFO blocks its reader.
    const std::string fifo = scratch.file("fifo.set");
    EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string deviceBin = scratch.mkdir("device_bin");
    EXPECT_EQ(::symlink("/dev/zero", scratch.file("device_bin/ERR_MSG.txt").c_str()), 0);
    struct Case {
        const char* what;
        std::string env;        // the file given with --env
        std::string expected;   // in the tool's reason
        bool environmentBroken; // env fails too (it needs no catalogue)
    } cases[] = {
        {"missing environment file", scratch.file("none.set"), "cannot open the environment file", true},
        {"a picture as the environment file", scratch.write("picture.set", std::string("\xff\xd8\xff\xe0\0\x10JFIF", 10)),
         "sets nothing", true},
        {"an unknown key", scratch.write("typo.set", "HOME_PATH=" + kData + "\nBIN_PAHT=orven/bin\n"),
         "line 2 has an unknown key", true},
        {"no catalogue in BIN_PATH", writeEnvironment(scratch, emptyBin), "cannot open the message catalogue", false},
        {"/dev/zero as the environment file", "/dev/zero", "cannot open the environment file", true},
        {"a FIFO as the environment file", fifo, "cannot open the environment file", true},
        {"/dev/zero as the catalogue",
         scratch.write("device.set", "HOME_PATH=" + kData + "\nBIN_PATH=" + deviceBin + "\n"),
         "cannot open the message catalogue", false},
        {"a garbled catalogue", scratch.write("garbled.set", "HOME_PATH=" + kData + "\nBIN_PATH=" + garbledBin + "\n"),
         "holds no messages", false},
    };
    // A picture to convert: the image command needs neither file.
    const std::string picture = scratch.file("in.jpg");
    ASSERT_EQ(runTool({"render", "--env", "odbms.set", kFixtures + "box.geo", "--size", "16x16", "-o", picture}, kData,
                      scratch)
                  .status,
              0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ToolRun r = runTool({"info", "--env", c.env, kFixtures + "box.geo"}, scratch.path(), scratch);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
        r = runTool({"render", "--env", c.env, kFixtures + "box.geo", "--size", "16x16", "-o", scratch.file("o.jpg")},
                    scratch.path(), scratch);
        EXPECT_EQ(r.status, 1);
        EXPECT_FALSE(platform::isReadableFile(scratch.file("o.jpg")));
        r = runTool({"env", "--env", c.env, "UNIT"}, scratch.path(), scratch);
        EXPECT_EQ(r.status, c.environmentBroken ? 1 : 0) << r.err;
        EXPECT_EQ(r.out, "UNIT=m\n"); // the values are printed all the same
        r = runTool({"image", "--env", c.env, picture, "-o", scratch.file("out.sgi")}, scratch.path(), scratch);
        EXPECT_EQ(r.status, 0) << r.err;
    }
    // The same store with its catalogue is fine: the cases above fail for what they name.
    EXPECT_EQ(runTool({"info", "--env", writeEnvironment(scratch, bin), kFixtures + "box.geo"}, scratch.path(), scratch)
                  .status,
              0);
}
