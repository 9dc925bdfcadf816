// vistra-tool export to .wrl and .dxf on the demo scene and the fixtures, checked by the independent
// readers against the same documents read here.
#include "export_fixture.h"

#include "env/store/datastore.h"
#include "env/startup/startup.h"
#include "platform/paths.h"
#include "platform/process.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Fixture documents live in the source tree, while the tool runs in the data store directory, so
// fixture paths are made absolute here.
const std::string kFixtures = std::string(VISTRA_SOURCE_DIR) + "/tests/fixtures/export/";

// Outcome of one limited run. It keeps its defaults when the fork or the wait fails: exited false,
// status -1 and signal 0.
struct LimitedRun {
    bool exited = false;
    int status = -1;
    int signal = 0;
};

// Runs vistra-tool in the data store under a file size limit (as "ulimit -f" sets it), with its
// standard output and error in `errFile`.
LimitedRun runUnderFileSizeLimit(const std::vector<std::string>& args, rlim_t limitBytes,
                                 const std::string& errFile) {
    // The program path goes first, so raw[0] is both the file execv runs and the child's argv[0].
    std::vector<std::string> argv{VISTRA_TOOL};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    // Taken by non-const reference because execv wants char*. The pointers stay valid while argv
    // lives, which covers the exec in the child.
    for (std::string& a : argv)
        raw.push_back(a.data());
    // execv needs the argument list to end with a null pointer.
    raw.push_back(nullptr);
    LimitedRun run;
    // Only the child sets the limit and changes directory before exec, so the test process keeps
    // its own limit and directory.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Soft and hard limits are set together, so the tool cannot raise its limit again. The
        // error file the child writes falls under the same limit.
        const rlimit limit{limitBytes, limitBytes};
        // Opened before the chdir, so a relative errFile resolves from the test's working
        // directory. O_TRUNC clears output left by an earlier case.
        const int fd = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // A setup failure exits with 120 and a failed exec with 121. Both differ from the 1 the
        // caller expects, so either one shows up as a failing status.
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0 || ::chdir(VISTRA_DATA_DIR) != 0 || fd < 0) ::_exit(120);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::execv(raw[0], raw.data());
        ::_exit(121);
    }
    int status = 0;
    // A failed fork or wait returns the default LimitedRun, which the caller's exited check
    // reports.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return run;
    // WIFEXITED and WIFSIGNALED exclude each other, so a successful wait fills at most one of
    // status and signal.
    run.exited = WIFEXITED(status);
    if (run.exited) run.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    return run;
}

} // namespace

// Each check runs the tool as a separate process to produce the exported files. It then reads the
// same document in this process to get the model those files are compared with.
struct ToolExport : ExportTest {
    // Reads the document here as the tool does, from the bundled data store.
    std::vector<D3Group*> openHere(const std::string& document) {
        // The same steps run on every call and end with library startup, which must report no
        // error (nullopt).
        e3Reset();
        z3FreeMessage();
        state.setOrvenEnv(std::string(VISTRA_DATA_DIR) + "/odbms.set");
        state.chdir(VISTRA_DATA_DIR);
        StartMainWindow();
        EXPECT_EQ(RunLibraryStartup(LibraryStartupSteps()), std::nullopt);
        // Scene files go through the scene loader with no user geometry directory. Any other
        // document is read as a geometry file, with its own directory as the user geometry
        // directory.
        if (platform::extensionOf(document) == ".scn") {
            dbSetUserGeometryDirectory(std::nullopt);
            std::vector<S3Scene*> scenes;
            dbLoadScene(document.c_str(), &scenes);
        } else {
            dbSetUserGeometryDirectory(platform::directoryPart(document));
            i3ReadGeometryFile(document);
        }
        // The roots are the top groups the checks walk; an empty result fails checkDocument.
        return roots();
    }

    // Exports through the tool; its exit status.
    int toolExport(const std::string& document, const std::string& out) {
        // The tool runs in the data store directory, so a relative document such as
        // odb/scene/demo.scn and the env file odbms.set resolve there. Only the output name
        // differs between the two formats.
        const platform::ProcessStart start{
            .argv = {VISTRA_TOOL, "export", "--env", "odbms.set", document, "-o", out},
            .workingDirectory = VISTRA_DATA_DIR,
            .stdoutFile = dir.file("tool.out"),
            .stderrFile = dir.file("tool.err")};
        platform::Process p = platform::startProcess(start);
        // A failed start is only an EXPECT, so the exit code below still reaches the caller's
        // assertion.
        EXPECT_TRUE(p.valid());
        p.wait();
        return p.exitCode();
    }

