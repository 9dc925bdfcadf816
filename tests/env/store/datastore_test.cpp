/*
 * Tests how the data store picks a slot, resolves geometry and scene names to paths, keeps a user
 * directory noted from opened files, and loads through registered loaders. Each test starts from a
 * reset store. Its environment file puts HOME_PATH in a scratch directory and leaves
 * FILE_PATH_YOUSO_DB empty. A small message catalogue lets the tests check shown and pending
 * messages by number and text. dbReset also runs after each test, so no test sees state left by
 * another.
 */
#include "env/store/datastore.h"

#include "env/config/message_catalogue.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using testing_support::CleanState;
using testing_support::TempDir;

namespace {

struct DataStoreTest : ::testing::Test {
    CleanState state;
    TempDir dir;
    void SetUp() override {
        dbReset();
        state.setOrvenEnv(dir.write("odbms.set", "HOME_PATH=" + dir.path() + "\nFILE_PATH_YOUSO_DB=\n"));
        // The catalogue holds only the messages these tests can raise: 1068 for a missing key, and
        // 5361 to 5363, which are shown when the user directory is set, changed or cleared.
        z3LoadMessageText("E 1068 環境変数(%s)がない\nE 1337 想定外\nI 5361 設定(%s)\nI 5362 変更(%s→%s)\n"
                          "I 5363 解除(%s)\n");
    }
    void TearDown() override { dbReset(); }
    // Builds the expected master path for a kind: master("geometry") gives
    // "<scratch>/odb/geometry".
    std::string master(const char* kind) { return dir.path() + "/odb/" + kind; }
};

} // namespace

// A refused slot leaves the current one unchanged, so the slot is still 3 after 10 and -1 are
// refused.
TEST_F(DataStoreTest, SlotsOutsideTheTenAreRefused) {
    EXPECT_EQ(dbSetDB(3), 1);
    EXPECT_EQ(dbSetDB(10), 0);
    EXPECT_EQ(dbSetDB(-1), 0);
    EXPECT_EQ(dbGetDB(), 3);
    EXPECT_EQ(dbOpen(3), 1);
    EXPECT_EQ(dbOpen(4), 0);
}

// ".geo" is appended unless the name already ends in it, in any case: "a.b" becomes "a.b.geo".
// Names starting with "./" or "/" are used as paths, not placed under the master directory.
// Backslashes become slashes.
TEST_F(DataStoreTest, GeometryNamesGetTheirExtensionOnlyWhenMissing) {
    dbSetDB(3);
    struct Case {
        const char* name;
        std::string path;
    } cases[] = {
        {"tree", master("geometry") + "/tree.geo"},
        {"tree.GEO", master("geometry") + "/tree.GEO"},
        {"a.b", master("geometry") + "/a.b.geo"},
        {"./here", "./here.geo"},
        {"/abs/x.geo", "/abs/x.geo"},
        {"\\share\\x", "/share/x.geo"},
    };
    for (const Case& c : cases) EXPECT_EQ(dbResolveGeometryPath(c.name), std::optional<std::string>(c.path)) << c.name;
}

// In slot 0 the user directory serves both kinds. In slot 2 it still serves geometry, but scenes
// come from <home>/zaidb/scene.
TEST_F(DataStoreTest, UserDirectoryServesGeometryInEverySlotButScenesOnlyInTheirs) {
    dbSetUserGeometryDirectory(std::string("/work/site"));
    dbSetDB(0);
    EXPECT_EQ(dbResolveGeometryPath("house"), std::optional<std::string>("/work/site/house.geo"));
    EXPECT_EQ(dbResolveScenePath("park"), std::optional<std::string>("/work/site/park.scn"));
    dbSetDB(2);
    EXPECT_EQ(dbResolveGeometryPath("house"), std::optional<std::string>("/work/site/house.geo"));
    EXPECT_EQ(dbResolveScenePath("park"), std::optional<std::string>(dir.path() + "/zaidb/scene/park.scn"));
    EXPECT_EQ(dbResolveScenePath("park.SCN"), std::optional<std::string>(dir.path() + "/zaidb/scene/park.SCN"));
}

