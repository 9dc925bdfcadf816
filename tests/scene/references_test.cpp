/*
 * Tests how scenes share and release the cameras, times, images, light groups, lights and models
 * they point to. Replacing or deleting a scene frees an object only when no other scene still
 * holds it, with light groups matched by name. Deleting an object clears every scene field that
 * refers to it, and freed handles are refused rather than read. Each test builds objects through
 * the s3 calls and wires them into one or two scenes. It then checks survival with alive() for
 * objects expected to live, or with a Held snapshot for objects expected to be freed.
 */
#include "scene_fixture.h"

namespace {
// Handles with the serials noted while they were alive, so that tests never read freed records.
struct Held {
    const S3Object* object;
    std::uint64_t serial;
    // The serial is copied here, while the record is known to be live, so a later check passes
    // only the pointer value and this copy.
    explicit Held(const S3Object* o) : object(o), serial(o->serial) {}
    bool alive() const { return s3IsObjectAlive(object, serial); }
};
} // namespace

TEST_F(SceneTest, SettingTheSameLightGroupAgainKeepsIt) {
    S3Scene* s = s3CreateScene("S", 2);
    S3LightGroup* g = s3CreateLightGroup("LG1");
    s3SetSceneLightGroup(s, g);
    // Setting the group a scene already holds must not release it first, or s->lightGroup would be
    // left pointing at a freed group.
    s3SetSceneLightGroup(s, g);
    EXPECT_TRUE(alive(g));
    EXPECT_EQ(s->lightGroup, g);
}

TEST_F(SceneTest, ReplacedLightGroupGoesUnlessAnotherSceneUsesItsName) {
    S3Scene* a = s3CreateScene("A", 2);
    S3Scene* b = s3CreateScene("B", 2);
    S3LightGroup* old = s3CreateLightGroup("LG1");
    // A separate object that shares the name LG1, since the keep-or-free decision on replacement
    // goes by name, not by pointer.
    S3LightGroup* sameName = s3CreateLightGroup("LG1");
    s3SetSceneLightGroup(a, old);
    s3SetSceneLightGroup(b, sameName);
    // Replacing a's group would free old, but b's group is also named LG1, so old survives.
    s3SetSceneLightGroup(a, s3CreateLightGroup("LG2"));
    EXPECT_TRUE(alive(old)) << "B still uses a light group named LG1";

    // lg2 is expected to be freed, so its serial is taken now instead of read afterwards through
    // alive().
    Held lg2(a->lightGroup);
    // No other scene uses a group named LG2, so this replacement frees it and raises no box.
    s3SetSceneLightGroup(a, s3CreateLightGroup("LG3"));
    EXPECT_FALSE(lg2.alive());
    EXPECT_TRUE(boxes().empty());
}

TEST_F(SceneTest, ReplacingAGroupWhoseNameLacksLGKeepsItWithABox) {
    S3Scene* s = s3CreateScene("S", 2);
    S3LightGroup* odd = s3CreateLightGroup("LIGHTS");
    s3SetSceneLightGroup(s, odd);
    // A replaced group whose name does not start with LG is kept rather than freed, and exactly
    // one box reports it.
    s3SetSceneLightGroup(s, s3CreateLightGroup("LG1"));
    EXPECT_TRUE(alive(odd));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].caption, "災害発生");
    EXPECT_EQ(boxes()[0].text, "S3set 54 : おかしな光源グループを削除しようとした");
}

TEST_F(SceneTest, DeletingOneOfTwoScenesSharingACameraNameKeepsTheCamera) {
    S3Scene* a = s3CreateScene("A", 2);
    S3Scene* b = s3CreateScene("B", 2);
    S3Camera* shared = s3CreateCamera("C1");
    s3SetSceneCamera(a, shared);
    // Both scenes hold the same camera pointer, so deleting a must leave it for b.
    s3SetSceneCamera(b, shared);
    S3Time* own = s3CreateTime("T1");
    s3SetSceneTime(a, own);
    // The time belongs only to a and is expected to go with it, so its serial is taken before the
    // delete.
    Held time(own);
    EXPECT_EQ(s3DeleteScene(a), 1);
    EXPECT_TRUE(alive(shared));
    EXPECT_EQ(b->camera, shared);
    EXPECT_FALSE(time.alive());
    ASSERT_EQ(s3GetSceneCount(), 1);
    EXPECT_EQ(s3GetScene(0), b); // later scenes move down
}

TEST_F(SceneTest, DeletingASceneFreesLightsNoOtherGroupHolds) {
    S3Scene* a = s3CreateScene("A", 2);
    S3Scene* b = s3CreateScene("B", 2);
    S3LightGroup* ga = s3CreateLightGroup("LG1");
    S3LightGroup* gb = s3CreateLightGroup("LG2");
    S3Light* shared = s3CreateLight("L1", 1);
    S3Light* own = s3CreateLight("L2", 1);
    // shared is put in both groups and own only in ga, so own is the light no other group holds.
    s3S35LightGroupLight(ga, shared);
    s3S35LightGroupLight(ga, own);
    s3S35LightGroupLight(gb, shared);
    s3SetSceneLightGroup(a, ga);
    s3SetSceneLightGroup(b, gb);
    Held group(ga), lost(own);
    // Deleting a frees ga, its only holder; of ga's lights only own goes, while shared stays at
    // index 0 of gb.
    s3DeleteScene(a);
    EXPECT_FALSE(group.alive());
    EXPECT_FALSE(lost.alive());
    EXPECT_TRUE(alive(shared));
    EXPECT_EQ(s3GetLightGroupLight(gb, 0), shared);
}

