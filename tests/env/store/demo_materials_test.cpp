// The bundled data store's materials and textures, as the demo landscape uses them.
#include "env/store/datastore.h"
#include "env/store/material_file.h"
#include "env/store/texture_catalogue.h"

#include "store_fixture.h"

namespace {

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
        EXPECT_NE(m->diffuse, (std::array<float, 4>{0.8f, 0.8f, 0.8f, 1.0f})) << "still the default colour";
        if (!m->textureName.empty()) {
            RgbaImage* image = dbLoadTexture(m->textureName);
            ASSERT_TRUE(image);
            EXPECT_EQ(image->width, 128);
            EXPECT_EQ(image->height, 128);
        }
    }
    EXPECT_TRUE(state.ui.boxes.empty())
        << state.ui.boxes.front().caption << ": " << state.ui.boxes.front().text;
}

TEST_F(DemoMaterials, ConcreteWeathersWithTheSceneTime) {
    std::unique_ptr<D3Material> fresh = dbLoadMaterial("concrete");
    dbSetTime(30);
    std::unique_ptr<D3Material> weathered = dbLoadMaterial("concrete");
    ASSERT_TRUE(fresh && weathered);
    EXPECT_GT(fresh->diffuse[0], weathered->diffuse[0]);
}

TEST_F(DemoMaterials, TheSceneTimeIsAppliedOnceForEveryFrontEnd) {
    const int concrete = d3RegisterMaterial("concrete");
    dbApplySceneTime(30);
    ASSERT_TRUE(d3GetMaterialData(concrete));
    EXPECT_NEAR(d3GetMaterialData(concrete)->diffuse[0], 0.62f, 1e-6);
    // At the time applied already only a name without a record (a document read since) is loaded.
    d3GetMaterialData(concrete)->diffuse[0] = 0.125f;
    const int brick = d3RegisterMaterial("brick");
    dbApplySceneTime(30);
    EXPECT_FLOAT_EQ(d3GetMaterialData(concrete)->diffuse[0], 0.125f);
    ASSERT_TRUE(d3GetMaterialData(brick));
    EXPECT_NEAR(d3GetMaterialData(brick)->diffuse[0], 0.85f, 1e-6);
    const int brickTexture = d3GetMaterialTexture(brick);
    ASSERT_GT(brickTexture, 0);
    EXPECT_TRUE(d3GetTextureData(brickTexture)); // the texture gets its picture with the record
    // Another time renews every record.
    dbApplySceneTime(5);
    EXPECT_NEAR(d3GetMaterialData(concrete)->diffuse[0], 0.80f, 1e-6);
    // Moving the lookups alone (the time window does so before the view applies the time) leaves the
    // records of the old time, which the next application then renews.
    dbSetSceneTime(30);
    EXPECT_NEAR(d3GetMaterialData(concrete)->diffuse[0], 0.80f, 1e-6);
    dbApplySceneTime(30);
    EXPECT_NEAR(d3GetMaterialData(concrete)->diffuse[0], 0.62f, 1e-6);
    // What an export needs: records kept as they are (an edited colour stays), missing ones at the time
    // set, 0 when none has been.
    d3GetMaterialData(concrete)->diffuse[0] = 0.25f;
    dbReleaseSceneTime();
    const int plaster = d3RegisterMaterial("plaster");
    dbApplyCurrentSceneTime();
    EXPECT_TRUE(dbHasSceneTime());
    EXPECT_EQ(dbGetSceneTime(), 0.0f);
    EXPECT_FLOAT_EQ(d3GetMaterialData(concrete)->diffuse[0], 0.25f);
    ASSERT_TRUE(d3GetMaterialData(plaster));
    EXPECT_NEAR(d3GetMaterialData(plaster)->diffuse[0], 0.92f, 1e-6);
    EXPECT_TRUE(state.ui.boxes.empty()) << state.ui.boxes.front().caption << ": " << state.ui.boxes.front().text;
}

TEST_F(DemoMaterials, LeavesAreCutOutByAlpha) {
    RgbaImage* leaves = dbLoadTexture("leaves.sgi");
    ASSERT_TRUE(leaves);
    int clear = 0, opaque = 0;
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
    EXPECT_EQ(entries, 5);
    EXPECT_TRUE(state.ui.boxes.empty());
}

} // namespace
