/*
 * Tests how the program starts and shuts down. The command line picks a start mode and path.
 * OpenStartRequest turns that path, or a hand-over record in temp/tmp002.txt, into calls on a
 * StartHost. CreateDrawingFrame runs the frame hooks and library steps and maps failures to exit
 * codes. The shutdown steps write temp/tmp001.txt and release state in a fixed order.
 * RecordingHost turns each host call into a string so that call order can be compared as a list,
 * and the fixture resets start-up and hand-over state on both sides of each test.
 */
#include "env/startup/startup.h"

#include "env/config/environment.h"
#include "env/config/handover.h"
#include "env/config/message_catalogue.h"
#include "platform/paths.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using testing_support::CleanState;
using testing_support::readWhole;
using testing_support::TempDir;

namespace {

// Records what the start request asked of the program.
struct RecordingHost {
    // One string per host call in call order, such as "time 0" or "scene park.scn".
    std::vector<std::string> calls;
    // Value that selectSlot returns; set it to false to make slot selection fail.
    bool slotsWork = true;
    StartHost host() {
        StartHost h;
        h.loadScene = [this](const std::string& p) { calls.push_back("scene " + p); return true; };
        h.loadGeometry = [this](const std::string& p) { calls.push_back("geometry " + p); return true; };
        // The time is truncated to an int for the log, so 0.0 shows as time 0.
        h.setSceneTime = [this](double t) { calls.push_back("time " + std::to_string(static_cast<int>(t))); };
        h.selectSlot = [this](int s) { calls.push_back("slot " + std::to_string(s)); return slotsWork; };
        h.setUserGeometryDirectory = [this](const std::string& d) { calls.push_back("userdir " + d); };
        h.showName = [this](const std::string& n) { calls.push_back("status " + n); };
        return h;
    }
};

struct StartupTest : ::testing::Test {
    CleanState state;
    TempDir dir;
    void SetUp() override {
        startupReset();
        handoverReset();
        dir.mkdir("temp");
        dir.mkdir("odb/scene");
        dir.mkdir("odb/geometry");
        // FILE_PATH_JIREI_DB=/cases gives the examples collection a fixed root, which the
        // hand-over cases expect in paths such as /cases/scene/park.scn.
        state.setOrvenEnv(dir.write("odbms.set", "HOME_PATH=" + dir.path() + "\nTEMP_PATH=temp\nFILE_PATH_JIREI_DB=/cases\n"));
        // Only messages 1326, 1371, 1362 and 1315 exist in these tests, so error captions carry
        // known numbers.
        z3LoadMessageText("E 1326 %s\nE 1371 シーンではない(%s)\nE 1362 長過ぎる\nE 1315 DCなし\n");
    }
    void TearDown() override {
        // Resetting again keeps the start mode and path of one test from reaching the next.
        startupReset();
        handoverReset();
    }
    // Text of the most recent box, or empty when no box has been shown.
    std::string reportText() const { return state.ui.boxes.empty() ? "" : state.ui.boxes.back().text; }
};

} // namespace

TEST_F(StartupTest, CommandLineChoosesTheStartMode) {
    struct Case {
        std::vector<std::string> args;
        int mode;
        const char* path;
    } cases[] = {
        {{}, START_MODE_NONE, ""},
        {{"-f", "db"}, START_MODE_HANDOVER, ""},
        {{"-f", "DB"}, START_MODE_HANDOVER, ""},
        {{"-f", "Db"}, START_MODE_PATH, "-f Db"},
        {{"/data/my park.scn"}, START_MODE_PATH, "/data/my park.scn"},
        {{"\"/data/my park.scn\""}, START_MODE_PATH, "/data/my park.scn"},
        {{"\""}, START_MODE_PATH, "\""},
    };
    // Every row parses into the same state, so each row also checks that the previous mode and
    // path were replaced. The rows show four rules: -f selects hand-over only with db or DB, any
    // other arguments are joined by a space into a path, surrounding quotes are stripped, and a
    // lone quote stays as the path.
    for (const Case& c : cases) {
        ParseStartCommandLine(c.args);
        EXPECT_EQ(GetStartMode(), c.mode);
        EXPECT_EQ(GetStartPath(), c.path);
    }
    EXPECT_TRUE(state.ui.boxes.empty());
}