TEST_F(SceneTest, DeletingASceneDeletesItsModelsGroups) {
    S3Scene* s = s3CreateScene("S", 2);
    // The fixture's loader makes a top group for the path plus a linked .child group, hence two
    // groups.
    s3SetSceneModel(s, s3CreateModel("M1", "/data/a.geo"));
    ASSERT_EQ(d3CountGroups(), 2);
    s3DeleteScene(s);
    EXPECT_EQ(d3CountGroups(), 0);
}

TEST_F(SceneTest, DeletingASceneNotInTheTableChangesNothing) {
    // The default scene keeps the table non-empty, so the count check shows that the refused
    // deletes removed nothing.
    s3CreateDefaultScene();
    S3Scene* gone = s3CreateScene("GONE", 2);
    ASSERT_EQ(s3DeleteScene(gone), 1);
    // gone is already freed, so this call must find it absent from the table rather than read it,
    // and it returns 0.
    EXPECT_EQ(s3DeleteScene(gone), 0);
    EXPECT_EQ(s3DeleteScene(nullptr), 0);
    EXPECT_EQ(s3GetSceneCount(), 1);
}

TEST_F(SceneTest, DeletingAnObjectClearsEveryReferenceToIt) {
    S3Scene* a = s3CreateScene("A", 2);
    S3Scene* b = s3CreateScene("B", 2);
    S3Camera* c = s3CreateCamera("C1");
    S3Image* i = s3CreateImage("I1", "sky.sgi");
    S3Time* t = s3CreateTime("T1");
    S3LightGroup* g = s3CreateLightGroup("LG1");
    S3Light* l = s3CreateLight("L1", 2);
    s3S35LightGroupLight(g, l);
    // Each object goes into both scenes, and the image into both front and back, so every
    // reference kind appears twice.
    for (S3Scene* s : {a, b}) {
        s3SetSceneCamera(s, c);
        s3SetSceneFrontImage(s, i);
        s3SetSceneBackImage(s, i);
        s3SetSceneTime(s, t);
        s3SetSceneLightGroup(s, g);
    }
    EXPECT_EQ(s3DeleteCamera(c), 1);
    EXPECT_EQ(s3DeleteImage(i), 1);
    EXPECT_EQ(s3DeleteTime(t), 1);
    // Deleting the light removes it from the group that held it, while the group itself stays.
    EXPECT_EQ(s3DeleteLight(l), 1);
    for (S3Scene* s : {a, b}) {
        EXPECT_EQ(s->camera, nullptr);
        EXPECT_EQ(s->frontImage, nullptr);
        EXPECT_EQ(s->backImage, nullptr);
        EXPECT_EQ(s->time, nullptr);
    }
    EXPECT_EQ(s3GetLightGroupCount(g), 0);
    EXPECT_EQ(s3DeleteCamera(c), 0); // a freed handle is refused, not read
}

TEST_F(SceneTest, DeletingAModelDeletesItsGroupsAndClearsScenes) {
    S3Scene* s = s3CreateScene("S", 2);
    S3Model* m = s3CreateModel("M1", "/data/a.geo");
    s3SetSceneModel(s, m);
    // Deleting a model returns 1, clears the model field of the scene holding it and deletes both
    // groups its file loaded.
    EXPECT_EQ(s3DeleteModel(m), 1);
    EXPECT_EQ(s->model, nullptr);
    EXPECT_EQ(d3CountGroups(), 0);
}

TEST_F(SceneTest, ModelGroupsDeletedElsewhereAreNotHandedOut) {
    S3Model* m = s3CreateModel("M1", "/data/a.geo");
    // The model's top group is deleted from the geometry side, without going through the scene
    // model.
    d3DeleteGroupAll(d3FindGroup("/data/a.geo"));
    // The model hands out none of the groups that are no longer in the geometry model.
    EXPECT_TRUE(s3GetModelGroups(m).empty());
    EXPECT_EQ(s3DeleteModel(m), 1); // nothing left to delete in the geometry model
}

TEST_F(SceneTest, FreedObjectsCannotBeSetIntoScenes) {
    S3Scene* s = s3CreateScene("S", 2);
    S3Camera* c = s3CreateCamera("C1");
    // c is freed before it is set, so the setter must recognise the dead handle and leave the
    // field null.
    s3DeleteCamera(c);
    s3SetSceneCamera(s, c);
    EXPECT_EQ(s->camera, nullptr);
}

TEST_F(SceneTest, DeleteAllScenesEmptiesTheTable) {
    for (int i = 0; i < 3; ++i)
        s3CreateDefaultScene();
    s3DeleteAllScenes();
    EXPECT_EQ(s3GetSceneCount(), 0);
}
