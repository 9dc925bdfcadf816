/*
 * Tests assigning materials and colours to groups, faces and selections in the geometry model,
 * using the fixture's group and triangle helpers. Groups are linked into a hierarchy. A refused
 * material number must leave faces and groups as they were, with one message per call. Colour
 * changes can be recorded in a FaceCancelStore and restored.
 */
#include "app/core/material_assign.h"

#include "app/core/transform_edit.h"
#include "app_core_fixture.h"

namespace {

using MaterialAssign = AppCoreTest;

constexpr Rgba RED{1, 0, 0, 1};
constexpr Rgba GREY{0.5f, 0.5f, 0.5f, 1};
constexpr Rgba BLUE{0, 0, 1, 1};

TEST_F(MaterialAssign, GroupMaterialReachesEveryFaceOnceAndClearsOwnColour) {
    const int plain = d3RegisterMaterial("concrete");
    const int textured = d3RegisterMaterial("brick");
    d3SetMaterialTexture(textured, d3RegisterTexture("brick.sgi"));
    D3Group* top = group("top");
    D3Group* left = group("left");
    D3Group* right = group("right");
    D3Group* shared = group("shared");
    // top reaches shared by two paths, through left and through right, so the walk must still
    // visit each shared face only once.
    d3CreateLink(top, left);
    d3CreateLink(top, right);
    d3CreateLink(left, shared);
    d3CreateLink(right, shared);
    D3Face* coloured = triangle(top, RED, D3_FACE_COLOR);
    D3Face* mapped = triangle(left, GREY, D3_FACE_TEXTURE);
    D3Face* inShared = triangle(shared);

    // A plain material returns 0, and it also clears each face's own colour flag.
    EXPECT_EQ(AssignGroupMaterial(top, plain), 0);
    for (const D3Group* g : {top, left, right, shared})
        EXPECT_EQ(g->material, plain) << g->name;
    for (const D3Face* f : {coloured, mapped, inShared}) {
        EXPECT_EQ(f->material, plain);
        EXPECT_FALSE(f->flags & D3_FACE_COLOR);
    }
    // Faces without texture coordinates under a textured material: the top's and the shared group's,
    // the shared one counted once.
    EXPECT_EQ(AssignGroupMaterial(top, textured), 2);
    EXPECT_EQ(inShared->material, textured);
}

TEST_F(MaterialAssign, FaceMaterialTouchesOnlyThatFace) {
    const int m = d3RegisterMaterial("glass");
    D3Group* g = group("g");
    D3Face* picked = triangle(g, RED, D3_FACE_COLOR);
    D3Face* other = triangle(g, RED, D3_FACE_COLOR);
    // In face mode only the picked face takes the material; the group keeps 0 and the other face
    // keeps its own colour.
    EXPECT_EQ(assignMaterialToSelection({SELECT_FACE, g, picked}, m), 1);
    EXPECT_EQ(picked->material, m);
    EXPECT_FALSE(picked->flags & D3_FACE_COLOR);
    EXPECT_EQ(other->material, 0);
    EXPECT_TRUE(other->flags & D3_FACE_COLOR);
    EXPECT_EQ(g->material, 0);
    EXPECT_EQ(AssignFaceMaterial(nullptr, m), 0);
}

TEST_F(MaterialAssign, NumbersOutsideTheRegistryAreRefusedForFacesAndGroups) {
    const int m = d3RegisterMaterial("steel");
    D3Group* g = group("g");
    D3Face* face = triangle(g, RED, D3_FACE_COLOR);
    ASSERT_EQ(AssignGroupMaterial(g, m), 0);
    AssignFaceColour(face, RED);
    // The count itself, a number above it and -1 are refused alike. Each call returns -1 and shows
    // one box captioned with the function's name.
    for (int bad : {d3GetMaterialCount(), d3GetMaterialCount() + 5, -1}) {
        SCOPED_TRACE(bad);
        clean.ui.clear();
        EXPECT_EQ(AssignGroupMaterial(g, bad), -1);
        EXPECT_EQ(AssignFaceMaterial(face, bad), -1);
        EXPECT_EQ(assignMaterialToSelection({SELECT_SAME_COLOUR, g, face}, bad), -1);
        EXPECT_EQ(g->material, m);
        EXPECT_EQ(face->material, m);
        EXPECT_TRUE(face->flags & D3_FACE_COLOR);
        ASSERT_EQ(boxCount(), 3);
        EXPECT_EQ(clean.ui.boxes[0].caption, "AssignGroupMaterial");
        EXPECT_EQ(clean.ui.boxes[1].caption, "AssignFaceMaterial");
    }
}

TEST_F(MaterialAssign, SameColourChangesOnlyExactlyMatchingFacesBelowTheLevel) {
    D3Group* top = group("top");
    D3Group* below = group("below");
    D3Group* outside = group("outside");
    d3CreateLink(top, below);
    D3Face* picked = triangle(top, GREY);
    D3Face* twin = triangle(below, GREY);
    // Alpha 0.999 is enough to miss the match, so the comparison is exact. The outside group is
    // not below top and stays untouched.
    D3Face* near = triangle(below, {0.5f, 0.5f, 0.5f, 0.999f});
    D3Face* elsewhere = triangle(outside, GREY);
    FaceCancelStore store;
    ASSERT_EQ(assignColourToSelection({SELECT_SAME_COLOUR, top, picked}, BLUE, &store), 1);
    EXPECT_EQ(picked->color, BLUE);
    EXPECT_EQ(twin->color, BLUE);
    EXPECT_TRUE(twin->flags & D3_FACE_COLOR);
    EXPECT_NE(near->color, BLUE);
    EXPECT_EQ(elsewhere->color, GREY);
    // The store holds the two recoloured faces, and restoring also drops the colour flag the twin
    // did not have before.
    EXPECT_EQ(store.size(), 2u);
    EXPECT_EQ(store.restore(), 2);
    EXPECT_EQ(picked->color, GREY);
    EXPECT_FALSE(twin->flags & D3_FACE_COLOR);
}

TEST_F(MaterialAssign, ColourBySelectionMode) {
    struct Case {
        int mode;
        bool pickedChanges;
        bool siblingChanges;
    };
    // The model is reset per case so that each mode starts from two fresh faces in one group.
    for (const Case c : {Case{SELECT_GROUP, true, true}, Case{SELECT_FACE, true, false}}) {
        SCOPED_TRACE(c.mode);
        d3Initialize();
        D3Group* g = group("g");
        D3Face* picked = triangle(g, GREY);
        D3Face* sibling = triangle(g, RED);
        ASSERT_EQ(assignColourToSelection({c.mode, g, picked}, BLUE), 1);
        EXPECT_EQ(picked->color == BLUE, c.pickedChanges);
        EXPECT_EQ(sibling->color == BLUE, c.siblingChanges);
    }
    // An empty selection changes nothing and returns 0.
    EXPECT_EQ(assignColourToSelection({0, nullptr, nullptr}, BLUE), 0);
}

TEST_F(MaterialAssign, CancelStoreKeepsAtMostItsCapacityAndEachFaceOnce) {
    D3Group* g = group("g");
    // Two colourings of 300 faces still leave exactly CAPACITY entries, bounded both by the
    // capacity and by one entry per face.
    for (int i = 0; i < 300; ++i)
        triangle(g);
    FaceCancelStore store;
    AssignGroupColour(g, RED, &store);
    AssignGroupColour(g, BLUE, &store);
    EXPECT_EQ(store.size(), FaceCancelStore::CAPACITY);
    for (const D3Face& f : g->faces)
        EXPECT_EQ(f.color, BLUE);
    d3DeleteGroup(g);
    EXPECT_EQ(store.restore(), 0); // the faces are gone: nothing is touched
}

TEST_F(MaterialAssign, ChosenMaterialIsRegisteredWithItsRecord) {
    const int m = chooseMaterial("asphalt");
    ASSERT_GT(m, 0);
    EXPECT_STREQ(d3GetMaterialName(m), "asphalt");
    EXPECT_NE(d3GetMaterialData(m), nullptr);
    // Choosing the same name again returns the registered number instead of a new one.
    EXPECT_EQ(chooseMaterial("asphalt"), m);
}

} // namespace
