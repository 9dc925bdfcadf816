// URL references against a real HTTP server on 127.0.0.1: geometry included by URL, server pages that
// must not become files, local names that must stay plain, and downloaded programs and tables that
// run only once trusted.
#include "reader_fixture.h"

#include "platform/paths.h"
#include "platform/process.h"
#include "scenefile/generators.h"
#include "scenefile/url_fetch.h"
#include "support/fixture_server.h"

#include <sys/stat.h>
#include <unistd.h>

using testing_support::FixtureServer;
using testing_support::readWhole;

namespace {

// The house includes tree.geo by bare name, so reading it depends on where relative geometry names
// are looked up.
const char* kHouse =
    "V1=COORD(0,0,0);V2=COORD(2,0,0);V3=COORD(2,2,0);P1=VERTEX(V1);P2=VERTEX(V2);P3=VERTEX(V3);"
    "F=FACE(P1,P2,P3);H=GROUP();GROUP_FACE(H,F);T=FILE(tree.geo);\n";
const char* kTree =
    "V1=COORD(0,0,5);V2=COORD(1,0,5);V3=COORD(1,1,5);P1=VERTEX(V1);P2=VERTEX(V2);P3=VERTEX(V3);"
    "F=FACE(P1,P2,P3);TR=GROUP();GROUP_FACE(TR,F);\n";

// The SHA-256 of a file as sha256sum computes it: the trusted list is written as a user would.
std::string sha256sum(const testing_support::TempDir& dir, const std::string& path) {
    // The external sha256sum writes "digest  path", so the first 64 characters are the hex digest.
    platform::Process p =
        platform::startProcess({.argv = {"sha256sum", path}, .stdoutFile = dir.file("sum.txt")});
    EXPECT_EQ(p.wait(), platform::Process::State::Exited);
    return readWhole(dir.file("sum.txt")).substr(0, 64);
}

// Serves a www/ directory over HTTP and points the store's EXTERNAL_PATH at it.
struct UrlFetchTest : StatementTest {
    std::unique_ptr<FixtureServer> server;

    void SetUp() override {
        StatementTest::SetUp();
        dir.mkdir("bin");
        dir.write("www/sub/house.geo", kHouse);
        dir.write("www/sub/tree.geo", kTree);
        dir.write("www/page.geo", "<!DOCTYPE html><html><body>not geometry</body></html>\n");
        dir.write("www/ext/EXT.TAB", "EXT(CUBE, DOUBLE, DOUBLE, DOUBLE, DOUBLE, DOUBLE, DOUBLE);\n");
        // A generator script that writes its arguments to args.txt in its working directory,
        // writes a group statement into its last argument, and exits 1.
        dir.write("www/ext/ECHO", "#!/bin/sh\nprintf '%s\\n' \"$@\" > args.txt\n"
                                  "for last; do :; done\nprintf 'G=GROUP();' > \"$last\"\nexit 1\n");
        ::symlink((std::string(VISTRA_EXTERNAL_DIR) + "/CUBE").c_str(), dir.file("www/ext/CUBE").c_str());
        ::symlink(VISTRA_FETCH, dir.file(std::string("bin/") + i3DownloadProgramName()).c_str());
        // The server serves everything under www/, so server->url("sub/x") names www/sub/x.
        server = std::make_unique<FixtureServer>(dir, "http", dir.file("www"));
        // Every test starts with an environment file that has no extra lines.
        environment("");
    }
    void TearDown() override {
        // The server is stopped before the base fixture's teardown runs.
        server.reset();
        StatementTest::TearDown();
    }
    // The store with its programs on the server; `extra` lines are added to the environment file.
    void environment(const std::string& extra) {
        // EXTERNAL_PATH is a URL, so generator programs and EXT.TAB are looked up on the server.
        state.setOrvenEnv(dir.write("odbms.set", "HOME_PATH=" + dir.path() +
                                                     "\nTEMP_PATH=temp\nBIN_PATH=bin\nEXTERNAL_PATH=" +
                                                     server->url("ext") + "\n" + extra));
        // Modules are reset after the environment file is replaced, and the error hook and message
        // text are installed again.
        lifecycle::resetAllModules();
        // Only positive codes are recorded; the hook returns whatever hookResult holds at the
        // time.
        i3SetErrorHook([this](int code, const std::string& t, const std::string& d, const std::string& l) {
            if (code > 0) errors.push_back({code, t, d, l});
            return hookResult;
        });
        // Message text is loaded so that box texts can be compared with literal expected strings.
        z3LoadMessageText(
            "E 1004 表がない:%s\nE 1058 ダウンロードプログラムがない:%s\nE 1397 プログラムがない:%s\n"
            "E 1398 取得できない:%s\nE 1399 読めない:%s\nE 1400 URLでない:%s\n"
            "E 1401 形状を取得できない:%s\nE 1403 形状でない\n");
    }
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> t;
        for (const auto& b : state.ui.boxes)
            t.push_back(b.text);
        return t;
    }
    std::vector<std::string> filesIn(const std::string& sub) const {
        return platform::listDirectory(dir.file(sub));
    }
};

