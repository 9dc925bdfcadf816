/*
 * Runs scene statements through the statement fixture's run() and checks the objects they create,
 * looked up by kind and label through named(). TIME, CAMERA, LIGHT, LIGHTGROUP, EFFECT,
 * EFFECTGROUP, IMAGE and MODEL build objects that SCENE then refers to, and DELETE removes them
 * again. Reports are checked through the recorded codes and details and the shared state's message
 * boxes, and the last test loads a whole scene file through the data store.
 */
#include "scene_fixture.h"

#include "image/image_io.h"
#include "platform/paths.h"

// A second TIME with the same label replaces the value without a report, while a second CAMERA is
// refused as a duplicate and the first camera keeps its 13 values.
TEST_F(SceneStatementTest, TimeMayBeRedefinedCameraMayNot) {
    EXPECT_EQ(run("T=TIME(1);T=TIME(2.5);"), 1);
    EXPECT_EQ(named<S3Time>(I3K_TIME, "T")->value, 2.5f);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(run("C=CAMERA(1,2,3,4,5,6,0,0,1,45,1.5,0.5,500);C=CAMERA(0,0,0,0,0,0,0,0,0,0,0,0,0);"), 1);
    EXPECT_EQ(codes(), std::vector<int>{I3_ERR_DUPLICATE_NAME});
    EXPECT_EQ(errors[0].detail, "C");
    EXPECT_EQ(named<S3Camera>(I3K_CAMERA, "C")->values,
              (S3CameraValues{1, 2, 3, 4, 5, 6, 0, 0, 1, 45, 1.5, 0.5, 500}));
}

