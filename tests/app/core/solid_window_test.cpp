// The shell's side of the solid windows on the bundled data store: the interaction mode while a
// dialog is open, and a creation as one change that undo takes back and redo brings again.
#include "app/core/app_core.h"
#include "app/core/solid_window.h"

#include "bundled_store.h"
#include "geometry/model.h"
#include "render/drawarea.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a bundled data store on a clean state and one draw area, which must come back as
// index 0. TearDown clears the open document, so the next test starts without it.
class SolidWindow : public ::testing::Test {
protected:
    void SetUp() override {
        startBundledStore(clean);
        // A fatal failure inside startBundledStore would otherwise let SetUp go on and create a
        // draw area on a broken store.
        if (HasFatalFailure()) return;
        ASSERT_EQ(g3CreateDrawarea(), 0);
    }
    void TearDown() override { core.document().clear(); }

    // Writes and opens a one-triangle geometry file whose group GROUND receives the created solids
    // as children, then returns that group.
    D3Group* openGround() {
        const std::string path = dir.write("ground.geo", "C0=COORD(0,0,0);C1=COORD(5,0,0);C2=COORD(5,5,0);\n"
                                                         "P0=VERTEX(C0);P1=VERTEX(C1);P2=VERTEX(C2);\n"
                                                         "F=FACE(P0,P1,P2);GROUND=GROUP(地面);GROUP_FACE(GROUND,F);\n");
        EXPECT_TRUE(core.document().open(path));
        return d3FindGroup("GROUND");
    }

    testing_support::CleanState clean;
    testing_support::TempDir dir;
    AppCore core;
};

TEST_F(SolidWindow, OpeningTakesAFreshNameAndTheInteractionMode) {
    openGround();
    // GRP1 is taken, so the name the window picks must start with "GRP" but differ from it.
    d3CreateGroup("GRP1", D3_GROUP_ORDINARY, "unknown");
    const std::string name = openSolidWindow(core, SOLID_CONE);
    EXPECT_EQ(name.rfind("GRP", 0), 0u);
    EXPECT_NE(name, "GRP1");
    EXPECT_EQ(generatorRequest().name, name);
    EXPECT_EQ(generatorRequest().kind, SOLID_CONE);
    EXPECT_EQ(generatorRequest().scalar1, 1.0);
    EXPECT_EQ(core.document().state().shellMode, SOLID_CONE);
    // Only the window whose kind matches the current shell mode takes picks.
    EXPECT_TRUE(solidWindowTakesPicks(core, SOLID_CONE));
    EXPECT_FALSE(solidWindowTakesPicks(core, SOLID_BOX));
    closeSolidWindow(core, SOLID_BOX); // another window's close leaves the mode
    EXPECT_EQ(core.document().state().shellMode, SOLID_CONE);
    closeSolidWindow(core, SOLID_CONE);
    EXPECT_EQ(core.document().state().shellMode, SHELL_MODE_IDLE);
}

TEST_F(SolidWindow, ACreationIsOneChangeThatUndoTakesBack) {
    D3Group* ground = openGround();
    ASSERT_NE(ground, nullptr);
    ASSERT_FALSE(core.document().unsaved());
    SolidForm form = solidDefaults(SOLID_BOX);
    form.name = openSolidWindow(core, SOLID_BOX);
    form.first = {1, 1, 0};
    ASSERT_EQ(createSolidFromForm(core, form), CreateResult::Created);
    // A successful creation ends the dialog's mode, marks the document unsaved and records one
    // undo step.
    EXPECT_EQ(core.document().state().shellMode, SHELL_MODE_IDLE);
    EXPECT_TRUE(core.document().unsaved());
    ASSERT_EQ(ground->children.size(), 1u);
    EXPECT_EQ(ground->children.front()->child->name, form.name);
    EXPECT_EQ(core.document().history().undoLabel(), "直方体");

    ASSERT_TRUE(core.document().undo());
    EXPECT_EQ(d3FindGroup(form.name), nullptr);
    EXPECT_TRUE(ground->children.empty());
    // Undoing the only change brings the document back to its saved state.
    EXPECT_FALSE(core.document().unsaved());
    ASSERT_TRUE(core.document().redo());
    ASSERT_NE(d3FindGroup(form.name), nullptr);
    EXPECT_EQ(ground->children.size(), 1u);
}

TEST_F(SolidWindow, ANameFreedByUndoCanBeUsedAgain) {
    D3Group* ground = openGround();
    SolidForm form = solidDefaults(SOLID_BOX);
    form.name = "HUT";
    ASSERT_EQ(createSolidFromForm(core, form), CreateResult::Created);
    ASSERT_TRUE(core.document().undo());
    // The second creation uses a different second corner. The highest point being 1.0 shows the
    // new form's values were built, not the undone solid's.
    form.second = {1, 1, 1};
    ASSERT_EQ(createSolidFromForm(core, form), CreateResult::Created);
    ASSERT_EQ(ground->children.size(), 1u);
    D3Group* hut = ground->children.front()->child;
    EXPECT_EQ(hut->name, "HUT");
    double top = 0;
    // Walks every group below the hut and keeps the largest z over all face points.
    d3ForEachGroupBelow(hut, [&](D3Group* g) {
        for (const D3Face& f : g->faces)
            for (const D3Point& p : f.points) top = std::max(top, p.z);
        return 1;
    });
    EXPECT_DOUBLE_EQ(top, 1.0);
}

TEST_F(SolidWindow, AFailedCheckKeepsTheDialogsModeAndRecordsNothing) {
    openGround();
    SolidForm form = solidDefaults(SOLID_PYRAMID);
    form.name = openSolidWindow(core, SOLID_PYRAMID);
    // A pyramid with 2 corners is refused: the mode stays, the history stays empty and the
    // document stays unchanged.
    form.corners = 2;
    EXPECT_EQ(createSolidFromForm(core, form), CreateResult::Refused);
    EXPECT_EQ(core.document().state().shellMode, SOLID_PYRAMID);
    EXPECT_FALSE(core.document().history().canUndo());
    EXPECT_FALSE(core.document().unsaved());
    ASSERT_FALSE(clean.ui.boxes.empty());
    EXPECT_NE(clean.ui.boxes.back().caption.find("3322"), std::string::npos);
}

TEST_F(SolidWindow, ANewGeometryDocumentTakesTheFirstSolidAsItsRoot) {
    // A new geometry document has no group to hang the solid under, so the first solid becomes the
    // only root and the only draw-area group.
    ASSERT_TRUE(core.document().createNew(FILE_KIND_GEOMETRY));
    SolidForm form = solidDefaults(SOLID_SPHERE);
    form.name = openSolidWindow(core, SOLID_SPHERE);
    ASSERT_EQ(createSolidFromForm(core, form), CreateResult::Created);
    const std::vector<D3Group*> roots = d3GetRootGroups();
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots.front()->name, form.name);
    EXPECT_EQ(g3GetGroups().size(), 1u);
}

} // namespace