TEST_F(StartupTest, OverlongStartPathIsRefused) {
    // 256 characters are refused with message 1362, leaving the path empty even though the mode is
    // PATH; 255 characters are the longest that is accepted.
    ParseStartCommandLineText(std::string(256, 'p'));
    EXPECT_EQ(GetStartMode(), START_MODE_PATH);
    EXPECT_EQ(GetStartPath(), "");
    EXPECT_EQ(state.captions(), std::vector<std::string>{"エラー (1362)"});
    ParseStartCommandLineText(std::string(255, 'p'));
    EXPECT_EQ(GetStartPath().size(), 255u);
}

TEST_F(StartupTest, GeometryInTheMasterDirectoryOpensByItsWholePath) {
    RecordingHost rec;
    ParseStartCommandLineText(dir.file("odb/geometry/tree.geo"));
    // Inside the master geometry directory the whole path is passed on, and no user directory is
    // set; 3 is the result for an opened start path.
    EXPECT_EQ(OpenStartRequest(500, 500, rec.host()), 3);
    // A geometry open is always preceded by a scene time of 0 and followed by the status name.
    std::vector<std::string> expected = {"time 0", "geometry " + dir.file("odb/geometry/tree.geo"),
                                         "status " + dir.file("odb/geometry/tree.geo")};
    EXPECT_EQ(rec.calls, expected);
}

TEST_F(StartupTest, FileElsewhereBecomesTheUserGeometryDirectory) {
    RecordingHost rec;
    dir.mkdir("mine");
    ParseStartCommandLineText("\"" + dir.file("mine/my park.SCN") + "\"");
    EXPECT_EQ(OpenStartRequest(500, 500, rec.host()), 3);
    // Outside the master directories the file's folder becomes the user geometry directory, and
    // only the bare name is loaded and shown. The quotes and the space are handled, and the
    // upper-case .SCN still opens as a scene.
    std::vector<std::string> expected = {"userdir " + dir.file("mine"), "scene my park.SCN", "status my park.SCN"};
    EXPECT_EQ(rec.calls, expected);
}

TEST_F(StartupTest, MasterDirectoryIsRecognisedThroughAnotherSpelling) {
    RecordingHost rec;
    // Even with ./ in it, the path is recognised as the master scene directory, so it is loaded as
    // written and no user directory is set.
    ParseStartCommandLineText(dir.path() + "/odb/./scene/park.scn");
    OpenStartRequest(500, 500, rec.host());
    EXPECT_EQ(rec.calls.front(), "scene " + dir.path() + "/odb/./scene/park.scn");
}

TEST_F(StartupTest, BareFileNameOpensAsItIs) {
    RecordingHost rec;
    // A name with no directory that is not a file in the current directory goes straight to the
    // host.
    ParseStartCommandLineText("tree.geo");
    OpenStartRequest(500, 500, rec.host());
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"time 0", "geometry tree.geo", "status tree.geo"}));
}

TEST_F(StartupTest, BareNameOfAFileWhereTheProgramStartedOpensThatFile) {
    // "vistra park.scn" typed in a folder of the user's: that file, not a name for the data store.
    TempDir work;
    work.write("my park.scn", "S=SCENE();\n");
    // Makes work the current directory, so the quoted name resolves to a file there.
    state.chdir(work.path());
    RecordingHost rec;
    ParseStartCommandLineText("\"my park.scn\"");
    EXPECT_EQ(OpenStartRequest(500, 500, rec.host()), 3);
    // The user directory is expected in canonical form, built with platform::canonicalPath.
    const std::vector<std::string> expected = {"userdir " + platform::canonicalPath(work.path()),
                                               "scene my park.scn", "status my park.scn"};
    EXPECT_EQ(rec.calls, expected);

    // A name that is no file here still goes to the data store.
    RecordingHost store;
    ParseStartCommandLineText("tree.geo");
    OpenStartRequest(500, 500, store.host());
    EXPECT_EQ(store.calls, (std::vector<std::string>{"time 0", "geometry tree.geo", "status tree.geo"}));
}

