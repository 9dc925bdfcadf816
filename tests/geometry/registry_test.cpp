/*
 * Covers the material and texture registries: each hands out numbers by exact name, keeps number 0
 * as a placeholder with no name or data, has accessors and setters that refuse numbers outside 1
 * to count minus 1, and is reset by d3Initialize and d3Terminate. Groups take material and texture
 * numbers that are checked against these registries.
 */
#include "geometry/model.h"

#include "geometry_fixture.h"

#include <cstddef>

using Registries = GeometryTest;

// Right after fixture setup, each registry holds only its placeholder at number 0.
TEST_F(Registries, PlaceholdersHoldNumberZeroAndCannotBeReadBack) {
    EXPECT_EQ(d3GetMaterialCount(), 1);
    EXPECT_EQ(d3GetTextureCount(), 1);
    EXPECT_EQ(d3GetMaterialName(0), nullptr);
    EXPECT_EQ(d3GetTextureName(0), nullptr);
    EXPECT_EQ(d3GetMaterialData(0), nullptr);
    // The placeholder is not found by name: a material really called so gets a number of its own.
    EXPECT_EQ(d3RegisterMaterial("undefined "), 1);
    EXPECT_EQ(d3RegisterTexture("undefined"), 1);
}

TEST_F(Registries, SameNameSameNumber) {
    EXPECT_EQ(d3RegisterMaterial("concrete"), 1);
    EXPECT_EQ(d3RegisterMaterial("grass"), 2);
    EXPECT_EQ(d3RegisterMaterial("concrete"), 1);
    // Names match case-sensitively, so Concrete is new, and the count of 4 includes the
    // placeholder.
    EXPECT_EQ(d3RegisterMaterial("Concrete"), 3);
    EXPECT_EQ(d3GetMaterialCount(), 4);
    EXPECT_STREQ(d3GetMaterialName(2), "grass");
    // Textures are numbered apart from materials, so the first texture is 1 even with three
    // materials registered.
    EXPECT_EQ(d3RegisterTexture("brick.sgi"), 1);
    EXPECT_EQ(d3RegisterTexture("brick.sgi"), 1);
    EXPECT_STREQ(d3GetTextureName(1), "brick.sgi");
}

TEST_F(Registries, NamesStayValidWhileTheRegistryGrows) {
    d3RegisterMaterial("a");
    const char* name = d3GetMaterialName(1);
    for (int i = 0; i < 500; ++i)
        d3RegisterMaterial("m" + std::to_string(i));
    // The stored name must stay where it is while 500 more entries grow the registry.
    EXPECT_STREQ(name, "a");
}

class RegistryBounds : public GeometryTest, public ::testing::WithParamInterface<int> {};

