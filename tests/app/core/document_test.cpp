#include "app/core/document_commands.h"

#include "bundled_store.h"
#include "geometry/model.h"
#include "geometry/transform.h"
#include "platform/paths.h"
#include "render/drawarea.h"
#include "scene/scene.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The bundled data store, started as the window starts it.
class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        startBundledStore(clean);
        if (HasFatalFailure()) return;
    }
    void TearDown() override {
        MainState state;
        clearDocument(state);
    }
    testing_support::CleanState clean;
    testing_support::TempDir dir;
};

} // namespace

TEST_F(DocumentTest, OpeningTheDemoSceneMakesItsFirstSceneCurrent) {
    MainState state;
    ASSERT_TRUE(openDocument(state, "odb/scene/demo.scn"));
    EXPECT_EQ(state.fileKind, FILE_KIND_SCENE);
    // Reading changes nothing: quitting right after must not offer to write the file again.
    EXPECT_FALSE(state.unsaved);
    EXPECT_FALSE(state.geometryChanged);
    ASSERT_GE(state.currentScene, 0);
    EXPECT_EQ(s3GetScene(state.currentScene)->name, "SCN1");
    EXPECT_EQ(s3GetSceneCount(), 2);
    EXPECT_FALSE(d3GetRootGroups().empty());
    const std::string status = statusText(state);
    EXPECT_NE(status.find("demo.scn"), std::string::npos) << status;
    EXPECT_NE(status.find("SCN1"), std::string::npos) << status;
}

TEST_F(DocumentTest, AMissingFileLeavesNoDocument) {
    MainState state;
    EXPECT_FALSE(openDocument(state, "odb/scene/no_such_scene.scn"));
    EXPECT_EQ(state.fileKind, FILE_KIND_NONE);
    EXPECT_FALSE(openDocument(state, dir.file("nothing.geo")));
    EXPECT_EQ(state.fileKind, FILE_KIND_NONE);
    EXPECT_EQ(statusText(state), "ファイルなし");
}

TEST_F(DocumentTest, SavedGeometryReadsBackWithTheSameGroups) {
    MainState state;
    ASSERT_TRUE(openDocument(state, "odb/geometry/demo.geo"));
    EXPECT_EQ(state.fileKind, FILE_KIND_GEOMETRY);
    std::vector<std::string> before;
    int faces = 0;
    d3ForEachGroup([&](D3Group* g) {
        before.push_back(g->name);
        faces += static_cast<int>(g->faces.size());
        return 1;
    });
    ASSERT_FALSE(before.empty());
    const std::string out = dir.file("copy.geo");
    ASSERT_TRUE(saveDocument(state, out));
    EXPECT_FALSE(state.unsaved);
    EXPECT_EQ(state.filePath, out);

    MainState again;
    ASSERT_TRUE(openDocument(again, out));
    int facesAgain = 0;
    int groupsAgain = 0;
    d3ForEachGroup([&](D3Group* g) {
        ++groupsAgain;
        facesAgain += static_cast<int>(g->faces.size());
        return 1;
    });
    EXPECT_EQ(facesAgain, faces);
    EXPECT_EQ(groupsAgain, static_cast<int>(before.size()));
}

TEST_F(DocumentTest, SavedSceneFileKeepsItsScenes) {
    MainState state;
    ASSERT_TRUE(openDocument(state, "odb/scene/demo.scn"));
    const std::string out = dir.file("copy.scn");
    ASSERT_TRUE(saveDocument(state, out));
    EXPECT_FALSE(state.unsaved);
    const std::string text = testing_support::readWhole(out);
    EXPECT_NE(text.find("SCN1"), std::string::npos);
    EXPECT_NE(text.find("SCN2"), std::string::npos);
}

TEST_F(DocumentTest, NewSceneDataHasOneDefaultSceneAndNothingUnsavedYet) {
    MainState state;
    ASSERT_TRUE(newDocument(state, FILE_KIND_SCENE));
    EXPECT_EQ(state.fileKind, FILE_KIND_SCENE);
    EXPECT_FALSE(state.unsaved);
    EXPECT_EQ(s3GetSceneCount(), 1);
    EXPECT_TRUE(state.filePath.empty());
}

