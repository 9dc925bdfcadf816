/*
 * Tests the scene-list commands and the background and foreground picture commands. Each command
 * runs against the scene model and the draw area record, and the test then checks both. The
 * SceneImages fixture registers image loaders and writes tiny 2 x 1 SGI pictures with alpha into a
 * temporary directory, so every load reads a real file. A foreground is made from the background:
 * its name gets an "f" before each dot and every pixel gets alpha 128. With a scene, the scene
 * holds both pictures. Without a scene, only the draw area holds them, and resetSceneImages lets
 * go of them.
 */
#include "scene_commands.h"
#include "scene_images.h"

#include "image/image_io.h"
#include "main_commands_fixture.h"
#include "render/scene_draw.h"
#include "scenefile/scene_file.h"

namespace {

using SceneCommands = MainCommandTest;

// Collects the scene names in index order, so a test can compare the whole remaining list after a
// deletion in one check.
std::vector<std::string> sceneNames() {
    std::vector<std::string> names;
    for (int i = 0; i < s3GetSceneCount(); ++i)
        names.push_back(s3GetScene(i)->name);
    return names;
}

TEST_F(SceneCommands, NewSceneIsAppendedWithTheDefaults) {
    s3CreateScene("FIRST", S3_SCENE_3D);
    // With "FIRST" at index 0, the new scene getting index 1 shows it is appended at the end and
    // not inserted.
    const int index = appendNewScene();
    ASSERT_EQ(index, 1);
    const S3Scene* scene = s3GetScene(index);
    // The appended scene is of program kind, even though the existing scene is 3D, and it comes
    // with its own camera, light group and a time at zero.
    EXPECT_EQ(scene->kind, S3_SCENE_PROGRAM);
    EXPECT_NE(scene->camera, nullptr);
    EXPECT_NE(scene->lightGroup, nullptr);
    ASSERT_NE(scene->time, nullptr);
    EXPECT_EQ(scene->time->value, 0.0f);
}

TEST_F(SceneCommands, TheOnlySceneIsNotDeleted) {
    s3CreateScene("ONLY", S3_SCENE_3D);
    const SceneDeleteResult r = deleteCurrentScene(0);
    EXPECT_TRUE(r.beep);
    EXPECT_EQ(r.current, 0);
    EXPECT_EQ(sceneNames(), std::vector<std::string>{"ONLY"});
    // A lone scene is never deleted, even when the current index passed in is past the end of the
    // list.
    EXPECT_TRUE(deleteCurrentScene(5).beep);
}

TEST_F(SceneCommands, DeletingAScenePicksTheOneBeforeAndShowsIt) {
    struct Case {
        int current;
        int next;
        std::vector<std::string> left;
    };
    // Each case gives the deleted index, the expected new current index and the names left. For
    // example, deleting 1 from A, B, C leaves A, C and picks 0. Deleting 0 has no scene before it,
    // so 0 stays current, which is now B. Deleting 2 picks 1, which is B.
    for (const Case& c : {Case{1, 0, {"A", "C"}}, Case{0, 0, {"B", "C"}}, Case{2, 1, {"A", "B"}}}) {
        SCOPED_TRACE(c.current);
        // The stores are reset at the start of each case, so every case starts from the same three
        // fresh scenes.
        s3Initialize();
        g3ResetScene();
        for (const char* name : {"A", "B", "C"})
            s3CreateScene(name, S3_SCENE_3D);
        S3Time* stamp = s3CreateTime("T");
        s3SetTime(stamp, 77);
        // The time goes to the scene that will be current, found in the list before the deletion.
        // That is index c.next, shifted by one when it is at or past the deleted index. For case
        // {0, 0}, index 0 is shifted to 1, which is B. For case {2, 1}, 1 is below 2, so index 1
        // is used, which is also B.
        s3SetSceneTime(s3GetScene(c.next + (c.next >= c.current ? 1 : 0)), stamp);
        const SceneDeleteResult r = deleteCurrentScene(c.current);
        EXPECT_FALSE(r.beep);
        EXPECT_EQ(r.current, c.next);
        EXPECT_EQ(sceneNames(), c.left);
        // Only the new current scene carries time 77, so the draw area reading 77 proves that this
        // scene was put on show.
        EXPECT_EQ(g3CurrentDrawareaRecord()->sceneTime, 77.0f); // the draw area shows the new current one
    }
}

// ---------------------------------------------------------------------------------------------------
// Background and foreground

struct SceneImages : MainCommandTest {
    // One directory per test keeps the pictures written by different tests apart.
    testing_support::TempDir dir;

    void SetUp() override {
        MainCommandTest::SetUp();
        i3RegisterLoaders(); // scene images are read through the data store, as in the program
    }

