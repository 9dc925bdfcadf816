// Undo and redo of the commands as a script runs them (by identifier, on the bundled data store): scenes
// made and deleted, the scene time, a read-into, and the changed mark when undo comes back to the save.
#include "app/core/app_core.h"
#include "app/core/time_window.h"

#include "bundled_store.h"
#include "geometry/model.h"
#include "render/drawarea.h"
#include "scene/scene.h"
#include "scenefile/writer.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

// A 2 m box whose group only the second scene's model holds.
const char* const kBox = "C0=COORD(0,0,0);C1=COORD(2,0,0);C2=COORD(2,2,0);\n"
                         "P0=VERTEX(C0);P1=VERTEX(C1);P2=VERTEX(C2);\n"
                         "F=FACE(P0,P1,P2);BOX=GROUP(箱);GROUP_FACE(BOX,F);\n";

// Three scenes: the first and the last share the demo model, its lights and time; the middle one has
// a model, camera, lights and time of its own, which its deletion frees.
const char* const kScenes = "T1=TIME(0);\n"
                            "T2=TIME(30);\n"
                            "CAM1=CAMERA(34960,11890,85,35105,12105,6,0,0,1,45,1.3333,1,5000);\n"
                            "CAM2=CAMERA(10,10,10,0,0,0,0,0,1,60,1,1,10000);\n"
                            "CAM3=CAMERA(35100,11985,12,35100,12110,6,0,0,1,50,1.3333,0.5,3000);\n"
                            "L1=LIGHT(PARALLEL,-0.4,-0.6,0.7,0,1,0.97,0.9);\n"
                            "L2=LIGHT(POINT,1,1,8,1,0.5,0.5,0.5);\n"
                            "LG1=LIGHTGROUP(L1);\n"
                            "LG2=LIGHTGROUP(L2);\n"
                            "MDL1=MODEL(\"demo.geo\");\n"
                            "MDL2=MODEL(\"box.geo\");\n"
                            "SCN1=SCENE(3D,,,MDL1,LG1,,CAM1,T1);\n"
                            "SCN2=SCENE(3D,,,MDL2,LG2,,CAM2,T2);\n"
                            "SCN3=SCENE(3D,,,MDL1,LG1,,CAM3,T1);\n";

// The fixture runs commands on a plain draw area. Its shell answers file requests from names in
// queue order, always reports a 640 by 480 drawing size, and counts scene-table change
// notifications.
class HistoryCommands : public ::testing::Test {
protected:
    void SetUp() override {
        startBundledStore(clean);
        if (HasFatalFailure()) return;
        // g3CreateDrawarea returns 0 here when the draw area is made.
        ASSERT_EQ(g3CreateDrawarea(), 0);
        // Each file request takes the first queued name. With nothing queued it answers an empty
        // string, so a test that queues no name gets an empty answer.
        core.shell().askFileName = [this](const FileRequest&) {
            if (names.empty()) return std::string();
            std::string name = names.front();
            names.erase(names.begin());
            return name;
        };
        core.shell().drawSize = [] { return DrawSize{640, 480}; };
        // Only notifications flagged as table changes are counted; all others add nothing.
        core.addSceneListener([this](bool table) { tableChanges += table ? 1 : 0; });
    }
    void TearDown() override { core.document().clear(); }

    // The demo scene and geometry are copied first, so MODEL("demo.geo") and MODEL("box.geo") in
    // the three-scene file resolve inside the temporary directory. A failed open is recorded by
    // EXPECT, and the path is returned anyway.
    std::string openScenes() {
        copyDemoScene(dir);
        dir.write("box.geo", kBox);
        dir.write("three.scn", kScenes);
        const std::string path = dir.file("three.scn");
        EXPECT_TRUE(core.document().open(path));
        return path;
    }

    // The scene table as the scene writer puts it in a file.
    std::string writtenScenes() {
        // Writes every scene in table order, so two results compare equal only when the order and
        // each scene's written contents match.
        std::vector<S3Scene*> scenes;
        for (int i = 0; i < s3GetSceneCount(); ++i)
            scenes.push_back(s3GetScene(i));
        const std::string path = dir.file("written.scn");
        EXPECT_EQ(i3WriteScenes(path, scenes), 1);
        return testing_support::readWhole(path);
    }

    bool run(int id) { return core.commands().run(id); }

    testing_support::CleanState clean;
    testing_support::TempDir dir;
    AppCore core;
    std::vector<std::string> names;
    int tableChanges = 0;
};