TEST_F(UrlFetchTest, AGeometryFileIncludedByUrlIsReadIntoTheModel) {
    const std::string url = server->url("sub/house.geo");
    // run returns 1 when the statement succeeded.
    ASSERT_EQ(run("G=FILE(" + url + ");"), 1);
    EXPECT_TRUE(errors.empty()) << errors.front().detail;
    EXPECT_TRUE(state.ui.boxes.empty()) << boxTexts().front();
    const D3Group* g = d3FindGroup("G");
    ASSERT_NE(g, nullptr);
    // The included file's groups become children of G, with their names prefixed by "G.".
    EXPECT_EQ(childNames(g), (std::vector<std::string>{"G.H", "G.T"}));
    const D3Group* house = d3FindGroup("G.H");
    ASSERT_NE(house, nullptr);
    ASSERT_EQ(faceCount(house), 1);
    EXPECT_EQ(house->faces.front()->points[1].x, 2);
    // The file it includes by name is fetched from beside it: the URL's directory became the user
    // geometry directory.
    EXPECT_EQ(dbGetUserGeometryDirectory(), server->url("sub"));
    const D3Group* tree = d3FindGroup("G.T")->children.front()->child;
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->faces.front()->points[0].z, 5);
    // The copies landed in the master geometry directory, and nothing else anywhere.
    EXPECT_EQ(readWhole(dir.file("odb/geometry/house.geo")), kHouse);
    EXPECT_EQ(filesIn("odb/geometry"), (std::vector<std::string>{"house.geo", "tree.geo"}));
    EXPECT_TRUE(filesIn("temp").empty());
}

TEST_F(UrlFetchTest, ServerPagesAndMissingFilesGiveNoFile) {
    // An HTML page, a server error status, and a missing file each count as a failed fetch.
    for (const std::string path : {"page.geo", "status/500/broken.geo", "missing.geo"}) {
        state.ui.clear();
        errors.clear();
        const std::string url = server->url(path);
        run("G=FILE(" + url + ");");
        EXPECT_EQ(boxTexts(), std::vector<std::string>{"形状を取得できない:" + url}) << path;
        EXPECT_EQ(codes(), std::vector<int>{I3_ERR_CANNOT_OPEN}) << path;
        // G still gets a child, named ERROR.
        EXPECT_EQ(d3FindGroup("G")->children.front()->child->name, "ERROR");
        EXPECT_TRUE(filesIn("odb/geometry").empty()) << path;
        EXPECT_TRUE(filesIn("temp").empty()) << path;
        // The model is reset so that G can be defined again in the next pass.
        d3Initialize();
    }
    // A page kept from an earlier fetch is not taken for geometry either: it is fetched again.
    dir.write("odb/geometry/house.geo", "<html>old error page</html>");
    std::string name = server->url("sub/house.geo");
    // A local copy that is not geometry is fetched again; name is rewritten to the local path.
    EXPECT_EQ(i3FetchGeometryUrl(name), 2);
    EXPECT_EQ(name, dir.file("odb/geometry/house.geo"));
    EXPECT_EQ(readWhole(name), kHouse);
}

TEST_F(UrlFetchTest, FetchedNamesArePlainFileNames) {
    // Empty names, parent references, hidden names and backslashes are each refused with a box,
    // and nothing is written.
    for (const std::string path : {"", "..", "sub/..", ".hidden.geo", "sub\\..", "sub/.profile"}) {
        state.ui.clear();
        EXPECT_EQ(i3FetchUrl(server->url(path)), std::nullopt) << path;
        ASSERT_EQ(state.ui.boxes.size(), 1u) << path;
        EXPECT_NE(state.ui.boxes[0].text.find("ファイル名として使えない"), std::string::npos) << path;
    }
    EXPECT_TRUE(filesIn("temp").empty());
    EXPECT_TRUE(filesIn("odb/geometry").empty());
    // bin still holds only the download program.
    EXPECT_EQ(filesIn("bin"), std::vector<std::string>{i3DownloadProgramName()});
}