// The kind word is case-sensitive, so "parallel" gives the other kind, and an integer kind maps 0
// to program, 1 to parallel and anything else to other. Colour is clamped to 0..1, so 2 becomes 1
// and -1 becomes 0, while position and w pass through unchanged.
TEST_F(SceneStatementTest, LightKindsPositionAndClampedColour) {
    struct Case {
        const char* text;
        int kind;
        std::array<float, 7> values; // x y z w r g b
    } cases[] = {
        {"A=LIGHT(POINT,0,0,10,1,2,0.5,-1);", S3_LIGHT_POINT, {0, 0, 10, 1, 1, 0.5f, 0}},
        {"B=LIGHT(PARALLEL,1,2,3,0,0.1,0.2,0.3);", S3_LIGHT_PARALLEL, {1, 2, 3, 0, 0.1f, 0.2f, 0.3f}},
        {"C=LIGHT(parallel,0,0,1,0,1,1,1);", S3_LIGHT_OTHER, {0, 0, 1, 0, 1, 1, 1}},
        // The writer's integer kinds read back as themselves.
        {"D=LIGHT(1,0,0,1,0,1,1,1);", S3_LIGHT_PARALLEL, {0, 0, 1, 0, 1, 1, 1}},
        {"E=LIGHT(0,0,0,1,0,1,1,1);", S3_LIGHT_PROGRAM, {0, 0, 1, 0, 1, 1, 1}},
        {"F=LIGHT(7,0,0,1,0,1,1,1);", S3_LIGHT_OTHER, {0, 0, 1, 0, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(run(c.text), 1) << c.text;
        // Each statement's label is its first character, so every case reads back its own light.
        const S3Light* l = named<S3Light>(I3K_LIGHT, std::string(1, c.text[0]));
        ASSERT_NE(l, nullptr) << c.text;
        EXPECT_EQ(l->kind, c.kind) << c.text;
        EXPECT_EQ((std::array<float, 7>{l->x, l->y, l->z, l->w, l->r, l->g, l->b}), c.values) << c.text;
    }
    EXPECT_TRUE(errors.empty());
}

// Nine lights are listed; the group keeps eight and shows one warning box whose text carries the
// limit 8 from message 3397.
TEST_F(SceneStatementTest, LightGroupHoldsEightLightsAndReportsTheNinth) {
    std::string text, names;
    for (int i = 1; i <= 9; ++i) {
        text += "L" + std::to_string(i) + "=LIGHT(POINT,0,0,0,1,1,1,1);";
        names += (i > 1 ? "," : "") + ("L" + std::to_string(i));
    }
    EXPECT_EQ(run(text + "LG=LIGHTGROUP(" + names + ");"), 1);
    EXPECT_EQ(s3GetLightGroupCount(named<S3LightGroup>(I3K_LIGHTGROUP, "LG")), 8);
    ASSERT_EQ(state.ui.boxes.size(), 1u);
    EXPECT_NE(state.ui.boxes[0].text.find("8個"), std::string::npos);
}

// L1, listed before the undefined NOPE, is kept, and the group ends with one light; NOPE is the
// only report.
TEST_F(SceneStatementTest, LightGroupWithAnUndefinedLightKeepsTheOnesBefore) {
    EXPECT_EQ(run("L1=LIGHT(POINT,0,0,0,1,1,1,1);LG=LIGHTGROUP(L1,NOPE,L1);"), 1);
    EXPECT_EQ(codes(), std::vector<int>{I3_ERR_UNDEFINED_NAME});
    EXPECT_EQ(errors[0].detail, "NOPE");
    EXPECT_EQ(s3GetLightGroupCount(named<S3LightGroup>(I3K_LIGHTGROUP, "LG")), 1);
    // An empty group, as the writer writes one, is not an error.
    EXPECT_EQ(run("EMPTYLG=LIGHTGROUP();"), 1);
    EXPECT_EQ(s3GetLightGroupCount(named<S3LightGroup>(I3K_LIGHTGROUP, "EMPTYLG")), 0);
    EXPECT_EQ(errors.size(), 1u);
}

// SCENE takes kind, front image, back image, model, light group, effect group, camera and time, in
// that order. Blank arguments and undefined names leave the reference null without a report. MODEL
// loads the fixture's box.geo, giving the model its single group BOX.
TEST_F(SceneStatementTest, SceneTakesItsReferencesAndLeavesOutTheMissing) {
    EXPECT_EQ(run("T1=TIME(3);C1=CAMERA(1,1,1,0,0,0,0,0,1,60,1,1,100);L1=LIGHT(POINT,0,0,0,1,1,1,1);"
                  "LG1=LIGHTGROUP(L1);M1=MODEL(box.geo);S=SCENE(3D, , , M1, LG1, , C1, T1);"
                  "U=SCENE(IMAGE,NOIMG,NOIMG,NOMODEL,NOLG,NOEFFECT,NOCAM,NOTIME);"),
              1);
    EXPECT_TRUE(errors.empty());
    const S3Scene* s = named<S3Scene>(I3K_SCENE, "S");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->kind, S3_SCENE_3D);
    EXPECT_EQ(s->frontImage, nullptr);
    EXPECT_EQ(s->backImage, nullptr);
    EXPECT_EQ(s->model, named<S3Model>(I3K_MODEL, "M1"));
    EXPECT_EQ(s->lightGroup->name, "LG1");
    EXPECT_EQ(s->camera->name, "C1");
    EXPECT_EQ(s->time->name, "T1");
    ASSERT_EQ(s3GetModelGroups(s->model).size(), 1u);
    EXPECT_EQ(s3GetModelGroups(s->model)[0]->name, "BOX");
    const S3Scene* u = named<S3Scene>(I3K_SCENE, "U");
    EXPECT_EQ(u->kind, S3_SCENE_IMAGE);
    EXPECT_EQ(u->camera, nullptr);
    EXPECT_EQ(u->model, nullptr);
}

// MODEL and IMAGE naming missing files each report a failed creation. The loop defines one scene
// more than S3_MAX_SCENES allows, so only the last, S100 as the expected detail shows, fails;
// redefining S0 is then a duplicate.
TEST_F(SceneStatementTest, RefusedCreationsAndDuplicates) {
    EXPECT_EQ(run("M=MODEL(nothing.geo);I=IMAGE(nothing.sgi);"), 1);
    EXPECT_EQ(codes(), (std::vector<int>{I3_ERR_CREATE_FAILED, I3_ERR_CREATE_FAILED}));
    errors.clear();
    std::string text;
    for (int i = 0; i <= S3_MAX_SCENES; ++i)
        text += "S" + std::to_string(i) + "=SCENE(3D,,,,,,,);";
    EXPECT_EQ(run(text + "S0=SCENE(3D,,,,,,,);"), 1);
    EXPECT_EQ(codes(), (std::vector<int>{I3_ERR_CREATE_FAILED, I3_ERR_DUPLICATE_NAME}));
    EXPECT_EQ(errors[0].detail, "S100");
}

// A 2×2 SGI image written into odb/image/sgi is found from the bare name sky.sgi, the quotes
// around the name are removed, and BG, as SCENE's third argument, becomes the back image.
TEST_F(SceneStatementTest, ImageLoadsFromTheMasterImageDirectory) {
    RgbaImage picture;
    picture.width = picture.height = 2;
    picture.pixels.assign(4, packRgba(10, 20, 30));
    ASSERT_TRUE(WriteSgiImage(dir.file("odb/image/sgi/sky.sgi"), picture));
    EXPECT_EQ(run("BG=IMAGE(\"sky.sgi\");S=SCENE(3D,,BG,,,,,);"), 1);
    EXPECT_TRUE(errors.empty());
    const S3Scene* s = named<S3Scene>(I3K_SCENE, "S");
    ASSERT_NE(s->backImage, nullptr);
    EXPECT_EQ(s->backImage->image->width, 2);
    EXPECT_EQ(s->backImage->file, "sky.sgi");
}

// Deleting a scene frees the camera and time it used unless another scene still refers to them. C1
// is shared with S2 and stays. T1 was used only by S, so its label becomes undefined, and a later
// SCENE naming T1 gets a null time without a report.
TEST_F(SceneStatementTest, DeleteFreesSceneObjectsAndNamesComeFree) {
    EXPECT_EQ(run("C1=CAMERA(1,1,1,0,0,0,0,0,1,60,1,1,100);T1=TIME(1);S=SCENE(3D,,,,,,C1,T1);"
                  "S2=SCENE(3D,,,,,,C1,);DELETE(S);"),
              1);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(s3GetSceneCount(), 1);
    // C1 is still used by S2; T1 went with S, and its name no longer stands for anything.
    EXPECT_NE(named<S3Camera>(I3K_CAMERA, "C1"), nullptr);
    EXPECT_EQ(named<S3Time>(I3K_TIME, "T1"), nullptr);
    EXPECT_EQ(run("S3=SCENE(3D,,,,,,,T1);"), 1);
    EXPECT_EQ(named<S3Scene>(I3K_SCENE, "S3")->time, nullptr);
    // Deleting the camera clears the scene's reference to it.
    EXPECT_EQ(run("DELETE(C1);"), 1);
    EXPECT_EQ(named<S3Scene>(I3K_SCENE, "S2")->camera, nullptr);
    // The freed label C1 can be defined again without a duplicate report.
    EXPECT_EQ(run("C1=CAMERA(2,2,2,0,0,0,0,0,1,60,1,1,100);"), 1);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(run("DELETE(NOBODY);"), 1);
    EXPECT_EQ(codes(), std::vector<int>{I3_ERR_UNDEFINED_NAME});
}

// Deleting a model also removes the geometry groups that its file loaded.
TEST_F(SceneStatementTest, DeletingAModelDeletesItsGroups) {
    EXPECT_EQ(run("M1=MODEL(box.geo);"), 1);
    ASSERT_NE(d3FindGroup("BOX"), nullptr);
    EXPECT_EQ(run("DELETE(M1);"), 1);
    EXPECT_EQ(d3FindGroup("BOX"), nullptr);
}

// i3ResetReader drops the reader's record of which file each group came from, so i3ModelFilePath
// gives an empty path although the group is untouched.
TEST_F(SceneStatementTest, ReaderResetForgetsTheGeometryFilesReadForModels) {
    EXPECT_EQ(run("M1=MODEL(box.geo);"), 1);
    const D3Group* box = d3FindGroup("BOX");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(platform::fileNamePart(i3ModelFilePath(box)), "box.geo");
    i3ResetReader();
    // The group is still in the model, but no save may take it for the file any more.
    ASSERT_EQ(d3FindGroup("BOX"), box);
    EXPECT_EQ(i3ModelFilePath(box), "");
}

// 0x10 is read with its base prefix as 16, and the effects keep their listed order within the
// group.
TEST_F(SceneStatementTest, EffectsReadBackIntoTheirGroup) {
    EXPECT_EQ(run("E1=EFFECT(3);E2=EFFECT(0x10);EG=EFFECTGROUP(E1,E2);S=SCENE(3D,,,,,EG,,);"), 1);
    EXPECT_TRUE(errors.empty());
    const S3Scene* s = named<S3Scene>(I3K_SCENE, "S");
    ASSERT_NE(s->effectGroup, nullptr);
    ASSERT_EQ(s->effectGroup->effects.size(), 2u);
    EXPECT_EQ(s->effectGroup->effects[1]->value, 16);
}

// dbLoadScene finds "two" in the master collection's odb/scene directory without its extension,
// returns the number of scenes loaded and fills the list in file order; a name with no file
// returns 0.
TEST_F(SceneStatementTest, SceneFileLoadsThroughTheDataStore) {
    dir.write("odb/scene/two.scn",
              "C=CAMERA(1,1,1,0,0,0,0,0,1,60,1,1,100);\nA=SCENE(3D,,,,,,C,);\nB=SCENE(3D,,,,,,C,);\n");
    dbSetDB(3);
    std::vector<S3Scene*> scenes;
    EXPECT_EQ(dbLoadScene("two", &scenes), 2);
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[1]->name, "B");
    EXPECT_EQ(dbLoadScene("absent", &scenes), 0);
}