TEST_F(HistoryCommands, ADeletedSceneComesBackAtItsPlaceWithWhatOnlyItHeld) {
    const std::string path = openScenes();
    Document& doc = core.document();
    ASSERT_EQ(s3GetSceneCount(), 3);
    const std::string original = writtenScenes();
    // Saving here makes this the saved state, so undo can later return the document to not
    // unsaved.
    ASSERT_TRUE(doc.saveTo(path));
    const std::string originalFile = testing_support::readWhole(path);
    S3Scene* middle = s3GetScene(1);
    S3Model* model = middle->model;
    const std::vector<D3Group*> boxGroups = s3GetModelGroups(model);
    ASSERT_FALSE(boxGroups.empty());
    ASSERT_TRUE(core.chooseScene(1));

    // Deleting a scene asks for confirmation, and the queued Yes answers it.
    clean.ui.queueAnswer(MbAnswer::Yes);
    ASSERT_TRUE(run(cmd::DeleteScene));
    ASSERT_EQ(s3GetSceneCount(), 2);
    // The model that only the middle scene held is either emptied or freed by the deletion.
    EXPECT_TRUE(s3GetModelGroups(model).empty() || !s3IsObjectAlive(model, model->serial));
    EXPECT_EQ(doc.state().currentScene, 0);
    EXPECT_EQ(doc.history().undoLabel(), "削除");

    ASSERT_TRUE(run(cmd::Undo));
    ASSERT_EQ(s3GetSceneCount(), 3);
    // Undo puts the same scene object back at index 1, not a copy. The alive check against its
    // serial confirms the record itself was restored.
    EXPECT_EQ(s3GetScene(1), middle);
    EXPECT_TRUE(s3IsObjectAlive(middle, middle->serial));
    EXPECT_EQ(middle->model, model);
    EXPECT_EQ(s3GetModelGroups(model), boxGroups);
    EXPECT_EQ(doc.state().currentScene, 1);
    EXPECT_EQ(doc.currentScene(), middle);
    EXPECT_EQ(writtenScenes(), original);
    EXPECT_FALSE(doc.unsaved());
    EXPECT_GT(tableChanges, 0);
    // Saved after undo, the file is the file saved before, byte for byte.
    ASSERT_TRUE(doc.saveTo(path));
    EXPECT_EQ(testing_support::readWhole(path), originalFile);

    ASSERT_TRUE(run(cmd::Redo));
    EXPECT_EQ(s3GetSceneCount(), 2);
    // After redo the scene is gone from the table, so its index is -1.
    EXPECT_EQ(s3GetSceneIndex(middle), -1);
    EXPECT_EQ(doc.state().currentScene, 0);
    ASSERT_TRUE(run(cmd::Undo));
    EXPECT_EQ(writtenScenes(), original);
}

TEST_F(HistoryCommands, ANewSceneGoesOnUndoAndComesBackOnRedo) {
    openScenes();
    Document& doc = core.document();
    const std::string original = writtenScenes();
    ASSERT_TRUE(core.chooseScene(2));
    // The new scene is appended at index 3 and becomes current; undo returns the current scene to
    // 2.
    ASSERT_TRUE(run(cmd::NewSceneInFile));
    ASSERT_EQ(s3GetSceneCount(), 4);
    S3Scene* made = s3GetScene(3);
    EXPECT_EQ(doc.state().currentScene, 3);

    ASSERT_TRUE(run(cmd::Undo));
    EXPECT_EQ(s3GetSceneCount(), 3);
    EXPECT_EQ(doc.state().currentScene, 2);
    EXPECT_EQ(writtenScenes(), original);
    EXPECT_FALSE(doc.unsaved());

    ASSERT_TRUE(run(cmd::Redo));
    ASSERT_EQ(s3GetSceneCount(), 4);
    EXPECT_EQ(s3GetScene(3), made);
    EXPECT_EQ(doc.state().currentScene, 3);
    // Redo leaves the saved state again, so the document is unsaved once more.
    EXPECT_TRUE(doc.unsaved());
}

