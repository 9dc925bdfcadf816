// The desktop conventions that need no window: the title, tooltips and status texts, the recent
// files, the files a drop opens, where the user's settings live, the check marks of the view menu,
// and pictures of the view at another size.
#include "app/core/app_core.h"
#include "app/core/desktop_text.h"
#include "app/core/recent_files.h"
#include "app/core/view_image.h"

#include "bundled_store.h"
#include "geometry/model.h"
#include "render/binding.h"
#include "render/context_osmesa.h"
#include "render/drawarea.h"
#include "render/view.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>

namespace {

// Only the kind, path and unsaved flag are set and every other field keeps its default, so the
// title and status checks see a document that differs from an empty MainState in just these three.
MainState documentState(int kind, const std::string& path, bool unsaved) {
    MainState s;
    s.fileKind = kind;
    s.filePath = path;
    s.unsaved = unsaved;
    return s;
}

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    // Any current value is saved before it is changed, so the destructor can put it back; a null
    // value unsets the variable for the scope. Only the pointer to the name is kept, so the name
    // passed in must outlive the object, as the string literals used here do.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Puts the saved value back, or unsets the variable if it was absent on entry. Nested objects
    // for the same variable therefore have to end in reverse order, which block scope gives.
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    // Empty when the variable was not set at construction. A variable that was set to an empty
    // value is still stored and restored.
    std::optional<std::string> old_;
};

} // namespace

TEST(WindowTitle, NamesTheDocumentMarksUnsavedWorkAndKeepsTheProgramsTitle) {
    // The empty state gives only the program's title. A path is cut to its last component, and
    // unsaved work adds " *" after the name. A relative path is cut the same way. An empty path
    // shows a fixed placeholder in place of a file name.
    EXPECT_EQ(windowTitle(MainState{}), "Vistra 2.07(NV)");
    EXPECT_EQ(windowTitle(documentState(FILE_KIND_SCENE, "/data/odb/scene/demo.scn", true)),
              "demo.scn * — Vistra 2.07(NV)");
    EXPECT_EQ(windowTitle(documentState(FILE_KIND_GEOMETRY, "odb/geometry/demo.geo", false)),
              "demo.geo — Vistra 2.07(NV)");
    EXPECT_EQ(windowTitle(documentState(FILE_KIND_SCENE, "", true)), "新しいデータ * — Vistra 2.07(NV)");
}

TEST(PlainLabel, DropsAcceleratorsAndTheDotsOfWindowEntries) {
    // Each pair is a menu label and its plain form. An "(&X)" suffix and a trailing run of dots
    // (three or four) are dropped, and a lone "&" is removed, so "E&xit" becomes "Exit". "&&"
    // becomes one literal "&". A label with nothing to strip is returned unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"ﾌｧｲﾙ(&F)", "ﾌｧｲﾙ"},
        {"ヘルプ(&H)", "ヘルプ"},
        {"移動/回転/スケール...", "移動/回転/スケール"},
        {"移動経路設定....", "移動経路設定"},
        {"E&xit", "Exit"},
        {"A && B", "A & B"},
        {"シーンファイル (*.scn)...", "シーンファイル (*.scn)"},
        {"透視図", "透視図"},
    };
    for (const auto& [label, plain] : cases)
        EXPECT_EQ(plainLabel(label), plain) << label;
}

TEST(Toolbar, HoldsTheFileViewDisplaySelectAndEditCommandsOfTheMenus) {
    AppCore core;
    std::set<int> ids;
    // Entries whose id is 0 are skipped. Every other entry must name a registered command that has
    // a menu path and non-empty text.
    for (const ToolbarEntry& e : toolbarLayout())
        if (e.id) {
            ids.insert(e.id);
            const Command* c = core.commands().find(e.id);
            ASSERT_TRUE(c) << e.id;
            EXPECT_FALSE(c->menuPath.empty()) << e.id; // a menu entry, whose action the toolbar shares
            EXPECT_TRUE(e.text && *e.text);
        }
    // The ids were collected into a set, so this only checks that each listed command appears
    // somewhere on the toolbar. It fixes neither order nor count.
    for (int id : {cmd::OpenScene, cmd::OpenGeometry, cmd::Save, cmd::Perspective, cmd::Plan, cmd::South, cmd::East,
                   cmd::North, cmd::West, cmd::TextureMode, cmd::ShadingMode, cmd::WireframeMode,
                   cmd::SelectGroupMode, cmd::MoveRotateScale, cmd::MaterialWindow})
        EXPECT_TRUE(ids.count(id)) << id;
}

