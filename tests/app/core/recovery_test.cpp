#include "app/core/recovery.h"

#include "app/core/document_commands.h"
#include "bundled_store.h"
#include "geometry/model.h"
#include "geometry/transform.h"
#include "platform/paths.h"
#include "scene/scene.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <new>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// The bundled data store, started as the window starts it; the demo scene copied into a temporary
// directory, so that nothing of the store is written.
class RecoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        startBundledStore(clean);
        if (HasFatalFailure()) return;
        copyDemoScene(work);
        temp = work.mkdir("temp");
    }
    void TearDown() override {
        recoveryUninstall();
        MainState state;
        clearDocument(state);
    }

    // Moves the first placement below the model's root by 7 m in x, as the move window does; the
    // placement's name and its new x.
    std::pair<std::string, double> moveFirstPlacement(MainState& state) {
        const std::vector<ModelFile> files = sceneModelFiles();
        D3Link* link = files.at(0).roots.front()->children.front().get();
        D3Matrix m;
        d3GetLinkMatrix(link, m);
        m[12] += 7;
        d3SetLinkMatrix(link, m, D3_LOAD);
        state.unsaved = state.geometryChanged = true;
        return {link->child->name, m[12]};
    }

    static double placementX(const std::string& child) {
        const std::vector<ModelFile> files = sceneModelFiles();
        if (files.empty()) return -1;
        for (const auto& l : files[0].roots.front()->children)
            if (l->child->name == child) {
                D3Matrix m;
                d3GetLinkMatrix(l.get(), m);
                return m[12];
            }
        return -1;
    }

    testing_support::CleanState clean;
    testing_support::TempDir work;
    std::string temp;
};

} // namespace

TEST_F(RecoveryTest, TheHandlersWorkSavesAnEditedSceneWithItsModelAndTheNextStartOffersIt) {
    MainState state;
    ASSERT_TRUE(openDocument(state, work.file("demo.scn")));
    const auto [child, x] = moveFirstPlacement(state);
    const std::string original = testing_support::readWhole(work.file("demo.geo"));

    const std::new_handler before = std::get_new_handler();
    recoveryInstall(&state, temp, 1 << 20);
    EXPECT_NE(std::get_new_handler(), nullptr);
    EXPECT_NE(std::get_new_handler(), before);
    const std::string saved = recoveryEmergencySave();
    EXPECT_EQ(saved, platform::joinPath(temp, "vistra-recover.scn"));
    // The files the user opened are untouched; the running document still names them.
    EXPECT_EQ(testing_support::readWhole(work.file("demo.geo")), original);
    EXPECT_EQ(sceneModelFiles().at(0).path, work.file("demo.geo"));
    const RecoveryOffer offer = recoveryFind(temp);
    EXPECT_EQ(offer.path, saved);
    EXPECT_EQ(offer.original, work.file("demo.scn"));
    recoveryUninstall();
    EXPECT_EQ(std::get_new_handler(), before);

    // The next start: No removes the files and opens nothing.
    clean.ui.queueAnswer(MbAnswer::No);
    bool opened = false;
    EXPECT_FALSE(recoveryOfferAtStart(temp, [&](const std::string&) { return opened = true; }));
    EXPECT_FALSE(opened);
    ASSERT_EQ(clean.ui.boxes.size(), 1u);
    EXPECT_EQ(clean.ui.boxes[0].buttons, MbButtons::YesNo);
    EXPECT_NE(clean.ui.boxes[0].text.find(work.file("demo.scn")), std::string::npos);
    EXPECT_TRUE(recoveryFind(temp).path.empty());
    EXPECT_TRUE(platform::listDirectory(temp).empty());

    // Saved again, Yes opens the recovered scene, which shows the moved placement.
    recoveryInstall(&state, temp, 1 << 20);
    ASSERT_FALSE(recoveryEmergencySave().empty());
    clean.ui.clear();
    clean.ui.queueAnswer(MbAnswer::Yes);
    MainState recovered;
    double recoveredX = -1;
    EXPECT_TRUE(recoveryOfferAtStart(temp, [&](const std::string& path) {
        if (!openDocument(recovered, path)) return false;
        recoveredX = placementX(child);
        return true;
    }));
    EXPECT_NEAR(recoveredX, x, 1e-9);
    EXPECT_EQ(recovered.fileKind, FILE_KIND_SCENE);
    // Handled: the files are gone.
    EXPECT_TRUE(platform::listDirectory(temp).empty());
}