TEST_F(StartupTest, HandedOverSceneOfTheExamplesCollection) {
    struct Case {
        const char* record;
        int result;
        std::vector<std::string> calls;
    } cases[] = {
        {" 0  7 park.scn\n", 0, {"slot 0", "scene /cases/scene/park.scn"}},
        {" 0  7 area1\\park.scn\n", 0, {"slot 0", "userdir /cases/area1", "scene park.scn"}},
        {" 0  7 park.geo\n", -1, {"slot 0"}},
        {" 0  8 sub/tree.geo\n", 0, {"slot 0", "userdir /cases/sub", "time 0", "geometry tree.geo"}},
        {" 1  8 tree.geo\n", 1, {"slot 1", "time 0", "geometry tree.geo"}},
        {" 2  8 brick.geo\n", 2, {"slot 2", "time 0", "geometry brick.geo"}},
        {" 1  7 park.scn\n", 1, {}},
    };
    // Each record holds a slot, a kind and a name, and backslashes act as separators. In slot 0
    // names resolve under /cases, and a directory in the name becomes the user directory. Kind 7
    // with a non-scene name gives -1. Other rows return the slot, and kind 7 in slot 1 returns 1
    // without any host call.
    for (const Case& c : cases) {
        RecordingHost rec;
        // The file is rewritten for every row, and the same -f db start reads it afresh.
        dir.write("temp/tmp002.txt", c.record);
        ParseStartCommandLine({"-f", "db"});
        EXPECT_EQ(OpenStartRequest(500, 500, rec.host()), c.result) << c.record;
        EXPECT_EQ(rec.calls, c.calls) << c.record;
    }
}

TEST_F(StartupTest, HandOverErrorsAreReported) {
    // Non-scene name of kind 7 (the examples' scene directory comes from FILE_PATH_JIREI_DB=/cases).
    RecordingHost rec;
    dir.write("temp/tmp002.txt", " 0  7 park.geo\n");
    ParseStartCommandLine({"-f", "db"});
    OpenStartRequest(500, 500, rec.host());
    // The text shows the full path under /cases to which the name was resolved.
    EXPECT_EQ(state.ui.boxes.back().caption, "エラー (1371)");
    EXPECT_EQ(reportText(), "シーンではない(/cases/scene/park.geo)");

    dir.write("temp/tmp002.txt", " 2  7 park.scn\n");
    // No new parse is needed: the hand-over mode set above persists, and the record file is read
    // again on this call.
    OpenStartRequest(500, 500, rec.host());
    // Kind 7 in slot 2 gives this fixed report instead of a numbered box.
    EXPECT_EQ(reportText(), "< ERROR >>> Illegal Data (DB_MATERIAL and DB_DT_QMFS) !!!\n");

    rec.slotsWork = false;
    dir.write("temp/tmp002.txt", " 1  8 tree.geo\n");
    OpenStartRequest(500, 500, rec.host());
    // When selectSlot fails, the report names the slot that could not be set.
    EXPECT_EQ(reportText(), "< ERROR >>> dbSetDB( 1 )...\n");
}

TEST_F(StartupTest, MissingHandOverFileOpensNothingAndReportsTheBadFileType) {
    RecordingHost rec;
    ParseStartCommandLine({"-f", "DB"});
    // No tmp002.txt was written, so the read fails with HANDOVER_READ_ERROR before any host call
    // is made.
    EXPECT_EQ(OpenStartRequest(500, 500, rec.host()), HANDOVER_READ_ERROR);
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_EQ(reportText(), "< ERROR >>> Illegal Data (Bad Filetype Is 'DB_DT_IMAGE') !!!\n");
}

TEST_F(StartupTest, ALibraryFailureStopsTheSequenceWithItsExitCode) {
    std::vector<std::string> ran;
    // Builds a step that records its name when run and returns ok; its message is shown and its
    // last field becomes the exit code if it fails.
    auto step = [&](const char* name, bool ok, int code) {
        return StartupStep{name, [&ran, name, ok] { ran.push_back(name); return ok; },
                           std::string("ERROR!!! ") + name + "...\n", std::nullopt, code};
    };
    bool contextAsked = false;
    DrawingFrameHooks frame;
    frame.acquireDeviceContext = [&] { contextAsked = true; return true; };
    RecordingHost rec;
    // The second step fails, so the third never runs and the device context is never requested.
    // Its message appears in a single box captioned Error, and its code -10 becomes the exit code.
    FrameStartResult r = CreateDrawingFrame(
        frame, {step("s3Initialize", true, -1), step("dbSetDB( 0 )", false, -10), step("d3Initialize", true, -2)},
        rec.host());
    EXPECT_EQ(r.exitCode, std::optional<int>(-10));
    EXPECT_EQ(ran, (std::vector<std::string>{"s3Initialize", "dbSetDB( 0 )"}));
    EXPECT_FALSE(contextAsked);
    ASSERT_EQ(state.ui.boxes.size(), 1u);
    EXPECT_EQ(state.ui.boxes[0].caption, "Error");
    EXPECT_EQ(state.ui.boxes[0].text, "ERROR!!! dbSetDB( 0 )...\n");
}

