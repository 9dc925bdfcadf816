// The library modules as registered: every reset really forgets its module's state, and a module
// above the libraries (a tool window) takes part in start-up, shutdown and reset the same way.
#include "env/startup/startup.h"

#include "env/config/environment.h"
#include "env/config/handover.h"
#include "env/config/message_catalogue.h"
#include "env/store/datastore.h"
#include "geometry/model.h"
#include "platform/lifecycle.h"
#include "platform/timer.h"
#include "render/drawarea.h"
#include "render/scene_draw.h"
#include "scene/scene.h"
#include "scenefile/file_reference.h"
#include "scenefile/reader.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

using testing_support::CleanState;
using testing_support::TempDir;

namespace {

// Fixture that gives each test a clean state and a temporary home with a temp directory. It points
// the environment at an odbms.set naming that home, and registers the library modules.
struct ModulesTest : ::testing::Test {
    CleanState state;
    TempDir dir;
    void SetUp() override {
        dir.mkdir("temp");
        // HOME_PATH is the temporary directory and TEMP_PATH is relative to it; the reset test
        // relies on e3GetEnvText(TEMP_PATH) succeeding with this file.
        state.setOrvenEnv(dir.write("odbms.set", "HOME_PATH=" + dir.path() + "\nTEMP_PATH=temp\n"));
        RegisterLibraryModules();
    }
};

} // namespace

TEST_F(ModulesTest, EveryLibraryRegistersItsModuleOnce) {
    // A second registration after SetUp must add nothing: each expected name has to appear exactly
    // once, and in this order.
    RegisterLibraryModules();
    const std::vector<std::string> expected = {"platform",  "config", "geometry", "image",  "store",
                                               "scene",     "scenefile", "render", "export", "startup"};
    std::vector<std::string> ours;
    // Registered modules outside the expected list are filtered out, so only the order and count
    // of these ten are compared.
    for (const std::string& name : lifecycle::registeredModules())
        if (std::find(expected.begin(), expected.end(), name) != expected.end()) ours.push_back(name);
    EXPECT_EQ(ours, expected);
}

TEST_F(ModulesTest, ResettingAllModulesForgetsTheStateOfEveryLibrary) {
    // Dirty every library the way a run leaves it.
    ASSERT_TRUE(e3GetEnvText(EnvKey::TEMP_PATH));
    // Each call from here to the reset leaves one library with state; the matching expectation
    // after resetAllModules checks that this state is gone.
    z3LoadMessageText("E 1326 %s\n");
    Z3StoreMessage(1326, std::string("kept"));
    // Set to tmp009.txt so that the reset can be seen returning the name to tmp001.txt.
    SetTempFileName("tmp009.txt");
    ASSERT_NE(d3CreateGroup("G", D3_GROUP_ORDINARY, "unknown"), nullptr);
    dbSetDB(2);
    dbSetUserGeometryDirectory("/elsewhere");
    dbSetSceneTime(5);
    ASSERT_NE(s3CreateScene("S", S3_SCENE_3D), nullptr);
    i3SetErrorHook([](int, const std::string&, const std::string&, const std::string&) { return 0; });
    i3SetErrorMode(2);
    i3SetOutputAllowed(false);
    i3SetCollection(2);
    i3SetProcessScope("SCOPE");
    ASSERT_EQ(i3RunStatement("KEPT=GROUP();"), 1);
    const std::string generated = dir.write("temp/made.geo", "X=GROUP();\n");
    ASSERT_TRUE(i3RegisterGeneratorOutput(generated));
    ASSERT_EQ(g3CreateDrawarea(), 0);
    g3SetDrawCaching(false);
    ParseStartCommandLine({"park.scn"});
    ASSERT_TRUE(uiSetTimer(7, 100, [](int) {}));

    lifecycle::resetAllModules();

    EXPECT_FALSE(e3IsLoaded());
    EXPECT_FALSE(z3IsLoaded());
    EXPECT_FALSE(z3GetPending().pending);
    EXPECT_EQ(GetTempFileName(), "tmp001.txt");
    EXPECT_EQ(d3CountGroups(), 0);
    EXPECT_EQ(dbGetDB(), 0);
    EXPECT_FALSE(dbGetUserGeometryDirectory());
    EXPECT_FALSE(dbHasSceneTime());
    EXPECT_EQ(s3GetSceneCount(), 0);
    EXPECT_EQ(i3SetErrorMode(-1), -1);
    EXPECT_TRUE(i3OutputAllowed());
    EXPECT_EQ(i3GetCollection(), 0);
    EXPECT_EQ(i3ProcessScope(), "");
    // A lookup result of -1 means the group KEPT, defined by the statement run above, is no longer
    // in the process context's symbols.
    EXPECT_EQ(i3ProcessContext().symbols.find(I3K_GROUP, "KEPT"), -1);
    EXPECT_FALSE(i3IsGeneratorOutput(generated));
    EXPECT_EQ(g3GetCurrentDrawarea(), -1);
    EXPECT_TRUE(g3GetDrawCaching());
    EXPECT_EQ(GetStartMode(), START_MODE_NONE);
    EXPECT_EQ(GetStartPath(), "");
    EXPECT_FALSE(uiManualClock().isRunning(7));
}

TEST_F(ModulesTest, AFeatureModuleStartsStopsAndResetsWithTheLibraries) {
    std::vector<std::string> log;
    // Registers a module with one start step and one shutdown step, and a reset hook that logs.
    // The trailing 350 and 1050 place those steps among the libraries' own steps, as the position
    // checks below show.
    lifecycle::registerModule({
        "sunWindow",
        {{"sunOpen", [] { return true; }, "", std::nullopt, -1, 350}},
        {{"sunClose", [&] { log.push_back("close"); }, 1050}},
        [&] { log.push_back("reset"); },
    });
    std::vector<std::string> startNames, stopNames;
    for (const StartupStep& step : LibraryStartupSteps()) startNames.push_back(step.name);
    // Both hooks are set and the flag is true, so the full shutdown list is built, including
    // printExitLine.
    for (const lifecycle::ShutdownStep& step : ShutdownSteps({nullptr, nullptr, true})) stopNames.push_back(step.name);
    // Between the renderer and slot 0; between the exit line and the reader's reset.
    EXPECT_EQ(std::find(startNames.begin(), startNames.end(), "sunOpen") - startNames.begin(), 4);
    EXPECT_EQ(*(std::find(stopNames.begin(), stopNames.end(), "sunClose") - 1), "printExitLine");
    EXPECT_EQ(*(std::find(stopNames.begin(), stopNames.end(), "sunClose") + 1), "i3ResetReader");

    // The first reset calls the module's hook once. After unregisterModule the second reset must
    // not call it, so the log ends with a single entry.
    lifecycle::resetAllModules();
    lifecycle::unregisterModule("sunWindow");
    lifecycle::resetAllModules();
    EXPECT_EQ(log, std::vector<std::string>{"reset"});
    for (const StartupStep& step : LibraryStartupSteps()) EXPECT_NE(step.name, "sunOpen");
}