TEST_F(UrlFetchTest, ProgramsAndTablesNamedByDataNeverLandInBinPath) {
    // A local table in BIN_PATH, which downloads must not replace.
    dir.write("bin/EXT.TAB", "EXT(ECHO, STRING);\n");
    // The same names on the server: what a data file names is data, kept in TEMP_PATH.
    dir.write("www/data/EXT.TAB", "EXT(EVIL, STRING);\n");
    dir.write("www/data/CUBE.exe", "not a program\n");
    // Names that look like a table or a program are still fetched into TEMP_PATH.
    for (const std::string name : {"EXT.TAB", "CUBE.exe"}) {
        const std::optional<std::string> copy = i3FetchUrl(server->url("data/" + name));
        ASSERT_TRUE(copy) << name;
        EXPECT_EQ(*copy, dir.file("temp/" + name));
    }
    // Opening a reference by URL also fetches; afterwards the local table in bin is unchanged.
    std::FILE* f = i3OpenReference(server->url("data/EXT.TAB").c_str(), "r");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(readWhole(dir.file("bin/EXT.TAB")), "EXT(ECHO, STRING);\n");
    EXPECT_EQ(filesIn("bin"), (std::vector<std::string>{"EXT.TAB", i3DownloadProgramName()}));
}

TEST_F(UrlFetchTest, ADownloadedGeneratorRunsOnlyOnceItsDigestIsTrusted) {
    dir.write("bin/EXT.TAB", "EXT(ECHO, STRING);\n");
    ::chmod(dir.file("www/ext/ECHO").c_str(), 0755);
    // Nothing trusted: fetched, refused with the way to trust it, never run, nothing in BIN_PATH.
    run("E=FILE(ECHO, hello);");
    // Exactly one box, carrying the download's digest and the setting name that would trust it.
    ASSERT_EQ(state.ui.boxes.size(), 1u);
    const std::string digest = sha256sum(dir, dir.file("www/ext/ECHO"));
    EXPECT_NE(state.ui.boxes[0].text.find(digest), std::string::npos) << state.ui.boxes[0].text;
    EXPECT_NE(state.ui.boxes[0].text.find("TRUSTED_DOWNLOADS"), std::string::npos);
    // No args.txt in temp means the script never ran.
    EXPECT_FALSE(platform::isReadableFile(dir.file("temp/args.txt")));
    EXPECT_FALSE(platform::isReadableFile(dir.file("bin/ECHO")));
    EXPECT_EQ(d3FindGroup("E")->children.front()->child->name, "ERROR");

    // A list that names other digests changes nothing.
    dir.write("trusted.txt", "# downloads we checked\n" + std::string(64, '0') + "  other\n");
    // The relative list name is reported back in the box.
    environment("TRUSTED_DOWNLOADS=trusted.txt\n");
    state.ui.clear();
    d3Initialize();
    run("E=FILE(ECHO, hello);");
    EXPECT_NE(boxTexts().front().find("trusted.txt"), std::string::npos);
    EXPECT_FALSE(platform::isReadableFile(dir.file("temp/args.txt")));

    // Listed as sha256sum writes it: run, and kept in BIN_PATH for the next time.
    dir.write("trusted.txt", digest + "  ECHO\n");
    state.ui.clear();
    d3Initialize();
    ASSERT_EQ(run("E=FILE(ECHO, hello);"), 1);
    EXPECT_TRUE(state.ui.boxes.empty()) << boxTexts().front();
    // The arguments arrive in order, with the output file in temp last, and args.txt shows that
    // temp was the working directory.
    EXPECT_EQ(readWhole(dir.file("temp/args.txt")), "hello\n" + dir.file("temp/ECHO.g") + "\n");
    EXPECT_EQ(d3FindGroup("E")->children.front()->child->name, "E.G");
    // The program kept in bin is byte-identical to the trusted download.
    EXPECT_EQ(sha256sum(dir, dir.file("bin/ECHO")), digest);

    // A copy in BIN_PATH that was changed afterwards is not run: it is fetched again and checked.
    dir.write("bin/ECHO", "#!/bin/sh\ntouch tampered\nexit 1\n");
    dir.write("www/ext/ECHO", "#!/bin/sh\ntouch changed\nexit 1\n");
    state.ui.clear();
    d3Initialize();
    run("E=FILE(ECHO, hello);");
    EXPECT_EQ(state.ui.boxes.size(), 1u);
    EXPECT_FALSE(platform::isReadableFile(dir.file("temp/tampered")));
    EXPECT_FALSE(platform::isReadableFile(dir.file("temp/changed")));
}

