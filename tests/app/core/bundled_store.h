#pragma once
// Tests of the application core on the bundled data store, started as the window starts it.

#include "env/startup/startup.h"
#include "platform/paths.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>

// The environment file and catalogue of data/, the process in data/, every library started.
inline void startBundledStore(testing_support::CleanState& clean) {
    clean.setOrvenEnv(VISTRA_DATA_DIR "/odbms.set");
    clean.chdir(VISTRA_DATA_DIR);
    startupReset();
    StartMainWindow();
    ASSERT_FALSE(RunLibraryStartup(LibraryStartupSteps()));
}

// Copies of the demo scene and its geometry files in `sub` of `dir` (its top for ""), so that saving
// writes nothing of the store; the copied scene's path.
inline std::string copyDemoScene(const testing_support::TempDir& dir, const std::string& sub = "") {
    const std::string prefix = sub.empty() ? "" : sub + "/";
    for (const char* f : {"scene/demo.scn", "geometry/demo.geo", "geometry/house.geo", "geometry/tree.geo"})
        dir.write(prefix + platform::fileNamePart(f), testing_support::readWhole(std::string(VISTRA_DATA_DIR "/odb/") + f));
    return dir.file(prefix + "demo.scn");
}