TEST_F(DataStoreTest, AMissingDirectoryKeyFailsTheLookupWithItsName) {
    dbSetDB(1); // the elements collection's base is emptied in this environment
    EXPECT_FALSE(dbResolveGeometryPath("house"));
    // The failure leaves 1068 pending rather than shown, with the key's name filled into its %s.
    PendingMessage m = z3GetPending();
    EXPECT_EQ(m.number, 1068);
    EXPECT_EQ(m.text, "環境変数(FILE_PATH_YOUSO_GEOMETRY)がない");
    EXPECT_FALSE(dbResolveScenePath("park"));
}

TEST_F(DataStoreTest, OpeningFilesSetsAndClearsTheUserDirectory) {
    // The first opened file's directory becomes the user directory and shows 5361.
    dbNoteOpenedFile(dir.path() + "/mine/house.geo");
    EXPECT_EQ(dbGetUserGeometryDirectory(), std::optional<std::string>(dir.path() + "/mine"));
    EXPECT_EQ(state.ui.boxes.back().caption, "インフォメーション (5361)");
    dbNoteOpenedFile(dir.path() + "/mine/other.geo"); // same directory: nothing changes
    EXPECT_EQ(state.ui.boxes.size(), 1u);
    dbNoteOpenedFile(dir.path() + "/yours/park.scn");
    EXPECT_EQ(dbGetUserGeometryDirectory(), std::optional<std::string>(dir.path() + "/yours"));
    EXPECT_EQ(state.ui.boxes.back().text, "変更(" + dir.path() + "/mine→" + dir.path() + "/yours)");
    // A file inside the master geometry directory clears the user directory.
    dbNoteOpenedFile(master("geometry") + "/tree.geo");
    EXPECT_FALSE(dbGetUserGeometryDirectory());
    EXPECT_EQ(state.ui.boxes.back().caption, "インフォメーション (5363)");
    dbNoteOpenedFile("tree.geo"); // no directory: nothing happens
    // Three boxes in all: set, changed and cleared.
    EXPECT_EQ(state.ui.boxes.size(), 3u);
}

TEST_F(DataStoreTest, LoadsGoThroughTheRegisteredLoaders) {
    std::vector<std::string> asked;
    // The store only hands the loader's scenes on: any address stands for one.
    S3Scene* const given = reinterpret_cast<S3Scene*>(&asked);
    // The store resolves each name to a full path before calling a loader, so asked records the
    // resolved paths.
    dbSetLoaders({[&](const std::string& p) {
                      asked.push_back(p);
                      return std::vector<S3Scene*>{given};
                  },
                  [&](const std::string& p) -> std::vector<D3Group*> {
                      asked.push_back(p);
                      return {};
                  }});
    dbSetDB(3);
    std::vector<S3Scene*> scenes;
    EXPECT_EQ(dbLoadScene("park", &scenes), 1);
    EXPECT_EQ(scenes, std::vector<S3Scene*>{given});
    D3Group* holder = reinterpret_cast<D3Group*>(&asked);
    // holder starts non-null to show that the call overwrites it with nullptr when no group comes
    // back.
    EXPECT_EQ(dbLoadGeometry("tree", &holder), 0); // the loader found no group
    EXPECT_EQ(holder, nullptr);
    // A null name returns 0 without calling a loader, so asked gains no third path.
    EXPECT_EQ(dbLoadGeometry(nullptr, &holder), 0);
    EXPECT_EQ(asked, (std::vector<std::string>{master("scene") + "/park.scn", master("geometry") + "/tree.geo"}));
    // Clears the loaders so later tests cannot call lambdas holding this test's locals.
    dbSetLoaders({});
}
