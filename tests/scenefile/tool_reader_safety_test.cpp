// vistra-tool reading hostile documents from a directory of their own: nothing outside is created
// or deleted, OUTPUT is refused unless allowed, and file bytes reach standard error escaped.
#include "platform/paths.h"
#include "platform/process.h"
#include "support/test_support.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>

using testing_support::readWhole;
using testing_support::TempDir;

namespace {

// Fixture documents come from the source tree and are copied into the scratch directory before
// each run.
const std::string kFixtures = VISTRA_SOURCE_DIR "/tests/fixtures/reader/";

// Exit code plus the full standard output and standard error of one tool run.
struct ToolRun {
    int status;
    std::string out, err;
};

// A data store at store/ whose TEMP_PATH is store/orven/temp, and the document under work/, so that
// the fixtures' "../../odbms.set" and "../../../victim.sh" (seen from TEMP_PATH) name the store's
// environment file and a file beside the store.
struct ToolSafety : ::testing::Test {
    // Logs live in a separate directory so that the captured output files never show up in the
    // scratch listing being compared.
    TempDir scratch, logs;
    void SetUp() override {
        for (const char* d : {"store", "store/orven", "store/orven/bin", "store/orven/temp", "store/odb",
                              "store/odb/geometry", "work"})
            scratch.mkdir(d);
        // The message text file is copied from the data directory into the store's bin directory.
        scratch.write("store/orven/bin/ERR_MSG.txt", readWhole(VISTRA_DATA_DIR "/orven/bin/ERR_MSG.txt"));
        // HOME_PATH is absolute and TEMP_PATH is relative to it, which places TEMP_PATH at
        // store/orven/temp.
        scratch.write("store/odbms.set", "HOME_PATH=" + scratch.file("store") + "\nTEMP_PATH=orven/temp\n");
        // A file outside the store whose contents must survive every run.
        scratch.write("victim.sh", "G=GROUP();\n");
    }
    ToolRun run(std::vector<std::string> args) {
        std::vector<std::string> argv = {VISTRA_TOOL};
        argv.insert(argv.end(), args.begin(), args.end());
        // The tool runs in work/, with its output streams written to the log files.
        platform::Process p = platform::startProcess({.argv = argv,
                                                      .workingDirectory = scratch.file("work"),
                                                      .stdoutFile = logs.file("out.txt"),
                                                      .stderrFile = logs.file("err.txt")});
        EXPECT_TRUE(p.valid());
        p.wait();
        return {p.exitCode(), readWhole(logs.file("out.txt")), readWhole(logs.file("err.txt"))};
    }
    std::string document(const std::string& fixture) {
        // Writes the fixture under work/ and returns its full path for the command line.
        return scratch.write("work/" + fixture, readWhole(kFixtures + fixture));
    }
    std::set<std::string> listing() const {
        std::set<std::string> files;
        // Lists the full paths of files and directories alike, so any creation or removal anywhere
        // under scratch changes the set.
        for (const auto& e : std::filesystem::recursive_directory_iterator(scratch.path()))
            files.insert(e.path().string());
        return files;
    }
};

} // namespace

TEST_F(ToolSafety, InfoDeletesNothing) {
    const std::string doc = document("deletes_files.doc");
    const std::set<std::string> before = listing();
    ToolRun r = run({"info", "--env", scratch.file("store/odbms.set"), doc, "--json"});
    // Equal listings mean nothing was added or removed; the next line also checks that the file
    // outside the store kept its contents.
    EXPECT_EQ(listing(), before) << r.err;
    EXPECT_EQ(readWhole(scratch.file("victim.sh")), "G=GROUP();\n");
}

TEST_F(ToolSafety, OutputIsRefusedUnlessAllowedAndThenStaysBesideTheDocument) {
    const std::string doc = document("writes_files.doc");
    const std::set<std::string> before = listing();
    // Without --allow-output, nothing may be written anywhere.
    ToolRun r = run({"info", "--env", scratch.file("store/odbms.set"), doc, "--json"});
    EXPECT_EQ(listing(), before);
    EXPECT_NE(r.out.find("\"code\":20019"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("writes_files.doc#4>"), std::string::npos) << r.err;

    // With the flag, exactly one new file appears, beside the document, and standard error names
    // it.
    r = run({"info", "--allow-output", "--env", scratch.file("store/odbms.set"), doc, "--json"});
    std::set<std::string> expected = before;
    expected.insert(scratch.file("work/beside.geo"));
    EXPECT_EQ(listing(), expected) << r.err;
    EXPECT_NE(r.out.find("\"code\":20020"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(scratch.file("work/beside.geo")), std::string::npos) << r.err;

    // Documented where users look.
    r = run({"--help"});
    EXPECT_NE(r.out.find("--allow-output"), std::string::npos);
}

TEST_F(ToolSafety, FileBytesReachStandardErrorEscaped) {
    const std::string doc = document("escape_sequence.doc");
    ToolRun r = run({"info", "--env", scratch.file("store/odbms.set"), doc});
    // Neither the escape byte nor the bell may reach standard error raw.
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\x07'), std::string::npos) << r.err;
    // The same bytes appear instead as uppercase \xHH escapes inside the reported file name.
    EXPECT_NE(r.err.find("\\x1B]0;owned\\x07\\x1B[2J.geo"), std::string::npos) << r.err;
}

TEST_F(ToolSafety, DamagedFilesAreReportedNotPassedOver) {
    struct Case {
        const char* fixture;
        const char* code;
    } cases[] = {{"truncated.doc", "\"code\":20022"}, {"not_finite.doc", "\"code\":20023"}};
    for (const Case& c : cases) {
        ToolRun r = run({"info", "--env", scratch.file("store/odbms.set"), document(c.fixture), "--json"});
        EXPECT_NE(r.out.find(c.code), std::string::npos) << c.fixture << "\n" << r.out;
    }
}
