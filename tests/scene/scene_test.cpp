/*
 * Tests the scene table and the objects scenes are built from. These cover the 100-entry limit,
 * empty new scenes, the default scene's contents and names, the automatic name counters, and light
 * colour clamping. They also cover the eight-light limit of a group, models, images and their
 * loaders, and s3Initialize discarding every record. The fixture's geometry and image loaders
 * refuse any name containing "missing", so each failure case is chosen by its file name.
 */
#include "scene_fixture.h"

TEST_F(SceneTest, TableHoldsAtMostOneHundredScenes) {
    for (int i = 0; i < S3_MAX_SCENES; ++i)
        ASSERT_NE(s3CreateScene("S" + std::to_string(i), 2), nullptr);
    // The 101st create returns null and leaves the count at S3_MAX_SCENES, which is expected to be
    // 100.
    EXPECT_EQ(s3CreateScene("one too many", 2), nullptr);
    EXPECT_EQ(s3GetSceneCount(), 100);
    EXPECT_EQ(s3GetScene(99)->name, "S99");
    // Index 99 is the last slot, and index 100 lies outside the table, so it yields null.
    EXPECT_EQ(s3GetScene(100), nullptr);
}

TEST_F(SceneTest, NewSceneHasNoReferences) {
    // The kind argument is stored unchanged, and every reference slot of the new scene starts
    // null.
    S3Scene* s = s3CreateScene("S", 3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->kind, 3);
    EXPECT_EQ(s3GetSceneCamera(s), nullptr);
    EXPECT_EQ(s3GetSceneModel(s), nullptr);
    EXPECT_EQ(s3GetSceneLightGroup(s), nullptr);
    EXPECT_EQ(s3GetSceneTime(s), nullptr);
    EXPECT_EQ(s3GetSceneFrontImage(s), nullptr);
    EXPECT_EQ(s3GetSceneBackImage(s), nullptr);
    EXPECT_EQ(s3GetSceneEffectGroup(s), nullptr);
}

TEST_F(SceneTest, DefaultSceneGetsFirstNamesAndItsContents) {
    // The first default scene takes the first name of each sequence: SCN1, CAM1, LG1, L1 and T1.
    S3Scene* s = s3CreateDefaultScene();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->name, "SCN1");
    EXPECT_EQ(s->kind, S3_SCENE_PROGRAM);
    ASSERT_NE(s->camera, nullptr);
    EXPECT_EQ(s->camera->name, "CAM1");
    EXPECT_EQ(s->camera->values, (S3CameraValues{10, 10, 10, 0, 0, 0, 0, 0, 1, 60, 1, 1, 10000}));
    ASSERT_NE(s->lightGroup, nullptr);
    EXPECT_EQ(s->lightGroup->name, "LG1");
    ASSERT_EQ(s3GetLightGroupCount(s->lightGroup), 1);
    const S3Light* l = s3GetLightGroupLight(s->lightGroup, 0);
    EXPECT_EQ(l->name, "L1");
    EXPECT_EQ(l->kind, S3_LIGHT_PROGRAM);
    EXPECT_EQ((std::array<float, 3>{l->r, l->g, l->b}), (std::array<float, 3>{1, 1, 1}));
    EXPECT_EQ((std::array<float, 4>{l->x, l->y, l->z, l->w}), (std::array<float, 4>{10, -50, 20, 0}));
    ASSERT_NE(s->time, nullptr);
    EXPECT_EQ(s->time->name, "T1");
    EXPECT_EQ(s->time->value, 0.0f);

    // A second default scene advances each counter, giving SCN2, CAM2 and L2.
    S3Scene* second = s3CreateDefaultScene();
    EXPECT_EQ(second->name, "SCN2");
    EXPECT_EQ(second->camera->name, "CAM2");
    EXPECT_EQ(s3GetLightGroupLight(second->lightGroup, 0)->name, "L2");
}

TEST_F(SceneTest, AutomaticNamesSkipNamesInUseAndCountEveryTry) {
    S3Scene* s = s3CreateScene("SCN1", 2);
    s3SetSceneCamera(s, s3CreateCamera("CAM1"));
    s3SetSceneTime(s, s3CreateTime("T2"));
    EXPECT_EQ(s3NewSceneName(), "SCN2");
    // CAM1 belongs to scene s, so the counter moves past it and hands out CAM2.
    EXPECT_EQ(s3NewCameraName(), "CAM2");
    EXPECT_EQ(s3NewCameraName(), "CAM3"); // a name handed out is not reused even though nothing took it
    EXPECT_EQ(s3NewTimeName(), "T1");
    // The counter now tries T2, finds it held by the scene's time, and moves on to T3.
    EXPECT_EQ(s3NewTimeName(), "T3");
    // Only objects of scenes count: a camera that no scene refers to does not block its name.
    s3CreateCamera("CAM4");
    // The counter stands at 4 after CAM3, and CAM4 exists but belongs to no scene, so that name is
    // handed out.
    EXPECT_EQ(s3NewCameraName(), "CAM4");
}