    void checkDocument(const std::string& document) {
        const std::string wrl = dir.file("out.wrl"), dxf = dir.file("out.dxf");
        // Both formats come from the same document; the tool's error output is printed when either
        // export fails.
        ASSERT_EQ(toolExport(document, wrl), 0) << testing_support::readWhole(dir.file("tool.err"));
        ASSERT_EQ(toolExport(document, dxf), 0) << testing_support::readWhole(dir.file("tool.err"));
        // No decomposition warning for any of these links.
        EXPECT_EQ(testing_support::readWhole(dir.file("tool.err")).find("SISA"), std::string::npos);

        // The document is read here only after both exports, and the counts taken from it are what
        // both files must match.
        const std::vector<D3Group*> tops = openHere(document);
        ASSERT_FALSE(tops.empty());
        const export_checks::ModelCounts counts = export_checks::modelCounts(tops);
        // With zero elements, every count comparison below would pass without checking anything.
        EXPECT_GT(counts.elements, 0);

        // The VRML file must pass the external tovrmlx3d parser with no error output, then
        // evaluate to the model's elements within 1e-6.
        const export_checks::ReaderRun parsed = export_checks::parseWithTovrmlx3d(wrl, dir);
        EXPECT_EQ(parsed.status, 0);
        EXPECT_EQ(parsed.err, "");
        const export_checks::VrmlWorld world = export_checks::evaluateVrml(testing_support::readWhole(wrl));
        EXPECT_EQ(world.problems, std::vector<std::string>{});
        EXPECT_TRUE(
            export_checks::sameElements(export_checks::modelElements(tops, true), world.elements, 1e-6));

        // dxflib must read one POLYLINE and one sequence end per model element and one vertex per
        // model point. ezdxf's audit must then report no errors and write nothing to stderr.
        const export_checks::DxfRead read = export_checks::readWithDxflib(dxf);
        EXPECT_TRUE(read.ok);
        EXPECT_EQ(read.polylines, counts.elements);
        EXPECT_EQ(read.sequenceEnds, counts.elements);
        EXPECT_EQ(read.vertices, counts.points);
        const export_checks::ReaderRun audit = export_checks::auditWithEzdxf(dxf, dir);
        EXPECT_NE(audit.out.find("No errors found."), std::string::npos) << audit.out << audit.err;
        EXPECT_EQ(audit.err, "");

        // Shuts down the library that openHere started, without printing the exit line.
        ShutdownHooks hooks;
        hooks.printExitLine = false;
        RunShutdown(hooks);
    }
};

TEST_F(ToolExport, DemoScene) {
    // The demo scene goes through the .scn branch of openHere.
    checkDocument("odb/scene/demo.scn");
}

TEST_F(ToolExport, SiteWithSharedTreesTextureAndPolylines) {
    // After the common checks, the out.wrl left by checkDocument is searched for the embedded
    // texture, the tree's DEF, its name comment and the polylines' line set.
    checkDocument(kFixtures + "site.geo");
    const std::string text = testing_support::readWhole(dir.file("out.wrl"));
    // The texture came through the data store and is embedded; the shared tree is defined once.
    EXPECT_NE(text.find("texture PixelTexture {"), std::string::npos);
    // On failure, the first 2000 characters of the file are printed.
    EXPECT_EQ(text.find("DEF TREE_X ") != std::string::npos, true) << text.substr(0, 2000);
    EXPECT_NE(text.find("name=TREE.X"), std::string::npos);
    EXPECT_NE(text.find("geometry IndexedLineSet{"), std::string::npos);
}

