/*
 * Tests the single-slot viewpoint backup. s3SaveViewpoint stores a camera's values and name,
 * s3RestoreViewpoint writes them back and empties the slot, and s3DiscardViewpoint empties it
 * without restoring. Saving into a full slot or restoring from an empty one returns 0 and raises
 * one box. A restore over a camera whose name was given by hand still returns 1, but raises a box.
 */
#include "scene_fixture.h"

namespace {
const S3CameraValues kView{1, 2, 3, 4, 5, 6, 0, 0, 1, 45, 1.5, 0.5, 5000};
const S3CameraValues kOther{9, 9, 9, 0, 0, 0, 0, 0, 1, 60, 1, 1, 10000};
} // namespace

TEST_F(SceneTest, ViewpointBackupSavesAndRestoresOnce) {
    S3Camera* cam = s3CreateCamera("CAM1");
    s3SetCamera(cam, kView);
    EXPECT_EQ(s3SaveViewpoint(cam), 1);
    EXPECT_TRUE(s3HasViewpointBackup());
    s3SetCamera(cam, kOther);
    // The name is changed too, to show that a restore brings back the saved name as well as the
    // values.
    cam->name = "CAM9";
    EXPECT_EQ(s3RestoreViewpoint(cam), 1);
    EXPECT_EQ(cam->values, kView);
    EXPECT_EQ(cam->name, "CAM1");
    EXPECT_FALSE(s3HasViewpointBackup());
    EXPECT_TRUE(boxes().empty());
}

TEST_F(SceneTest, SavingIntoAFullBackupChangesNothing) {
    S3Camera* cam = s3CreateCamera("CAM1");
    s3SetCamera(cam, kView);
    s3SaveViewpoint(cam);
    s3SetCamera(cam, kOther);
    // The slot already holds kView, so this save is refused and keeps it, as the restore below
    // confirms.
    EXPECT_EQ(s3SaveViewpoint(cam), 0);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].caption.find("3349"), std::string::npos) << boxes()[0].caption;
    s3RestoreViewpoint(cam);
    EXPECT_EQ(cam->values, kView);
}

TEST_F(SceneTest, RestoringFromAnEmptyBackupLeavesTheCamera) {
    S3Camera* cam = s3CreateCamera("CAM1");
    s3SetCamera(cam, kView);
    EXPECT_EQ(s3RestoreViewpoint(cam), 0);
    EXPECT_EQ(cam->values, kView);
    EXPECT_EQ(cam->name, "CAM1");
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, "視点バックアップがない");
    EXPECT_EQ(boxes()[0].caption, "災害発生 Dataope");
}

TEST_F(SceneTest, DiscardEmptiesTheBackup) {
    S3Camera* cam = s3CreateCamera("CAM1");
    s3SaveViewpoint(cam);
    // Discarding empties the slot without touching the camera, so the next save succeeds again.
    s3DiscardViewpoint();
    EXPECT_FALSE(s3HasViewpointBackup());
    EXPECT_EQ(s3SaveViewpoint(cam), 1);
}

TEST_F(SceneTest, RestoringOverAHandGivenCameraNameSaysSo) {
    S3Camera* cam = s3CreateCamera("VIEW");
    s3SaveViewpoint(cam);
    EXPECT_EQ(s3RestoreViewpoint(cam), 1);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].caption, "雨漏発生：Dataope");
    EXPECT_EQ(boxes()[0].text, "捨てようとする視点情報内容異常[VIEW](長さ4)");
}