TEST_F(UrlFetchTest, ADownloadedGeneratorTableIsReadOnlyOnceTrusted) {
    run("G1=FILE(CUBE, 0, 0, 0, 1, 1, 1);");
    // Two boxes: the first carries the table's digest, the second reports the table missing from
    // bin.
    ASSERT_EQ(state.ui.boxes.size(), 2u);
    EXPECT_NE(boxTexts()[0].find(sha256sum(dir, dir.file("www/ext/EXT.TAB"))), std::string::npos);
    EXPECT_EQ(boxTexts()[1], "表がない:" + dir.file("bin") + "/EXT.TAB");
    EXPECT_FALSE(platform::isReadableFile(dir.file("bin/EXT.TAB")));

    // Bare digests without file names are accepted, and both the table and the program must be
    // listed.
    dir.write("trusted.txt", sha256sum(dir, dir.file("www/ext/EXT.TAB")) + "\n" +
                                 sha256sum(dir, VISTRA_EXTERNAL_DIR "/CUBE") + "\n");
    // This time the list is given by its absolute path.
    environment("TRUSTED_DOWNLOADS=" + dir.file("trusted.txt") + "\n");
    state.ui.clear();
    d3Initialize();
    ASSERT_EQ(run("G1=FILE(CUBE, 0, 0, 0, 1, 1, 1);"), 1);
    EXPECT_TRUE(state.ui.boxes.empty()) << boxTexts().front();
    // The generated cube has six faces.
    EXPECT_EQ(faceCount(d3FindGroup("G1")->children.front()->child), 6);
    EXPECT_EQ(readWhole(dir.file("bin/EXT.TAB")), readWhole(dir.file("www/ext/EXT.TAB")));
}

TEST_F(UrlFetchTest, FailuresBeforeAnyDownloadAreReported) {
    // Not a URL; not a geometry name; no download program.
    EXPECT_EQ(i3FetchUrl("odb/geometry/x.geo"), std::nullopt);
    std::string name = server->url("sub/house.txt");
    // A .txt URL is not a geometry name and gives 0; a local name also gives 0 and is left
    // unchanged.
    EXPECT_EQ(i3FetchGeometryUrl(name), 0);
    std::string local = "house.geo";
    EXPECT_EQ(i3FetchGeometryUrl(local), 0);
    EXPECT_EQ(local, "house.geo");
    // Without the download program, any fetch fails before contacting the server.
    std::remove(dir.file(std::string("bin/") + i3DownloadProgramName()).c_str());
    EXPECT_EQ(i3FetchUrl(server->url("sub/house.geo")), std::nullopt);
    // One box per failure, in the order the calls were made.
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"URLでない:odb/geometry/x.geo", "形状でない",
                                                    "ダウンロードプログラムがない:" + dir.file("bin/") +
                                                        i3DownloadProgramName()}));
    // A program whose download fails.
    dir.write("bin/EXT.TAB", "EXT(GONE);\n");
    ::symlink(VISTRA_FETCH, dir.file(std::string("bin/") + i3DownloadProgramName()).c_str());
    state.ui.clear();
    run("G=FILE(GONE);");
    // A missing program on the server is reported with its full URL.
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"取得できない:" + server->url("ext/GONE")});
}

TEST_F(UrlFetchTest, AGeneratorGetsFilesOnTheServerAsLocalCopies) {
    // SWEEP1 takes two file arguments, a section and a path.
    dir.write("bin/EXT.TAB", "EXT(SWEEP1, FILE, FILE);\n");
    ::symlink((std::string(VISTRA_EXTERNAL_DIR) + "/SWEEP1").c_str(), dir.file("www/ext/SWEEP1").c_str());
    dir.write("trusted.txt", sha256sum(dir, dir.file("www/ext/SWEEP1")) + "\n");
    environment("TRUSTED_DOWNLOADS=trusted.txt\n");
    dir.write("www/sub/section.geo",
              "C1=COORD(0,0,0);C2=COORD(1,0,0);C3=COORD(1,1,0);C4=COORD(0,1,0);P1=VERTEX(C1);"
              "P2=VERTEX(C2);P3=VERTEX(C3);P4=VERTEX(C4);F=FACE(P1,P2,P3,P4);");
    dir.write("www/sub/path.geo",
              "C1=COORD(0,0,0);C2=COORD(0,0,3);P1=VERTEX(C1);P2=VERTEX(C2);L=LINE(P1,P2);");
    // The section named by its URL; the path found in the server directory that this made the user
    // geometry directory.
    ASSERT_EQ(run("S=FILE(SWEEP1, " + server->url("sub/section.geo") + ", path.geo);"), 1);
    EXPECT_TRUE(state.ui.boxes.empty()) << boxTexts().front();
    // A square swept along a line gives four sides and two caps, six faces.
    EXPECT_EQ(faceCount(d3FindGroup("S")->children.front()->child), 6);
    // Both referenced files were copied into odb/geometry.
    EXPECT_EQ(filesIn("odb/geometry"), (std::vector<std::string>{"path.geo", "section.geo"}));
}

} // namespace