TEST_F(SceneTest, LightColourIsClampedToUnitRange) {
    struct Case {
        float in[3];
        float out[3];
    } cases[] = {
        {{2, 0.5f, -1}, {1, 0.5f, 0}},
        {{0, 1, 0.25f}, {0, 1, 0.25f}},
        {{1.0001f, -0.0001f, 100}, {1, 0, 1}},
    };
    S3Light* l = s3CreateLight("L", S3_LIGHT_POINT);
    for (const Case& c : cases) {
        // Each channel is clamped on its own to [0, 1], so 1.0001 becomes exactly 1 and -0.0001
        // exactly 0, which lets EXPECT_EQ compare the floats.
        s3SetLightColor(l, c.in[0], c.in[1], c.in[2]);
        EXPECT_EQ(l->r, c.out[0]);
        EXPECT_EQ(l->g, c.out[1]);
        EXPECT_EQ(l->b, c.out[2]);
    }
}

TEST_F(SceneTest, NinthLightIsRefusedWithMessage3397) {
    S3LightGroup* g = s3CreateLightGroup("LG1");
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(s3S35LightGroupLight(g, s3CreateLight("L" + std::to_string(i), 1)), 1);
    EXPECT_TRUE(boxes().empty());
    // The ninth add returns 0, the group still holds eight lights, and exactly one box is raised.
    EXPECT_EQ(s3S35LightGroupLight(g, s3CreateLight("L9", 1)), 0);
    EXPECT_EQ(s3GetLightGroupCount(g), 8);
    ASSERT_EQ(boxes().size(), 1u);
    // Message 3397 formats the limit with %d, so the box text must contain the number 8.
    EXPECT_NE(boxes()[0].text.find("8個"), std::string::npos) << boxes()[0].text;
}

TEST_F(SceneTest, ModelLoadsItsFileAndIsSharedByFirstGroup) {
    // The fixture's loader gets the absolute path as written and returns one top group named after
    // it.
    S3Model* m = s3CreateModel("M1", "/data/a.geo");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->file, "/data/a.geo");
    ASSERT_EQ(s3GetModelGroups(m).size(), 1u);
    EXPECT_EQ(s3GetModelGroups(m)[0]->name, "/data/a.geo");
    // A path containing "missing" makes the loader return no groups, so no model is created.
    EXPECT_EQ(s3CreateModel("M2", "/data/missing.geo"), nullptr);

    // Not yet in a scene: a second model of the same file is a model of its own.
    S3Model* again = s3CreateModel("M3", "/data/a.geo");
    EXPECT_NE(again, m);
    S3Scene* s = s3CreateScene("S", 2);
    s3SetSceneModel(s, m);
    // Once m is in a scene, creating a model of the same file returns that model instead of a new
    // one.
    EXPECT_EQ(s3CreateModel("M4", "/data/a.geo"), m);
}

TEST_F(SceneTest, ImageNeedsALoadablePicture) {
    S3Image* i = s3CreateImage("IMG1", "sky.sgi");
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->file, "sky.sgi");
    EXPECT_NE(i->image, nullptr);
    EXPECT_EQ(s3CreateImage("IMG2", "missing.sgi"), nullptr);
    s3SetImageLoader(nullptr);
    // With no loader set, even a file the loader would have accepted cannot become an image.
    EXPECT_EQ(s3CreateImage("IMG3", "sky.sgi"), nullptr);
}

TEST_F(SceneTest, ImageOfAMadePictureKeepsThatPictureAndReadsNothing) {
    s3SetImageLoader(nullptr); // nothing could be read
    auto picture = std::make_shared<RgbaImage>();
    picture->width = picture->height = 2;
    picture->pixels.assign(4, 0x80ffffffu);
    S3Image* i = s3CreateImageFromPicture("IMG1f", "/out/skyf.sgi", picture);
    ASSERT_TRUE(alive(i));
    EXPECT_EQ(i->name, "IMG1f");
    EXPECT_EQ(i->file, "/out/skyf.sgi");
    // The shared_ptr itself is compared, so the image holds this very picture object.
    EXPECT_EQ(i->image, picture);
    EXPECT_EQ(s3CreateImageFromPicture("IMG2", "x.sgi", nullptr), nullptr);
}

TEST_F(SceneTest, InitializeForgetsEverythingAndOldHandlesDie) {
    S3Scene* s = s3CreateDefaultScene();
    S3Camera* c = s->camera;
    // The serials are taken before s3Initialize, because the records are freed by it and may not
    // be read afterwards.
    const std::uint64_t sceneSerial = s->serial, cameraSerial = c->serial;
    // Advances the camera counter, so the check below shows that s3Initialize resets it to CAM1.
    s3NewCameraName();
    s3Initialize();
    EXPECT_EQ(s3GetSceneCount(), 0);
    EXPECT_FALSE(s3IsObjectAlive(s, sceneSerial));
    EXPECT_FALSE(s3IsObjectAlive(c, cameraSerial));
    EXPECT_EQ(s3NewCameraName(), "CAM1");
    // A record made afterwards, even at the same address, is not mistaken for the old one.
    S3Camera* fresh = s3CreateCamera("X");
    // Even if fresh reuses c's address, it carries a new serial, so the old serial no longer
    // matches.
    EXPECT_FALSE(s3IsObjectAlive(fresh, cameraSerial));
    EXPECT_TRUE(alive(fresh));
}