// A copy of the demo scene with its geometry beside it, so that writing the model files stays in the
// temporary directory.
TEST_F(DocumentTest, EditedGroupsOfASceneFileAreKeptByWritingItsModelFiles) {
    copyDemoScene(dir);
    MainState state;
    ASSERT_TRUE(openDocument(state, dir.file("demo.scn")));
    std::vector<ModelFile> files = sceneModelFiles();
    ASSERT_EQ(files.size(), 1u); // both scenes show the same model
    EXPECT_EQ(files[0].path, dir.file("demo.geo"));
    EXPECT_TRUE(modelFilesCoverAllRoots(files));

    // Move the first placement below the model's root by 7 m in x.
    D3Group* root = files[0].roots.front();
    ASSERT_FALSE(root->children.empty());
    D3Link* link = root->children.front().get();
    const std::string moved = link->child->name;
    D3Matrix m;
    ASSERT_EQ(d3GetLinkMatrix(link, m), 1);
    m[12] += 7;
    ASSERT_EQ(d3SetLinkMatrix(link, m, D3_LOAD), 1);
    ASSERT_TRUE(saveModelFiles(files));

    MainState again;
    ASSERT_TRUE(openDocument(again, dir.file("demo.scn")));
    const std::vector<ModelFile> reread = sceneModelFiles();
    ASSERT_EQ(reread.size(), 1u);
    D3Group* top = reread[0].roots.front();
    const auto it = std::find_if(top->children.begin(), top->children.end(),
                                 [&](const auto& l) { return l->child->name == moved; });
    ASSERT_NE(it, top->children.end());
    D3Matrix after;
    ASSERT_EQ(d3GetLinkMatrix(it->get(), after), 1);
    EXPECT_NEAR(after[12], m[12], 1e-9);

    // A root group that no model shows would be lost by writing the files: not covered.
    ASSERT_NE(d3CreateGroup("STRAY", D3_GROUP_ORDINARY, "unknown"), nullptr);
    EXPECT_FALSE(modelFilesCoverAllRoots(sceneModelFiles()));
}

TEST_F(DocumentTest, AGeometryFileOpensWithNothingUnsaved) {
    MainState state;
    ASSERT_TRUE(openDocument(state, "odb/geometry/demo.geo"));
    EXPECT_FALSE(state.unsaved);
    EXPECT_FALSE(state.geometryChanged);
}

// The names Save As gives the copies of a scene's models.
TEST_F(DocumentTest, ModelCopiesAreNamedAfterTheNewSceneAndNeverTakeAnExistingFile) {
    struct Case {
        const char* scene;
        const char* model;
        bool several;
        const char* expected;
    } cases[] = {
        {"/out/plan.scn", "/data/odb/geometry/demo.geo", false, "/out/plan.geo"},
        {"/out/plan.SCN", "/data/demo.geo", false, "/out/plan.geo"},
        {"/out/plan.scn", "/data/odb/geometry/house.geo", true, "/out/plan_house.geo"},
        {"/out/plan", "/data/demo.geo", false, "/out/plan.geo"},
        {"plan.scn", "demo.geo", false, "plan.geo"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(modelCopyPath(c.scene, c.model, c.several), c.expected) << c.scene << " " << c.model;

    const std::string wanted = dir.file("plan.geo");
    EXPECT_EQ(freeFileName(wanted), wanted);
    dir.write("plan.geo", "");
    EXPECT_EQ(freeFileName(wanted), dir.file("plan-2.geo"));
    // Another spelling of the same name counts as taken (collections mix the cases).
    dir.write("PLAN-2.GEO", "");
    EXPECT_EQ(freeFileName(wanted), dir.file("plan-3.geo"));
    // A name the caller has already given away is skipped too.
    EXPECT_EQ(freeFileName(wanted, [&](const std::string& p) { return p == dir.file("plan-3.geo"); }),
              dir.file("plan-4.geo"));
    EXPECT_TRUE(samePathOnDisk(dir.file("plan.geo"), dir.path() + "/./plan.geo"));
    EXPECT_FALSE(samePathOnDisk(dir.file("plan.geo"), dir.file("plan-2.geo")));
}

// Where a copy of a scene still finds its models: beside it, or from the master scene directory in
// the master geometry directory; anywhere else it would show an empty sky.
TEST_F(DocumentTest, AScenesModelsAreFoundOnlyFromWhereTheLookupGoes) {
    MainState state;
    ASSERT_TRUE(openDocument(state, "odb/scene/demo.scn"));
    EXPECT_TRUE(sceneModelsFoundFrom("odb/scene/plan.scn"));
    EXPECT_TRUE(sceneModelsFoundFrom("odb/geometry/plan.scn"));
    EXPECT_FALSE(sceneModelsFoundFrom(dir.file("plan.scn")));
    EXPECT_FALSE(sceneModelsFoundFrom("odb/plan.scn"));

    ASSERT_TRUE(openDocument(state, copyDemoScene(dir)));
    EXPECT_TRUE(sceneModelsFoundFrom(dir.file("plan.scn")));
    EXPECT_FALSE(sceneModelsFoundFrom("odb/scene/plan.scn"));
}