    // A 2 x 1 SGI picture with alpha; its path.
    std::string picture(const std::string& name, std::uint32_t left, std::uint32_t right) const {
        RgbaImage image;
        image.width = 2;
        image.height = 1;
        image.pixels = {left, right};
        const std::string path = dir.file(name);
        // The channel count 4 writes the alpha too. EXPECT is used instead of ASSERT because a
        // gtest fatal assertion cannot be used in a function that returns a value.
        EXPECT_TRUE(WriteSgiImage(path, image, 4));
        return path;
    }
};

TEST(ForegroundName, FAlwaysGoesBeforeEachDotOfTheFileName) {
    // An "f" goes in before every dot, or at the end if the name has no dot, so an empty name
    // becomes "f".
    const std::pair<const char*, const char*> names[] = {
        {"sky.sgi", "skyf.sgi"}, {"a.b.sgi", "af.bf.sgi"}, {"IMG3", "IMG3f"}, {".sgi", "f.sgi"}, {"", "f"}};
    for (const auto& [name, expected] : names)
        EXPECT_EQ(foregroundNameFor(name), expected) << name;
    // For a path, only the last component changes: the dots in "v1.2" stay, a backslash also ends
    // a directory, and an empty path stays empty.
    const std::pair<const char*, const char*> paths[] = {{"/data/v1.2/sky.sgi", "/data/v1.2/skyf.sgi"},
                                                         {"sky.sgi", "skyf.sgi"},
                                                         {"img\\a.b.jpg", "img\\af.bf.jpg"},
                                                         {"/data/sky", "/data/skyf"},
                                                         {"", ""}};
    for (const auto& [path, expected] : paths)
        EXPECT_EQ(foregroundPathFor(path), expected) << path;
}

TEST_F(SceneImages, BackgroundFromAFileIsTheScenesAndTheDrawAreasAndGoesAgain) {
    S3Scene* scene = s3CreateDefaultScene();
    const std::string path = picture("sky.sgi", packRgba(10, 20, 30), packRgba(40, 50, 60));
    // The flag is cleared first, so the check below shows that the load itself turns the
    // background on.
    g3ClearFlag(G3_FLAG_BACKGROUND);
    ASSERT_TRUE(setBackgroundFromFile(scene, path));
    ASSERT_NE(scene->backImage, nullptr);
    EXPECT_EQ(scene->backImage->file, path);
    EXPECT_EQ(g3GetBackImage(), scene->backImage->image.get());
    // Pixel (1, 0) is the right-hand pixel written by picture(), so the draw area shows the
    // decoded file itself.
    EXPECT_EQ(g3GetBackImage()->at(1, 0), packRgba(40, 50, 60));
    EXPECT_EQ(g3GetFlag(G3_FLAG_BACKGROUND), 1);

    // A failed load keeps the earlier background and its file name.
    EXPECT_FALSE(setBackgroundFromFile(scene, dir.file("missing.sgi")));
    EXPECT_EQ(scene->backImage->file, path);

    EXPECT_TRUE(deleteBackground(scene));
    EXPECT_EQ(scene->backImage, nullptr);
    EXPECT_EQ(g3GetBackImage(), nullptr);
    // The second delete finds nothing and reports false.
    EXPECT_FALSE(deleteBackground(scene));
}

TEST_F(SceneImages, WithoutASceneOnlyTheDrawAreaShowsThePictures) {
    const std::string path = picture("ground.sgi", packRgba(1, 2, 3), packRgba(4, 5, 6));
    ASSERT_TRUE(setBackgroundFromFile(nullptr, path));
    ASSERT_NE(g3GetBackImage(), nullptr);
    EXPECT_EQ(g3GetBackImage()->width, 2);
    // A scene-less load creates no scene: the picture lives only in the draw area.
    EXPECT_EQ(s3GetSceneCount(), 0);

    const ForegroundMade made = makeForegroundFromBackground(nullptr);
    ASSERT_TRUE(made.made);
    // The foreground file is named from the background's path, in the same directory.
    EXPECT_EQ(made.file, dir.file("groundf.sgi"));
    ASSERT_NE(g3GetForeImage(), nullptr);
    EXPECT_EQ(alphaOf(g3GetForeImage()->at(0, 0)), 128u);

    EXPECT_TRUE(deleteForeground(nullptr));
    EXPECT_EQ(g3GetForeImage(), nullptr);
    EXPECT_TRUE(deleteBackground(nullptr));
    EXPECT_EQ(g3GetBackImage(), nullptr);
    EXPECT_FALSE(deleteBackground(nullptr));
}

TEST_F(SceneImages, ResetLetsGoOfThePicturesHeldWithoutASceneAndNothingShowsThemAfter) {
    ASSERT_TRUE(setBackgroundFromFile(nullptr, picture("ground.sgi", packRgba(1, 2, 3), packRgba(4, 5, 6))));
    ASSERT_TRUE(makeForegroundFromBackground(nullptr).made);
    ASSERT_NE(g3GetForeImage(), nullptr);

    resetSceneImages();
    EXPECT_EQ(g3GetBackImage(), nullptr);
    EXPECT_EQ(g3GetForeImage(), nullptr);
    EXPECT_FALSE(saveForegroundAsSgi(nullptr, dir.file("left.sgi")));
    // The UI record is emptied, so the check below sees only what the failed make call showed.
    clean.ui.clear();
    EXPECT_FALSE(makeForegroundFromBackground(nullptr).made);
    // With the held background released, making a foreground fails with the same message that a
    // scene without a background gets.
    EXPECT_TRUE(shown(3314));

    // A scene's picture is the scene model's: the reset leaves it shown.
    S3Scene* scene = s3CreateDefaultScene();
    ASSERT_TRUE(setBackgroundFromFile(scene, picture("sky.sgi", packRgba(1, 1, 1), packRgba(2, 2, 2))));
    resetSceneImages();
    // A picture the scene owns survives the reset because the draw area still points at the
    // scene's image.
    EXPECT_EQ(g3GetBackImage(), scene->backImage->image.get());
}

TEST_F(SceneImages, ForegroundNeedsABackgroundAndNoForeground) {
    S3Scene* scene = s3CreateDefaultScene();
    EXPECT_FALSE(makeForegroundFromBackground(scene).made);
    EXPECT_TRUE(shown(3314));
    EXPECT_EQ(scene->frontImage, nullptr);

    ASSERT_TRUE(setBackgroundFromFile(scene, picture("sky.sgi", packRgba(1, 1, 1), packRgba(2, 2, 2))));
    ASSERT_TRUE(loadForegroundFromFile(scene, picture("tree.sgi", packRgba(9, 9, 9, 0), packRgba(9, 9, 9))));
    S3Image* front = scene->frontImage;
    clean.ui.clear();
    // An existing foreground blocks a new one: a different message is shown, and the loaded
    // foreground stays on both the scene and the draw area.
    EXPECT_FALSE(makeForegroundFromBackground(scene).made);
    EXPECT_TRUE(shown(3315));
    EXPECT_FALSE(shown(3314));
    EXPECT_EQ(scene->frontImage, front);
    EXPECT_EQ(g3GetForeImage(), front->image.get());
}

TEST_F(SceneImages, ForegroundIsAHalfTransparentCopyNamedAfterTheBackground) {
    S3Scene* scene = s3CreateDefaultScene();
    // The left pixel is opaque and the right one fully transparent. Both come out at alpha 128, so
    // the alpha is replaced rather than scaled, and the colour channels stay as they were.
    const std::uint32_t left = packRgba(200, 100, 50, 255), right = packRgba(7, 8, 9, 0);
    const std::string path = picture("sky.sgi", left, right);
    ASSERT_TRUE(setBackgroundFromFile(scene, path));
    g3ClearFlag(G3_FLAG_FOREGROUND);

    const ForegroundMade made = makeForegroundFromBackground(scene);
    ASSERT_TRUE(made.made);
    ASSERT_NE(scene->frontImage, nullptr);
    // The foreground's name follows the background's name through foregroundNameFor, and its file
    // follows the background's path.
    EXPECT_EQ(made.name, foregroundNameFor(scene->backImage->name));
    EXPECT_EQ(scene->frontImage->name, made.name);
    EXPECT_EQ(made.file, dir.file("skyf.sgi"));
    EXPECT_EQ(scene->frontImage->file, made.file);
    const RgbaImage& fore = *scene->frontImage->image;
    EXPECT_EQ(fore.at(0, 0), packRgba(200, 100, 50, 128));
    EXPECT_EQ(fore.at(1, 0), packRgba(7, 8, 9, 128));
    EXPECT_EQ(scene->backImage->image->at(0, 0), left); // the background stays as it was
    EXPECT_EQ(g3GetForeImage(), &fore);
    EXPECT_EQ(g3GetFlag(G3_FLAG_FOREGROUND), 1);

    // Saved as SGI with its alpha; the scene then refers to the saved file.
    const std::string saved = dir.file("saved.sgi");
    ASSERT_TRUE(saveForegroundAsSgi(scene, saved));
    // Saving repoints the scene's foreground at the new file, and reading that file back shows the
    // alpha of 128 was kept.
    EXPECT_EQ(scene->frontImage->file, saved);
    const auto back = ReadSgiImage(saved);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->at(1, 0), packRgba(7, 8, 9, 128));

    ASSERT_TRUE(deleteForeground(scene));
    // After the foreground is deleted, there is nothing left to save.
    EXPECT_FALSE(saveForegroundAsSgi(scene, dir.file("none.sgi")));
}

} // namespace
