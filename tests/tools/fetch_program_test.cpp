// The download program on its own: what it fetches, what it refuses, and that LOCALPATH holds the
// whole content or is left as it was (never half a file, never an error page).
#include "platform/paths.h"
#include "platform/process.h"
#include "support/fixture_server.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testing_support::FixtureServer;
using testing_support::readWhole;
using testing_support::TempDir;

namespace {

struct Outcome {
    int status;
    std::string err;
};

// Runs the download program with args after its path, sends stderr to stderr.txt in the scratch
// directory, and waits for it. It expects a normal exit and returns the exit code with the
// captured stderr text.
Outcome fetch(const TempDir& dir, std::vector<std::string> args) {
    args.insert(args.begin(), VISTRA_FETCH);
    platform::Process p = platform::startProcess({.argv = args, .stderrFile = dir.file("stderr.txt")});
    EXPECT_TRUE(p.valid());
    EXPECT_EQ(p.wait(), platform::Process::State::Exited);
    return {p.exitCode(), readWhole(dir.file("stderr.txt"))};
}

// Everything in the download directory: a failed fetch leaves no temporary file behind.
std::vector<std::string> filesIn(const TempDir& dir) {
    // The tests compare this listing with exactly one name or with nothing, so any leftover
    // partial or temporary file fails them.
    return platform::listDirectory(dir.file("out"));
}

struct FetchProgramTest : ::testing::Test {
    TempDir dir;
    // 1001 bytes (1000 'x' plus a newline), so the --max-size 999 case below is over the limit by
    // two bytes.
    std::string served = std::string(1000, 'x') + "\n";
    void SetUp() override {
        dir.write("www/model.geo", served);
        dir.write("www/page.html", "<html></html>\n");
        dir.mkdir("out");
    }
};

TEST_F(FetchProgramTest, CopiesTheWholeContentAndFollowsRedirectsOverHttp) {
    FixtureServer server(dir, "http", dir.file("www"));
    // Both paths download to the same local file, so the redirected fetch overwrites the first
    // result, and the file must still equal the served content exactly.
    for (const std::string path : {"model.geo", "redirect/model.geo"}) {
        const std::string local = dir.file("out/model.geo");
        const Outcome o = fetch(dir, {server.url(path), local});
        EXPECT_EQ(o.status, 0) << path << ": " << o.err;
        EXPECT_EQ(readWhole(local), served) << path;
        EXPECT_EQ(filesIn(dir), std::vector<std::string>{"model.geo"});
    }
}

TEST_F(FetchProgramTest, AFailureLeavesTheLocalFileAsItWas) {
    FixtureServer server(dir, "http", dir.file("www"));
    struct Case {
        std::string what;
        std::vector<std::string> args; // before URL and LOCALPATH
        std::string url;
        int status;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"missing", {}, server.url("nothing.geo"), 1, "status 404"},
        {"server error page", {}, server.url("status/500/model.geo"), 1, "status 500"},
        {"too large", {"--max-size", "999"}, server.url("model.geo"), 1, "larger than 999 bytes"},
        {"redirect to a local file", {}, server.url("redirect-file/etc/hostname"), 1, "vistra-fetch:"},
        {"file scheme", {}, "file:///etc/hostname", 2, "only http://, https:// and ftp://"},
        {"other scheme", {}, "gopher://127.0.0.1/x", 2, "only http://, https:// and ftp://"},
        {"no host", {}, "http://", 2, "only http://"},
        {"no server", {"--connect-timeout", "5"}, "http://127.0.0.1:1/x.geo", 1, "vistra-fetch:"},
    };
    for (const Case& c : cases) {
        // The old content is written again before each case, so each case shows on its own that a
        // failure leaves the file untouched.
        const std::string local = dir.write("out/model.geo", "old content\n");
        std::vector<std::string> args = c.args;
        args.push_back(c.url);
        args.push_back(local);
        const Outcome o = fetch(dir, args);
        // Status 1 is a failed transfer (HTTP error, size limit, refused redirect, no connection);
        // status 2 is a refused URL.
        EXPECT_EQ(o.status, c.status) << c.what;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << c.what << ": " << o.err;
        EXPECT_EQ(readWhole(local), "old content\n") << c.what;
        EXPECT_EQ(filesIn(dir), std::vector<std::string>{"model.geo"}) << c.what;
    }
}

TEST_F(FetchProgramTest, AServerThatNeverAnswersRunsIntoTheTimeOut) {
    FixtureServer server(dir, "silent");
    // With --max-time 1 against a server that never answers, the program must give up with a
    // time-out; out/model.geo did not exist before, so the directory must stay empty.
    const Outcome o = fetch(dir, {"--max-time", "1", server.url("model.geo"), dir.file("out/model.geo")});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("time-out"), std::string::npos) << o.err;
    EXPECT_TRUE(filesIn(dir).empty());
}

TEST_F(FetchProgramTest, BadUsageIsRefused) {
    // Each list is bad usage: no arguments, a URL alone, a zero --max-time, a non-numeric
    // --max-size, an unknown option, and an empty local path. Each must exit with 2 and a message.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{},
                                               {"http://127.0.0.1/x"},
                                               {"--max-time", "0", "http://127.0.0.1/x", "y"},
                                               {"--max-size", "lots", "http://127.0.0.1/x", "y"},
                                               {"--bogus", "http://127.0.0.1/x", "y"},
                                               {"http://127.0.0.1/x", ""}}) {
        const Outcome o = fetch(dir, args);
        EXPECT_EQ(o.status, 2) << (args.empty() ? "" : args[0]);
        EXPECT_FALSE(o.err.empty());
    }
    // None of these runs may create a file in the download directory.
    EXPECT_TRUE(filesIn(dir).empty());
}

} // namespace
