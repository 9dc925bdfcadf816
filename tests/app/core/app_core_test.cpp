// The application core driven as a script or the command file drives it: commands run by identifier,
// file names given instead of asked, no window.
#include "app/core/app_core.h"

#include "bundled_store.h"
#include "geometry/model.h"
#include "platform/lifecycle.h"
#include "platform/paths.h"
#include "render/drawarea.h"
#include "render/view.h"
#include "scene/scene.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

// The bundled data store, started as the window starts it, and a core whose file dialogs answer
// from a queue.
class AppCoreScript : public ::testing::Test {
protected:
    void SetUp() override {
        startBundledStore(clean);
        if (HasFatalFailure()) return;
        ASSERT_EQ(g3CreateDrawarea(), 0);
        ShellHooks& shell = core.shell();
        shell.askFileName = [this](const FileRequest& request) {
            requests.push_back(request);
            if (names.empty()) return std::string();
            std::string name = names.front();
            names.pop_front();
            return name;
        };
        shell.beep = [this] { ++beeps; };
        shell.redraw = [this] { ++redraws; };
        shell.drawSize = [] { return DrawSize{640, 480}; };
        core.document().addReplacedListener([this] { ++replaced; });
        core.addSceneListener([this](bool table) { tableChanges += table ? 1 : 0; });
        core.addSelectionListener([this] { ++selectionChanges; });
    }
    void TearDown() override { core.document().clear(); }

    testing_support::CleanState clean;
    testing_support::TempDir dir;
    AppCore core;
    std::deque<std::string> names;
    std::vector<FileRequest> requests;
    int beeps = 0, redraws = 0, replaced = 0, tableChanges = 0, selectionChanges = 0;
};

} // namespace

TEST_F(AppCoreScript, NewSceneDataGetsAnotherSceneAndIsSavedUnderTheNameGiven) {
    Document& doc = core.document();
    ASSERT_TRUE(core.commands().run(cmd::NewScene));
    EXPECT_TRUE(doc.isScene());
    EXPECT_FALSE(doc.unsaved());
    EXPECT_EQ(replaced, 1);
    ASSERT_TRUE(core.commands().run(cmd::NewSceneInFile));
    EXPECT_EQ(s3GetSceneCount(), 2);
    EXPECT_EQ(doc.state().currentScene, 1);
    EXPECT_TRUE(doc.unsaved());
    EXPECT_EQ(tableChanges, 1);

    // Saving new data asks for a name, as a scene file.
    const std::string out = dir.file("new.scn");
    names.push_back(out);
    ASSERT_TRUE(core.commands().run(cmd::Save));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, FileRequest::Kind::Save);
    EXPECT_EQ(requests[0].suffix, "scn");
    EXPECT_FALSE(doc.unsaved());
    EXPECT_EQ(doc.path(), out);
    const std::string text = testing_support::readWhole(out);
    EXPECT_NE(text.find(s3GetScene(0)->name), std::string::npos);
    EXPECT_NE(text.find(s3GetScene(1)->name), std::string::npos);

    // A cancelled file dialog changes nothing.
    doc.markChanged();
    clean.ui.queueAnswer(MbAnswer::No);
    ASSERT_TRUE(core.commands().run(cmd::OpenGeometry));
    EXPECT_TRUE(doc.isScene());
    // Unsaved work is asked about first; Cancel keeps it and asks for no file.
    clean.ui.clear();
    clean.ui.queueAnswer(MbAnswer::Cancel);
    const std::size_t asked = requests.size();
    ASSERT_TRUE(core.commands().run(cmd::OpenGeometry));
    EXPECT_EQ(clean.ui.boxes.size(), 1u);
    EXPECT_EQ(requests.size(), asked);
    EXPECT_TRUE(doc.isScene());
    EXPECT_TRUE(doc.unsaved());
    // No goes on without saving.
    clean.ui.queueAnswer(MbAnswer::No);
    names.push_back("odb/geometry/demo.geo");
    ASSERT_TRUE(core.commands().run(cmd::OpenGeometry));
    EXPECT_EQ(doc.kind(), FILE_KIND_GEOMETRY);
    EXPECT_FALSE(doc.unsaved());
    EXPECT_FALSE(d3GetRootGroups().empty());
}

TEST_F(AppCoreScript, WhileAPlacementIsEditedNothingReplacesSavesOrDeletesTheDocument) {
    ASSERT_TRUE(core.document().open("odb/scene/demo.scn"));
    const int guarded[] = {cmd::NewScene,  cmd::NewGeometry, cmd::OpenScene,      cmd::OpenGeometry,
                           cmd::Save,      cmd::SaveAs,      cmd::Delete,         cmd::NewSceneInFile,
                           cmd::DeleteScene};
    for (int id : guarded)
        EXPECT_TRUE(core.commands().isEnabled(id)) << id;
    core.document().state().shellMode = SHELL_MODE_EDIT;
    for (int id : guarded) {
        EXPECT_FALSE(core.commands().isEnabled(id)) << id;
        EXPECT_FALSE(core.commands().run(id)) << id;
    }
    EXPECT_EQ(s3GetSceneCount(), 2);
    EXPECT_TRUE(requests.empty());
    core.document().state().shellMode = SHELL_MODE_IDLE;
    // Reading into is for geometry files only.
    EXPECT_FALSE(core.commands().isEnabled(cmd::ReadGeometry));
}