TEST_F(RecoveryTest, NothingIsWrittenOrOfferedWithoutUnsavedWork) {
    MainState state;
    ASSERT_TRUE(openDocument(state, work.file("demo.scn")));
    recoveryInstall(&state, temp, 1 << 20);
    EXPECT_EQ(recoveryEmergencySave(), "");
    EXPECT_TRUE(platform::listDirectory(temp).empty());
    EXPECT_FALSE(recoveryOfferAtStart(temp, [](const std::string&) { return true; }));
    EXPECT_TRUE(clean.ui.boxes.empty());
}

TEST_F(RecoveryTest, AnUnsavedGeometryFileIsRecoveredWhole) {
    MainState state;
    ASSERT_TRUE(openDocument(state, work.file("demo.geo")));
    int groups = 0;
    d3ForEachGroup([&](D3Group*) { return ++groups, 1; });
    ASSERT_NE(d3CreateGroup("ADDED", D3_GROUP_ORDINARY, "unknown"), nullptr);
    state.unsaved = true;
    ASSERT_TRUE(recoverySave(state, temp));
    const RecoveryOffer offer = recoveryFind(temp);
    EXPECT_EQ(offer.path, platform::joinPath(temp, "vistra-recover.geo"));
    MainState again;
    ASSERT_TRUE(openDocument(again, offer.path));
    int groupsAgain = 0;
    bool added = false;
    d3ForEachGroup([&](D3Group* g) {
        ++groupsAgain;
        added = added || g->name == "ADDED";
        return 1;
    });
    EXPECT_TRUE(added);
    EXPECT_GE(groupsAgain, groups + 1);
}

// The index is read from a shared directory: it may name only the recovery documents themselves.
TEST_F(RecoveryTest, AnIndexNamingAnyOtherFileIsNotOffered) {
    const char* indexes[] = {
        "VISTRA RECOVERY\n../../etc/passwd\n\n", "VISTRA RECOVERY\n/etc/passwd\n\n",
        "SOMETHING ELSE\nvistra-recover.scn\n\n",
        "VISTRA RECOVERY\nvistra-recover.scn\n\n", // its document is missing
    };
    for (const char* index : indexes) {
        work.write("temp/vistra-recover.txt", index);
        EXPECT_TRUE(recoveryFind(temp).path.empty()) << index;
        bool opened = false;
        EXPECT_FALSE(recoveryOfferAtStart(temp, [&](const std::string&) { return opened = true; })) << index;
        EXPECT_FALSE(opened);
        EXPECT_TRUE(clean.ui.boxes.empty()) << index;
        EXPECT_TRUE(platform::listDirectory(temp).empty()) << index;
    }
}

// The handler itself, as a failed allocation calls it, in a child process: it writes the recovery
// files, says so, and ends the program with code 13.
TEST_F(RecoveryTest, TheHandlerSavesAndEndsTheProgramWithCode13) {
    MainState state;
    ASSERT_TRUE(openDocument(state, work.file("demo.scn")));
    moveFirstPlacement(state);
    recoveryInstall(&state, temp, 1 << 20);
    const std::new_handler handler = std::get_new_handler();
    ASSERT_NE(handler, nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        handler();
        _exit(99); // the handler never returns
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 13);
    EXPECT_EQ(recoveryFind(temp).path, platform::joinPath(temp, "vistra-recover.scn"));
    EXPECT_EQ(recoveryFind(temp).original, work.file("demo.scn"));
}