TEST_F(HistoryCommands, UndoOfATimeChangePutsTheSceneTimeBackAndShowsIt) {
    openScenes();
    Document& doc = core.document();
    const std::string original = writtenScenes();
    ASSERT_TRUE(core.chooseScene(1));
    S3Scene* scene = doc.currentScene();
    ASSERT_EQ(scene->time->value, 30.0f);
    // As the time window's OK records it.
    doc.beginChange();
    ASSERT_TRUE(timeWindowApply(scene, 45).sceneChanged);
    doc.endChange("経年変化");
    doc.markChanged();
    // The draw area shows the new time at once, and undo and redo must keep it in step with the
    // scene.
    ASSERT_EQ(g3CurrentDrawareaRecord()->sceneTime, 45.0f);

    ASSERT_TRUE(run(cmd::Undo));
    EXPECT_EQ(scene->time->value, 30.0f);
    EXPECT_EQ(g3CurrentDrawareaRecord()->sceneTime, 30.0f);
    EXPECT_EQ(writtenScenes(), original);
    EXPECT_FALSE(doc.unsaved());
    ASSERT_TRUE(run(cmd::Redo));
    EXPECT_EQ(scene->time->value, 45.0f);
    EXPECT_EQ(g3CurrentDrawareaRecord()->sceneTime, 45.0f);

    // A scene without a time gets one from the window; undo takes it away again.
    ASSERT_TRUE(run(cmd::Undo));
    // Undo first brings the time back to 30. The time is then removed directly, outside the
    // history, and that timeless state is written as the reference.
    s3SetSceneTime(scene, nullptr);
    const std::string timeless = writtenScenes();
    doc.beginChange();
    ASSERT_TRUE(timeWindowApply(scene, 7).sceneChanged);
    doc.endChange("経年変化");
    ASSERT_NE(scene->time, nullptr);
    ASSERT_TRUE(run(cmd::Undo));
    EXPECT_EQ(scene->time, nullptr);
    EXPECT_EQ(writtenScenes(), timeless);
}

TEST_F(HistoryCommands, UndoBackToTheSavedStateAsksNothingWhenTheSceneIsSaved) {
    const std::string path = openScenes();
    Document& doc = core.document();
    // Moves the first link of the current scene's first model group by 5 in x. markChanged(true)
    // also sets the geometry flag.
    D3Group* root = s3GetModelGroups(doc.currentScene()->model).front();
    D3Link* link = root->children.front().get();
    D3Matrix m;
    ASSERT_EQ(d3GetLinkMatrix(link, m), 1);
    m[12] += 5;
    doc.beginChange();
    ASSERT_EQ(d3SetLinkMatrix(link, m, D3_LOAD), 1);
    doc.endChange("移動");
    doc.markChanged(true);
    ASSERT_TRUE(doc.state().geometryChanged);

    ASSERT_TRUE(run(cmd::Undo));
    EXPECT_FALSE(doc.unsaved());
    EXPECT_FALSE(doc.state().geometryChanged);
    clean.ui.clear();
    // After undo, Save opens no message box. The written demo.geo equals the bundled original byte
    // for byte.
    ASSERT_TRUE(run(cmd::Save));
    EXPECT_TRUE(clean.ui.boxes.empty());
    EXPECT_EQ(testing_support::readWhole(dir.file("demo.geo")),
              testing_support::readWhole(std::string(VISTRA_DATA_DIR) + "/odb/geometry/demo.geo"));
    (void)path;
}

TEST_F(HistoryCommands, AReadIntoUndoneSavesTheOriginalFile) {
    copyDemoScene(dir);
    // Groups with a material and a texture the open file does not use.
    dir.write("extra.geo", "M=MATERIAL(\"赤レンガ\");I=TEXTURE(\"brick.sgi\");\n"
                           "C0=COORD(0,0,0);C1=COORD(2,0,0);C2=COORD(2,2,0);\n"
                           "P0=VERTEX(C0);P1=VERTEX(C1);P2=VERTEX(C2);\n"
                           "F=FACE(P0,P1,P2);FACE_MATERIAL(F,M);FACE_TEXTURE(F,I);\n"
                           "X=GROUP(追加);GROUP_FACE(X,F);\n");
    Document& doc = core.document();
    const std::string path = dir.file("demo.geo");
    ASSERT_TRUE(doc.open(path));
    // before.geo is the reference text. Saving back over the open file makes the document's saved
    // state match it.
    ASSERT_TRUE(doc.saveTo(dir.file("before.geo")));
    const std::string before = testing_support::readWhole(dir.file("before.geo"));
    ASSERT_TRUE(doc.saveTo(path));
    const int groups = d3CountGroups();

    // The queued name answers the file request that ReadGeometry makes.
    names.push_back(dir.file("extra.geo"));
    ASSERT_TRUE(run(cmd::ReadGeometry));
    ASSERT_GT(d3CountGroups(), groups);
    ASSERT_TRUE(run(cmd::Undo));
    EXPECT_EQ(d3CountGroups(), groups);
    EXPECT_FALSE(doc.unsaved());
    ASSERT_TRUE(doc.saveTo(dir.file("after.geo")));
    // After the undo, the saved file equals the reference, so the read-in groups are gone and the
    // extra material and texture with them.
    EXPECT_EQ(testing_support::readWhole(dir.file("after.geo")), before);
}

} // namespace