TEST_F(AppCoreScript, ViewAndDisplayCommandsWorkOnTheDrawAreaWithoutAWindow) {
    ASSERT_TRUE(core.document().open("odb/geometry/demo.geo"));
    ASSERT_TRUE(core.commands().run(cmd::Plan));
    EXPECT_EQ(g3GetViewMode(), G3_VIEW_PLAN);
    ASSERT_TRUE(core.commands().run(cmd::Perspective));
    EXPECT_EQ(g3GetViewMode(), G3_VIEW_PERSPECTIVE);
    EXPECT_EQ(beeps, 0);
    // Perspective again only beeps.
    ASSERT_TRUE(core.commands().run(cmd::Perspective));
    EXPECT_EQ(beeps, 1);
    ASSERT_TRUE(core.commands().run(cmd::WireframeMode));
    EXPECT_TRUE(g3GetFlag(G3_FLAG_WIREFRAME));
    ASSERT_TRUE(core.commands().run(cmd::TextureMode));
    EXPECT_FALSE(g3GetFlag(G3_FLAG_WIREFRAME));
    // The select modes say which one is on.
    ASSERT_TRUE(core.commands().run(cmd::SelectFaceMode));
    EXPECT_EQ(core.commands().isChecked(cmd::SelectFaceMode), std::optional<bool>(true));
    EXPECT_EQ(core.commands().isChecked(cmd::SelectGroupMode), std::optional<bool>(false));
    ASSERT_TRUE(core.commands().run(cmd::ClearSelection));
    EXPECT_EQ(selectionChanges, 1);
    EXPECT_GT(redraws, 0);
    // The initial view belongs to scene files.
    EXPECT_FALSE(core.commands().run(cmd::InitialView));
}

TEST_F(AppCoreScript, SaveAsOfAnEditedSceneTakesCopiesOfItsModelsAndLeavesTheOriginals) {
    const std::string scene = copyDemoScene(dir, "a");
    const std::string original = testing_support::readWhole(dir.file("a/demo.geo"));
    ASSERT_TRUE(core.document().open(scene));
    // Move the first placement of the model by 5 m.
    D3Group* root = core.document().modelFiles().at(0).roots.front();
    D3Link* link = root->children.front().get();
    D3Matrix m;
    ASSERT_EQ(d3GetLinkMatrix(link, m), 1);
    m[12] += 5;
    ASSERT_EQ(d3SetLinkMatrix(link, m, D3_LOAD), 1);
    core.document().markChanged(true);

    dir.mkdir("b");
    const std::string copy = dir.file("b/plan.scn");
    names.push_back(copy);
    ASSERT_TRUE(core.commands().run(cmd::SaveAs));
    EXPECT_EQ(core.document().path(), copy);
    EXPECT_FALSE(core.document().state().geometryChanged);
    EXPECT_EQ(testing_support::readWhole(dir.file("a/demo.geo")), original);
    const std::string model = testing_support::readWhole(dir.file("b/plan.geo"));
    EXPECT_FALSE(model.empty());
    EXPECT_NE(model, original);
    EXPECT_NE(testing_support::readWhole(copy).find("plan.geo"), std::string::npos);
}

// The core's feature modules take part in the program's lifecycle: a reset lets go of the picture
// held for a geometry file, and the draw area no longer shows it.
TEST_F(AppCoreScript, AResetLetsGoOfTheBackgroundHeldWithoutAScene) {
    EXPECT_TRUE(lifecycle::isModuleRegistered("app.scene images"));
    EXPECT_TRUE(lifecycle::isModuleRegistered("app.file"));
    ASSERT_TRUE(core.document().open("odb/geometry/demo.geo"));
    names.push_back(VISTRA_DATA_DIR "/odb/texture/sgi/grass.sgi");
    ASSERT_TRUE(core.commands().run(cmd::BackgroundSet));
    ASSERT_NE(g3CurrentDrawareaRecord()->backImage, nullptr);
    // The application's modules let go first (they were registered last), so the draw area never
    // points at a freed picture while the renderer forgets its draw areas.
    lifecycle::resetAllModules();
    EXPECT_EQ(g3CurrentDrawareaRecord(), nullptr);
    ASSERT_EQ(g3CreateDrawarea(), 0);
    EXPECT_EQ(g3CurrentDrawareaRecord()->backImage, nullptr);
}