TEST(RecentFiles, NewestFirstEachOnceAndTenAtMost) {
    RecentFiles recent;
    recent.add("/a.scn");
    recent.add("/b.geo");
    // Adding a path already in the list moves it to the front instead of storing it twice: after
    // a, b, a the list is a, b.
    recent.add("/a.scn");
    EXPECT_EQ(recent.paths(), (std::vector<std::string>{"/a.scn", "/b.geo"}));
    // Twelve more distinct paths make fourteen in all. Only the newest kLimit survive, newest
    // first: f11 down to f2, so /a.scn, /b.geo, f0 and f1 are dropped.
    for (int i = 0; i < 12; ++i)
        recent.add("/f" + std::to_string(i) + ".geo");
    ASSERT_EQ(recent.paths().size(), RecentFiles::kLimit);
    EXPECT_EQ(recent.paths().front(), "/f11.geo");
    EXPECT_EQ(recent.paths().back(), "/f2.geo");
    // remove reports whether the path was present. A second remove of the same path returns false
    // and leaves the size at kLimit - 1.
    EXPECT_TRUE(recent.remove("/f5.geo"));
    EXPECT_FALSE(recent.remove("/f5.geo"));
    EXPECT_EQ(recent.paths().size(), RecentFiles::kLimit - 1);
    // An empty path is ignored, so the front entry stays as it was.
    recent.add("");
    EXPECT_EQ(recent.paths().front(), "/f11.geo");
    // As stored: order kept, repeats and empty entries dropped, cut to the limit.
    std::vector<std::string> stored{"/x.scn", "", "/y.geo", "/x.scn"};
    for (int i = 0; i < 12; ++i)
        stored.push_back("/s" + std::to_string(i) + ".scn");
    // A stored list keeps its stored order and is not reversed. The empty entry and the later
    // /x.scn are dropped, then the list is cut. That leaves x, y, s0 to s7, which is ten entries.
    const RecentFiles read(stored);
    ASSERT_EQ(read.paths().size(), RecentFiles::kLimit);
    EXPECT_EQ(read.paths()[0], "/x.scn");
    EXPECT_EQ(read.paths()[1], "/y.geo");
    EXPECT_EQ(read.paths()[2], "/s0.scn");
}

TEST(DroppedFiles, OnlySceneAndGeometryFilesOpen) {
    // Only the final extension counts, and case is ignored. A double extension, a bare "scn" with
    // no dot, and a ".geo" on a directory rather than on the file name all fail.
    const std::pair<const char*, bool> cases[] = {
        {"/d/demo.scn", true}, {"/d/DEMO.SCN", true}, {"/d/tree.geo", true}, {"/d/Tree.Geo", true},
        {"/d/notes.txt", false}, {"/d/demo.scn.bak", false}, {"/d/scn", false}, {"/d.geo/readme", false},
        {"/d/picture.jpg", false},
    };
    for (const auto& [path, opens] : cases)
        EXPECT_EQ(isDocumentFileName(path), opens) << path;
}

TEST(UserSettings, LiveUnderTheUsersConfigDirectoryNeverInTheDataStore) {
    {
        // With an absolute base directory set, the settings file is a fixed subdirectory and file
        // name directly below it.
        ScopedEnv config("XDG_CONFIG_HOME", "/tmp/cfg");
        EXPECT_EQ(userSettingsFile(), "/tmp/cfg/vistra/vistra.conf");
    }
    // HOME stays set for the rest of the test, so both inner cases must fall back to the .config
    // directory under it.
    ScopedEnv home("HOME", "/home/u");
    {
        ScopedEnv config("XDG_CONFIG_HOME", nullptr);
        EXPECT_EQ(userSettingsFile(), "/home/u/.config/vistra/vistra.conf");
    }
    {
        // A relative value is not a base directory.
        ScopedEnv config("XDG_CONFIG_HOME", "relative/cfg");
        EXPECT_EQ(userSettingsFile(), "/home/u/.config/vistra/vistra.conf");
    }
}

TEST(StatusTexts, ViewNamesAndTheCursorOnTheAxesTheViewShows) {
    // Each named view maps to a fixed label. View 0 has no label and gives empty text.
    EXPECT_EQ(viewStatusText(G3_VIEW_PERSPECTIVE), "透視図");
    EXPECT_EQ(viewStatusText(G3_VIEW_PLAN), "平面図");
    EXPECT_EQ(viewStatusText(G3_VIEW_WEST), "西立面");
    EXPECT_EQ(viewStatusText(0), "");
    // Values are printed with two decimals and two spaces between axes, so 25.104 shows as 25.10.
    // Plan shows X and Y, south and north show X and Z, and east and west show Y and Z.
    // Perspective gives no cursor text.
    const D3Vector p{35040.5, 12030.25, 25.104};
    EXPECT_EQ(cursorStatusText(G3_VIEW_PLAN, p), "X 35040.50  Y 12030.25");
    EXPECT_EQ(cursorStatusText(G3_VIEW_SOUTH, p), "X 35040.50  Z 25.10");
    EXPECT_EQ(cursorStatusText(G3_VIEW_NORTH, p), "X 35040.50  Z 25.10");
    EXPECT_EQ(cursorStatusText(G3_VIEW_EAST, p), "Y 12030.25  Z 25.10");
    EXPECT_EQ(cursorStatusText(G3_VIEW_WEST, p), "Y 12030.25  Z 25.10");
    EXPECT_EQ(cursorStatusText(G3_VIEW_PERSPECTIVE, p), "");
}