TEST_F(StartupTest, ReportedStepsShowAnErrorReportInsteadOfABox) {
    DrawingFrameHooks frame;
    FrameStartResult r = CreateDrawingFrame(
        frame, {StartupStep{"dbOpen(3)", [] { return false; }, "", std::string("orvenimage"), -8}}, StartHost{});
    EXPECT_EQ(r.exitCode, std::optional<int>(-8));
    EXPECT_EQ(reportText(), "< ERROR >>> orvenimage...\n");
}

TEST_F(StartupTest, FrameStepsRunInOrderAndTheStartRequestFollows) {
    std::vector<std::string> order;
    // Starts at zero, so the check on the fourth value shows that setClearColor was called with 1.
    float clear[4] = {};
    DrawingFrameHooks frame;
    frame.createWindow = [&] { order.push_back("window"); return true; };
    frame.acquireDeviceContext = [&] { order.push_back("dc"); return true; };
    frame.createGLContext = [&] { order.push_back("gl"); return true; };
    frame.setupRendererState = [&] { order.push_back("state"); return true; };
    frame.createWorkingRecords = [&] { order.push_back("records"); return true; };
    frame.setClearColor = [&](float r, float g, float b, float a) {
        order.push_back("clear");
        clear[0] = r, clear[1] = g, clear[2] = b, clear[3] = a;
    };
    frame.releaseDeviceContext = [&] { order.push_back("release"); };
    RecordingHost rec;
    StartHost host = rec.host();
    // Replacing loadGeometry logs the opening of tree.geo into the same order list as the frame
    // hooks.
    host.loadGeometry = [&](const std::string&) { order.push_back("open"); return true; };
    ParseStartCommandLineText("tree.geo");
    // With no library steps the order is: the frame hooks, then the start request, then the
    // release of the device context.
    FrameStartResult r = CreateDrawingFrame(frame, {}, host);
    EXPECT_FALSE(r.exitCode);
    EXPECT_EQ(r.status, 0);
    // startRequest holds OpenStartRequest's result, 3 as in the start path tests.
    EXPECT_EQ(r.startRequest, 3);
    EXPECT_EQ(order, (std::vector<std::string>{"window", "dc", "gl", "state", "records", "clear", "open", "release"}));
    EXPECT_FLOAT_EQ(clear[3], 1.0f); // the colour's own fourth value is not used
}

TEST_F(StartupTest, FrameFailuresEndWithTheirCodesAndNeverAsSuccess) {
    struct Case {
        int failing;
        int status;
        std::optional<int> exit;
    } cases[] = {{0, -1, std::nullopt}, {1, 0, 1}, {2, 0, -1}, {3, 0, -8}, {4, 0, -1}};
    for (const Case& c : cases) {
        DrawingFrameHooks frame;
        frame.createWindow = [&] { return c.failing != 0; };
        frame.acquireDeviceContext = [&] { return c.failing != 1; };
        frame.createGLContext = [&] { return c.failing != 2; };
        frame.setupRendererState = [&] { return c.failing != 3; };
        frame.createWorkingRecords = [&] { return c.failing != 4; };
        FrameStartResult r = CreateDrawingFrame(frame, {}, StartHost{});
        EXPECT_EQ(r.status, c.status) << c.failing;
        EXPECT_EQ(r.exitCode, c.exit) << c.failing;
        if (r.exitCode) {
            EXPECT_NE(*r.exitCode, 0);
        }
    }
    // The first box raised across all these cases carries message 1315.
    EXPECT_EQ(state.captions()[0], "エラー (1315)");
}