TEST_P(RegistryBounds, AccessorsAnswerNullOrZeroOutsideOneToCountMinusOne) {
    d3RegisterMaterial("m");
    d3RegisterTexture("t");
    d3SetMaterialData(1, std::make_unique<D3Material>());
    d3SetMaterialTexture(1, 1);
    // With one material and one texture registered, -1, 0, 2 and 1000 are all out of range:
    // getters give null or 0, and setters give 0 and leave material 1 as it was set.
    const int n = GetParam();
    EXPECT_EQ(d3GetMaterialName(n), nullptr);
    EXPECT_EQ(d3GetMaterialData(n), nullptr);
    EXPECT_EQ(d3GetMaterialTexture(n), 0);
    EXPECT_EQ(d3GetTextureName(n), nullptr);
    EXPECT_EQ(d3GetTextureData(n), nullptr);
    EXPECT_EQ(d3SetMaterialData(n, std::make_unique<D3Material>()), 0);
    EXPECT_EQ(d3SetMaterialTexture(n, 1), 0);
    EXPECT_EQ(d3SetTextureData(n, nullptr), 0);
    EXPECT_EQ(d3GetMaterialTexture(1), 1);
    EXPECT_NE(d3GetMaterialData(1), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Numbers, RegistryBounds, ::testing::Values(-1, 0, 2, 1000));

TEST_F(Registries, MaterialTextureAndGroupNumbersMustBeInRange) {
    const int m = d3RegisterMaterial("m");
    const int t = d3RegisterTexture("t");
    // Only registered textures may be attached; t + 1 is one past the last.
    EXPECT_EQ(d3SetMaterialTexture(m, t + 1), 0);
    EXPECT_EQ(d3SetMaterialTexture(m, t), 1);
    EXPECT_EQ(d3GetMaterialTexture(m), t);
    EXPECT_EQ(d3SetMaterialTexture(m, 0), 1); // detaches
    EXPECT_EQ(d3GetMaterialTexture(m), 0);

    D3Group* g = d3CreateGroup("g", 0, "unknown");
    EXPECT_EQ(d3SetGroupMaterial(g, m), 1);
    EXPECT_EQ(d3SetGroupMaterial(g, m + 1), 0);
    // A refused number leaves the group's material as it was, while 0 is accepted.
    EXPECT_EQ(d3SetGroupMaterial(g, -1), 0);
    EXPECT_EQ(g->material, m);
    EXPECT_EQ(d3SetGroupTexture(g, t + 1), 0);
    EXPECT_EQ(d3SetGroupTexture(g, t), 1);
    EXPECT_EQ(g->texture, t);
    EXPECT_EQ(d3SetGroupMaterial(g, 0), 1);
    EXPECT_EQ(g->material, 0);
}

TEST_F(Registries, ReplacingAMaterialThatStillCarriesATextureWarns) {
    const int m = d3RegisterMaterial("m");
    auto plain = std::make_unique<D3Material>();
    plain->diffuse = {0.5f, 0.4f, 0.3f, 1};
    EXPECT_EQ(d3SetMaterialData(m, std::move(plain)), 1);
    EXPECT_EQ(d3GetMaterialData(m)->diffuse[1], 0.4f);
    auto textured = std::make_unique<D3Material>();
    textured->textureName = "brick.sgi";
    EXPECT_EQ(d3SetMaterialData(m, std::move(textured)), 1);
    EXPECT_TRUE(boxes().empty());
    // The box appears only when the data being replaced has a textureName; the earlier swap from
    // plain to textured stayed silent.
    EXPECT_EQ(d3SetMaterialData(m, nullptr), 1);
    EXPECT_EQ(d3GetMaterialData(m), nullptr);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].caption, "雨漏発生(D3dml)");
    EXPECT_EQ(boxes()[0].text, "テクスチャ付きマテリアルのテクスチャを残したままマテリアルを消した");
}

TEST_F(Registries, InitialisingReleasesTheStoresImagesAndEmptiesBothRegistries) {
    int releases = 0;
    d3SetTextureReleaseHook([&] { ++releases; });
    // The registry only keeps the store's pointer; it never looks inside the image.
    alignas(std::max_align_t) char storage[64];
    RgbaImage* image = reinterpret_cast<RgbaImage*>(storage);
    const int t = d3RegisterTexture("t.sgi");
    EXPECT_EQ(d3SetTextureData(t, image), 1);
    EXPECT_EQ(d3GetTextureData(t), image);
    d3RegisterMaterial("m");
    d3SetMaterialData(1, std::make_unique<D3Material>());
    d3CreateGroup("g", 0, "unknown");
    // Initialising calls the release hook once, for the single texture holding data, drops every
    // group and the group table, and leaves each registry with only its placeholder.
    EXPECT_EQ(d3Initialize(), 1);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(d3GetTextureCount(), 1);
    EXPECT_EQ(d3GetMaterialCount(), 1);
    EXPECT_EQ(d3CountGroups(), 0);
    EXPECT_EQ(d3GroupTableSize(), 0);
    EXPECT_EQ(d3RegisterTexture("t.sgi"), 1);
    EXPECT_EQ(d3GetTextureData(1), nullptr);
}

TEST_F(Registries, TerminateLeavesNoPlaceholderButRegistrationRestoresIt) {
    d3Terminate();
    EXPECT_EQ(d3GetMaterialCount(), 0);
    EXPECT_EQ(d3GetTextureCount(), 0);
    // After d3Terminate both counts are 0, yet the first registration still gets 1, so number 0
    // comes back.
    EXPECT_EQ(d3RegisterMaterial("m"), 1);
    EXPECT_EQ(d3RegisterTexture("t"), 1);
}