TEST(StatusTexts, TheSelectionByNameAndPathAndTheTimeOfTheDocument) {
    testing_support::CleanState clean;
    // d3Initialize runs before the tree is built and again at the end, so the groups made here do
    // not remain in the model after this test.
    d3Initialize();
    D3Group* root = d3CreateGroup("town", D3_GROUP_ORDINARY, "unknown");
    D3Group* block = d3CreateGroup("buildings", D3_GROUP_ORDINARY, "unknown");
    D3Group* house = d3CreateGroup("B1", D3_GROUP_ORDINARY, "unknown");
    D3Link* l1 = d3CreateLink(root, block);
    D3Link* l2 = d3CreateLink(block, house);
    ASSERT_TRUE(l1 && l2);
    G3SelectionEntry entry;
    // The path starts with the root and no link, and each later step pairs a link with the group
    // it leads to. level indexes into this path: level 2 is B1, and level 1 is buildings with the
    // path shown up to it.
    entry.path = {{nullptr, root}, {l1, block}, {l2, house}};
    entry.level = 2;
    entry.mode = 1;
    EXPECT_EQ(selectionStatusText(&entry), "B1  (town/buildings/B1)");
    entry.level = 1;
    EXPECT_EQ(selectionStatusText(&entry), "buildings  (town/buildings)");
    // mode 2 adds a suffix after the group's name. The path part in parentheses still ends at the
    // chosen level.
    entry.mode = 2;
    EXPECT_EQ(selectionStatusText(&entry), "buildings の面  (town/buildings)");
    EXPECT_EQ(selectionStatusText(nullptr), "選択なし");
    entry.level = 5; // a stale entry deeper than its path
    // A level past the path's end gives the same text as no selection at all.
    EXPECT_EQ(selectionStatusText(&entry), "選択なし");

    // With no document the time is not shown even when given. An open document shows a whole
    // number, so 12.0 gives 12. A missing time gives empty text.
    EXPECT_EQ(sceneStatusText(MainState{}, 3.0), "");
    EXPECT_EQ(sceneStatusText(documentState(FILE_KIND_GEOMETRY, "a.geo", false), 12.0), "時間 12");
    EXPECT_EQ(sceneStatusText(documentState(FILE_KIND_GEOMETRY, "a.geo", false), std::nullopt), "");
    d3Initialize();
}

namespace {

// The bundled store with the demo geometry shown in an offscreen window of 96 x 64.
class DesktopOnStore : public ::testing::Test {
protected:
    // The store must start first, and a fatal failure there stops the setup. The offscreen drawing
    // window and the environment are made before the demo geometry opens, so every test begins
    // with a draw area showing a document.
    void SetUp() override {
        startBundledStore(clean);
        if (HasFatalFailure()) return;
        ASSERT_GE(wg3CreateWindowDrawing(window), 0);
        g3ApplyEnvironment();
        ASSERT_TRUE(core.document().open("odb/geometry/demo.geo"));
    }
    void TearDown() override {
        core.document().clear();
        wg3RemoveDrawarea(&window);
    }

    testing_support::CleanState clean;
    // The offscreen window is 96 by 64 pixels. The picture test asks for other sizes and checks
    // that this window's draw area keeps its own.
    OsmesaSurface window{96, 64};
    AppCore core;
};

} // namespace