TEST_F(StartupTest, ShutdownAfterAPlainStartWritesTheEmptyHandOver) {
    // A plain start has no hand-over mode, so shutdown writes the empty hand-over record to
    // tmp001.txt.
    StartMainWindow();
    bool released = false, closed = false;
    testing::internal::CaptureStdout();
    // The flag is true, so the exit line is printed to the captured stdout.
    RunShutdown({[&] { released = true; }, [&] { closed = true; }, true});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " exit .....\n");
    EXPECT_EQ(readWhole(dir.file("temp/tmp001.txt")), " 0  0 NUL\n");
    EXPECT_TRUE(released);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(z3IsLoaded());
    EXPECT_FALSE(e3GetEnvParam(EnvKey::UNIT)->text); // the environment was released
}

TEST_F(StartupTest, ShutdownAfterAHandOverStartLeavesTmp001Alone) {
    ParseStartCommandLine({"-f", "db"});
    // Null hooks are accepted; they only leave out their steps.
    RunShutdown({nullptr, nullptr, false});
    EXPECT_FALSE(platform::isReadableFile(dir.file("temp/tmp001.txt")));
}

TEST_F(StartupTest, LibraryStepsRunInTheFixedOrder) {
    std::vector<std::string> names;
    for (const StartupStep& step : LibraryStartupSteps()) names.push_back(step.name);
    // The loaders and exporters are plugged in first: the scene model's start needs them.
    const std::vector<std::string> expected = {"i3RegisterLoaders", "RegisterExporters", "s3Initialize",
                                               "g3Initialize",      "dbSetDB(0)",        "d3Initialize",
                                               "dbInitialize",      "dbOpen(0)",         "dbSetDB(1)",
                                               "dbOpen(1)",         "dbSetDB(2)",        "dbOpen(2)",
                                               "dbSetDB(3)",        "dbOpen(3)"};
    EXPECT_EQ(names, expected);
    // An empty result means every step succeeded and no exit code is needed.
    EXPECT_FALSE(RunLibraryStartup(LibraryStartupSteps()));
    EXPECT_TRUE(state.ui.boxes.empty());
    // Asking again registers nothing twice.
    EXPECT_EQ(LibraryStartupSteps().size(), expected.size());
}

TEST_F(StartupTest, ShutdownStepsRunInTheFixedOrder) {
    auto names = [](const ShutdownHooks& hooks) {
        std::vector<std::string> out;
        for (const lifecycle::ShutdownStep& step : ShutdownSteps(hooks)) out.push_back(step.name);
        return out;
    };
    const std::vector<std::string> expected = {
        "writeHandOver",  "releaseWorkingRecords", "e3ClearEnv",    "RESET()",
        "s3Initialize",   "dbSetUserGeometryDirectory", "dbExit",   "dbReleaseTextures",
        "z3FreeMessage",  "printExitLine",         "i3ResetReader", "g3Terminate",
        "d3Terminate",    "dbReleaseSceneTime",    "closeDocuments"};
    // With both hooks set and the flag true, all fifteen steps are listed.
    EXPECT_EQ(names({[] {}, [] {}, true}), expected);
    // Hooks that are not set have no step.
    std::vector<std::string> bare = expected;
    // Removes the three steps that depend on the two hooks and the flag, leaving the order of the
    // rest unchanged.
    std::erase_if(bare, [](const std::string& n) {
        return n == "releaseWorkingRecords" || n == "printExitLine" || n == "closeDocuments";
    });
    EXPECT_EQ(names({nullptr, nullptr, false}), bare);
}

TEST_F(StartupTest, ShutdownReleasesTheWorkingRecordsWhileTheCatalogueIsLoadedAndClosesDocumentsLast) {
    StartMainWindow();
    z3LoadMessageText("E 1326 %s\n");
    std::vector<std::string> seen;
    // The release hook sees the catalogue still loaded and the close hook sees it freed. This
    // matches releaseWorkingRecords running before z3FreeMessage and closeDocuments running last.
    RunShutdown({[&] { seen.push_back(std::string("release ") + (z3IsLoaded() ? "catalogue" : "none")); },
                 [&] { seen.push_back(std::string("close ") + (z3IsLoaded() ? "catalogue" : "none")); }, false});
    EXPECT_EQ(seen, (std::vector<std::string>{"release catalogue", "close none"}));
}
