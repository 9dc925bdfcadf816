// The bundled data store's materials and textures, as the demo landscape uses them.
#include "env/material_file.h"
#include "env/texture_catalogue.h"

#include "store_fixture.h"

namespace {

// Each test gets a fresh CleanState member, built before SetUp and destroyed after TearDown. SetUp
// loads the message catalogue (asserting it loaded), resets the store and the d3 state, selects
// store 3 and starts the scene time at 0, which the weathering test counts on as its first point
// in time.
struct DemoMaterials : ::testing::Test {
    testing_support::CleanState state;

    void SetUp() override {
        state.chdir(VISTRA_DATA_DIR); // its environment file resolves everything from here
        state.setOrvenEnv(VISTRA_DATA_DIR "/odbms.set");
        z3LoadMessage();
        ASSERT_TRUE(z3IsLoaded());
        dbReset();
        d3Initialize();
        dbSetDB(3);
        dbSetTime(0);
    }
    // Undoes the store and d3 state and drops any texture release hook before CleanState's
    // destructor resets the modules and restores the working directory, ORVEN_ENV and the
    // message-box backend.
    void TearDown() override {
        dbReset();
        d3Initialize();
        d3SetTextureReleaseHook(nullptr);
    }
};

TEST_F(DemoMaterials, EveryMaterialOfTheDemoGeometryLoadsWithItsTexture) {
    for (const char* name : {"grass", "asphalt", "concrete", "glass", "brick", "plaster", "roof_tile", "leaf",
                             "bark", "water"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<D3Material> m = dbLoadMaterial(name);
        ASSERT_TRUE(m);
        // A material that loads but never sets its colour keeps the default (0.8, 0.8, 0.8, 1), so
        // an equal value means its colour was not read.
        EXPECT_NE(m->diffuse, (std::array<float, 4>{0.8f, 0.8f, 0.8f, 1.0f})) << "still the default colour";
        // A material without a texture name is checked only for its colour.
        if (!m->textureName.empty()) {
            RgbaImage* image = dbLoadTexture(m->textureName);
            ASSERT_TRUE(image);
            EXPECT_EQ(image->width, 128);
            EXPECT_EQ(image->height, 128);
        }
    }
    // The streamed message is evaluated only when the assertion fails, so front() is reached only
    // when a box was recorded.
    EXPECT_TRUE(state.ui.boxes.empty())
        << state.ui.boxes.front().caption << ": " << state.ui.boxes.front().text;
}

TEST_F(DemoMaterials, ConcreteWeathersWithTheSceneTime) {
    std::unique_ptr<D3Material> fresh = dbLoadMaterial("concrete");
    // The same material is loaded again at scene time 30; the later copy must have a smaller red
    // component than the one loaded at time 0.
    dbSetTime(30);
    std::unique_ptr<D3Material> weathered = dbLoadMaterial("concrete");
    ASSERT_TRUE(fresh && weathered);
    EXPECT_GT(fresh->diffuse[0], weathered->diffuse[0]);
}

TEST_F(DemoMaterials, LeavesAreCutOutByAlpha) {
    RgbaImage* leaves = dbLoadTexture("leaves.sgi");
    ASSERT_TRUE(leaves);
    int clear = 0, opaque = 0;
    // Only alpha values of exactly 0 or 255 are counted, so a sum of 128 * 128 = 16384 means there
    // is no partly transparent pixel anywhere.
    for (std::uint32_t p : leaves->pixels) {
        clear += alphaOf(p) == 0;
        opaque += alphaOf(p) == 255;
    }
    EXPECT_GT(clear, 1000);
    EXPECT_GT(opaque, 4000);
    EXPECT_EQ(clear + opaque, 128 * 128);
}

TEST_F(DemoMaterials, CatalogueEntriesResolve) {
    std::unique_ptr<TextureCatalogue> catalogue = dbLoadTextureCatalogue();
    ASSERT_TRUE(catalogue);
    ASSERT_FALSE(catalogue->groups.empty());
    int entries = 0;
    for (const TextureCatalogueGroup& g : catalogue->groups) {
        EXPECT_FALSE(g.name.empty());
        for (const TextureCatalogueEntry& e : g.entries) {
            SCOPED_TRACE(e.texture);
            ++entries;
            RgbaImage* image = dbLoadTexture(e.texture);
            ASSERT_TRUE(image);
            EXPECT_EQ(image->width, 128);
            EXPECT_GT(e.u, 0.0);
        }
    }
    // Five entries across all groups, each resolving to a 128-pixel-wide texture with a positive
    // u.
    EXPECT_EQ(entries, 5);
    EXPECT_TRUE(state.ui.boxes.empty());
}

} // namespace