// The menu marks the view and the display mode shown, from the core's checks (what the window and
// vistra-tool show).
TEST_F(DesktopOnStore, TheMenusMarkTheCurrentViewAndDisplayMode) {
    CommandRegistry& c = core.commands();
    const int views[] = {cmd::Perspective, cmd::Plan, cmd::South, cmd::East, cmd::North, cmd::West};
    // For each chosen view, isChecked gives true only for that view and false for the other five.
    // The order Plan, East, Perspective shows the mark moving and ending back on perspective.
    for (int chosen : {cmd::Plan, cmd::East, cmd::Perspective}) {
        ASSERT_TRUE(c.run(chosen));
        for (int id : views)
            EXPECT_EQ(c.isChecked(id), std::optional<bool>(id == chosen)) << chosen << " " << id;
    }
    const int modes[] = {cmd::TextureMode, cmd::ShadingMode, cmd::WireframeMode};
    for (int chosen : {cmd::WireframeMode, cmd::ShadingMode, cmd::TextureMode}) {
        ASSERT_TRUE(c.run(chosen));
        for (int id : modes)
            EXPECT_EQ(c.isChecked(id), std::optional<bool>(id == chosen)) << chosen << " " << id;
    }
    const int ground[] = {cmd::GroundOnly, cmd::GroundTexture, cmd::GroundOptionsOff};
    // The three ground entries behave as one group of choices too, including the entry that turns
    // the options off.
    for (int chosen : {cmd::GroundOnly, cmd::GroundTexture, cmd::GroundOptionsOff}) {
        ASSERT_TRUE(c.run(chosen));
        for (int id : ground)
            EXPECT_EQ(c.isChecked(id), std::optional<bool>(id == chosen)) << chosen << " " << id;
    }
    // Entries that are not modes are not checkable.
    EXPECT_EQ(c.isChecked(cmd::WholeView), std::nullopt);
    // Without a draw area no view is shown, so none is marked.
    wg3RemoveDrawarea(&window);
    // With no draw area the view and mode entries answer false rather than nullopt, so they stay
    // checkable.
    EXPECT_EQ(c.isChecked(cmd::Perspective), std::optional<bool>(false));
    EXPECT_EQ(c.isChecked(cmd::ShadingMode), std::optional<bool>(false));
}

TEST_F(DesktopOnStore, KeysAndHelpTextsOfTheCommands) {
    const CommandRegistry& c = core.commands();
    // shortcuts holds key names as text, and help names one text file per command.
    EXPECT_EQ(c.find(cmd::ClearSelection)->shortcuts, std::vector<std::string>{"Esc"});
    EXPECT_EQ(c.find(cmd::Delete)->shortcuts, std::vector<std::string>{"Delete"});
    EXPECT_EQ(c.find(cmd::Help)->help, "mainfrm.txt");
    EXPECT_EQ(c.find(cmd::MoveRotateScale)->help, "Editmove.txt");
    EXPECT_EQ(c.find(cmd::Grid)->help, "Grid.txt");
    EXPECT_EQ(c.find(cmd::TimeWindow)->help, "Time.txt");
    EXPECT_EQ(c.find(cmd::MaterialWindow)->help, "Material.txt");
}

// A picture of the view at another size than the window's, drawn offscreen; the window's draw area
// is left as it was.
TEST_F(DesktopOnStore, APictureOfTheViewAtAnotherSize) {
    ASSERT_TRUE(core.commands().run(cmd::Plan));
    ASSERT_TRUE(core.commands().run(cmd::WireframeMode));
    // Assigning makes the window's draw area current so its record can be read. The record is
    // copied by value so it can later be compared field by field.
    ASSERT_TRUE(wg3AssignDrawarea(&window));
    const G3Drawarea before = *g3CurrentDrawareaRecord();
    // The pair count must be the same after rendering, so the offscreen picture must not leave any
    // extra pair behind.
    const int pairs = wg3GetPairCount();

    RgbaImage picture;
    ASSERT_TRUE(renderViewImage(240, 90, picture));
    EXPECT_EQ(picture.width, 240);
    EXPECT_EQ(picture.height, 90);
    // Pixels are compared as 32-bit values. More than one distinct value means something besides a
    // uniform fill was drawn.
    std::set<std::uint32_t> colours(picture.pixels.begin(), picture.pixels.end());
    EXPECT_GT(colours.size(), 1u); // the landscape is drawn, not only the background
    EXPECT_EQ(wg3GetPairCount(), pairs);
    // The window's draw area is assigned again before its record is read. Its size, view mode,
    // flags and projection edge must then match the copy taken before rendering.
    ASSERT_TRUE(wg3AssignDrawarea(&window));
    const G3Drawarea& after = *g3CurrentDrawareaRecord();
    EXPECT_EQ(after.width, before.width);
    EXPECT_EQ(after.height, before.height);
    EXPECT_EQ(after.viewMode, G3_VIEW_PLAN);
    EXPECT_EQ(after.flags, before.flags);
    EXPECT_EQ(after.ortho.left, before.ortho.left);

    // Sizes beyond the batch tool's bound, and no draw area at all, draw nothing.
    EXPECT_FALSE(renderViewImage(0, 90, picture));
    ASSERT_TRUE(wg3AssignDrawarea(&window));
    EXPECT_FALSE(renderViewImage(VIEW_IMAGE_MAX_SIDE + 1, 10, picture));
    // When a side is too large the call fails and leaves the picture with no pixels.
    EXPECT_TRUE(picture.pixels.empty());
    wg3RemoveDrawarea(&window);
    // With no draw area the call fails even for a valid size.
    EXPECT_FALSE(renderViewImage(10, 10, picture));
}