TEST_F(ToolExport, TheDemoMaterialsColourBothExports) {
    const std::string wrl = dir.file("materials.wrl"), dxf = dir.file("materials.dxf");
    ASSERT_EQ(toolExport("odb/scene/demo.scn", wrl), 0) << testing_support::readWhole(dir.file("tool.err"));
    ASSERT_EQ(toolExport("odb/scene/demo.scn", dxf), 0) << testing_support::readWhole(dir.file("tool.err"));

    // VRML: the diffuse colours of the demo's material files, not the default grey everywhere.
    const std::string text = testing_support::readWhole(wrl);
    std::vector<std::array<double, 3>> diffuse;
    // Each match restarts the search one character later. The 12 added to the position skips the
    // word diffuseColor itself, leaving up to 64 characters to read three numbers from.
    for (std::size_t at = text.find("diffuseColor"); at != std::string::npos; at = text.find("diffuseColor", at + 1)) {
        // A match whose numbers fail to parse contributes zeros.
        std::array<double, 3> c{};
        std::istringstream in(text.substr(at + 12, 64));
        in >> c[0] >> c[1] >> c[2];
        diffuse.push_back(c);
    }
    auto has = [&](std::array<double, 3> want) {
        return std::any_of(diffuse.begin(), diffuse.end(), [&](const std::array<double, 3>& c) {
            // Each of the three components must lie within 1e-3 of the wanted value.
            return std::abs(c[0] - want[0]) < 1e-3 && std::abs(c[1] - want[1]) < 1e-3 && std::abs(c[2] - want[2]) < 1e-3;
        });
    };
    EXPECT_TRUE(has({0.55, 0.75, 0.40})) << "grass";
    EXPECT_TRUE(has({0.85, 0.55, 0.45})) << "brick";
    EXPECT_TRUE(has({0.80, 0.80, 0.78})) << "concrete at the scene's time 0";

    // DXF through ezdxf: the polylines' colour numbers, most used first. Without the material files
    // every polyline would have the defaults' number, 255 (ambient and diffuse add up to white).
    const export_checks::ReaderRun colours = export_checks::runReader(
        {"/usr/bin/python3", "-c",
         "import sys, collections, ezdxf\n"
         "doc = ezdxf.readfile(sys.argv[1])\n"
         "count = collections.Counter(e.dxf.color for e in doc.modelspace().query('POLYLINE'))\n"
         "for aci, n in count.most_common():\n"
         "    print(aci, n)\n",
         dxf},
        dir);
    // The script prints one "colour count" line per colour number, most used first, and the loop
    // below reads those lines.
    ASSERT_EQ(colours.status, 0) << colours.err;
    std::istringstream lines(colours.out);
    // kinds counts distinct colour numbers, all counts every polyline, white counts those at 255,
    // and mostUsed takes the number on the first line.
    int aci = 0, n = 0, kinds = 0, all = 0, white = 0, mostUsed = 0;
    while (lines >> aci >> n) {
        if (kinds++ == 0) mostUsed = aci;
        all += n;
        if (aci == 255) white += n;
    }
    // A pass needs at least three colour numbers, a most used number other than 255, and under one
    // polyline in twenty at 255. For example, with 100 polylines, white may be at most 4.
    EXPECT_GE(kinds, 3) << colours.out;
    EXPECT_NE(mostUsed, 255) << colours.out;
    EXPECT_LT(white * 20, all) << colours.out;
}

TEST_F(ToolExport, AGarbageDocumentNeverReplacesAnExistingFile) {
    // The content starts with control bytes and unbalanced brackets, and the tool must fail on it
    // for each output type.
    const std::string garbage = dir.write("garbage.geo", "\x01\x02 this is not a geometry file\n}{)(\n");
    // The native .geo output is covered as well as both export formats; each target already exists
    // with known content before the run.
    for (const char* name : {"out.geo", "out.wrl", "out.dxf"}) {
        const std::string out = dir.write(name, "precious\n");
        EXPECT_NE(toolExport(garbage, out), 0) << name;
        EXPECT_EQ(testing_support::readWhole(out), "precious\n") << name;
    }
    // No file name containing .tmp may remain in the test directory after the failures.
    for (const std::string& name : platform::listDirectory(dir.path()))
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

// Each new output would exceed its limit, while the four-byte old content does not. So writing the
// new file has to fail part way.
TEST_F(ToolExport, AFileSizeLimitFailsTheSaveAndLeavesNoTemporaryFile) {
    // Each output is far larger than the limit; the old file is smaller, so it was within it.
    struct Case {
        const char* out;
        std::vector<std::string> args;
        rlim_t limit;
    };
    // Absolute paths are used, since the child changes into the data directory before the tool
    // runs.
    const std::string demo = std::string(VISTRA_DATA_DIR) + "/odb/geometry/demo.geo";
    const std::string grass = std::string(VISTRA_DATA_DIR) + "/odb/texture/sgi/grass.sgi";
    // The image cases convert one texture to .sgi and .jpg, with smaller limits than the geometry
    // exports.
    const Case cases[] = {
        {"out.geo", {"export", "--env", "odbms.set", demo, "-o"}, 16384},
        {"out.wrl", {"export", "--env", "odbms.set", demo, "-o"}, 16384},
        {"out.dxf", {"export", "--env", "odbms.set", demo, "-o"}, 16384},
        {"out.sgi", {"image", grass, "-o"}, 4096},
        {"out.jpg", {"image", grass, "-o"}, 1024},
    };
    for (const Case& c : cases) {
        // A fresh old file is made for each case and unlinked at the end of the loop, so the next
        // case starts without it.
        const std::string out = dir.write(c.out, "old\n");
        std::vector<std::string> args = c.args;
        args.push_back(out);
        // All cases share limited.err, which each child truncates.
        const LimitedRun run = runUnderFileSizeLimit(args, c.limit, dir.file("limited.err"));
        // A write past RLIMIT_FSIZE raises SIGXFSZ, whose default action kills the process. The
        // test requires the tool to exit normally instead, with status 1.
        EXPECT_TRUE(run.exited) << c.out << " ended by signal " << run.signal;
        EXPECT_EQ(run.status, 1) << c.out << ": " << testing_support::readWhole(dir.file("limited.err"));
        // The old content must still be there after the failed write.
        EXPECT_EQ(testing_support::readWhole(out), "old\n") << c.out;
        for (const std::string& name : platform::listDirectory(dir.path()))
            EXPECT_EQ(name.find(".tmp"), std::string::npos) << c.out << " left " << name;
        ::unlink(out.c_str());
    }
}
