// The scene model's change log: what undo puts back, and when it refuses.
#include "scene/change_log.h"

#include "scene_fixture.h"

namespace {

using SceneLog = SceneTest;

// Two scenes sharing a light; the second has a camera, light group and time of its own.
struct Table {
    S3Scene *first, *second;
    S3Camera* camera;
    S3LightGroup* group;
    S3Light *shared, *own;
    S3Time* time;
};

Table makeTable() {
    Table t{};
    t.shared = s3CreateLight("L1", S3_LIGHT_PARALLEL);
    t.own = s3CreateLight("L2", S3_LIGHT_POINT);
    S3LightGroup* firstGroup = s3CreateLightGroup("LG1");
    s3S35LightGroupLight(firstGroup, t.shared);
    t.group = s3CreateLightGroup("LG2");
    s3S35LightGroupLight(t.group, t.own);
    s3S35LightGroupLight(t.group, t.shared);
    t.camera = s3CreateCamera("CAM2");
    s3SetCamera(t.camera, {1, 2, 3, 0, 0, 0, 0, 0, 1, 45, 1.5, 0.1, 100});
    t.time = s3CreateTime("T2");
    s3SetTime(t.time, 12.5f);
    t.first = s3CreateScene("SCN1", S3_SCENE_3D);
    s3SetSceneLightGroup(t.first, firstGroup);
    t.second = s3CreateScene("SCN2", S3_SCENE_3D);
    s3SetSceneCamera(t.second, t.camera);
    s3SetSceneLightGroup(t.second, t.group);
    s3SetSceneTime(t.second, t.time);
    s3CreateScene("SCN3", S3_SCENE_OTHER);
    return t;
}

TEST_F(SceneLog, UndoOfADeletionPutsBackTheSceneAndWhatOnlyItHeld) {
    const Table t = makeTable();
    const std::uint64_t serial = t.second->serial;
    s3BeginChangeLog();
    ASSERT_EQ(s3DeleteScene(t.second), 1);
    std::unique_ptr<S3ChangeLog> log = s3EndChangeLog();
    ASSERT_TRUE(log);
    EXPECT_TRUE(log->scenesMoved());
    ASSERT_EQ(s3GetSceneCount(), 2);
    EXPECT_FALSE(s3IsObjectAlive(t.camera, t.camera->serial));
    EXPECT_TRUE(s3IsObjectAlive(t.shared, t.shared->serial));

    ASSERT_TRUE(log->undo());
    ASSERT_EQ(s3GetSceneCount(), 3);
    EXPECT_EQ(s3GetScene(1), t.second);
    EXPECT_TRUE(s3IsObjectAlive(t.second, serial));
    EXPECT_EQ(t.second->camera, t.camera);
    EXPECT_EQ(t.second->lightGroup, t.group);
    EXPECT_EQ(t.second->time, t.time);
    EXPECT_EQ(t.camera->values[9], 45);
    EXPECT_EQ(t.group->lights, (std::vector<S3Light*>{t.own, t.shared}));
    EXPECT_TRUE(s3IsObjectAlive(t.own, t.own->serial));
    EXPECT_EQ(t.time->value, 12.5f);

    ASSERT_TRUE(log->redo());
    EXPECT_EQ(s3GetSceneIndex(t.second), -1);
    EXPECT_FALSE(s3IsObjectAlive(t.own, t.own->serial));
    ASSERT_TRUE(log->undo());
    EXPECT_EQ(s3GetSceneIndex(t.second), 1);
}

TEST_F(SceneLog, ValuesComeBackAndAChangeOfNothingIsNoLog) {
    const Table t = makeTable();
    s3BeginChangeLog();
    s3SetTime(t.time, 12.5f);
    EXPECT_EQ(s3EndChangeLog(), nullptr);

    s3BeginChangeLog();
    s3BeginChangeLog(); // nested: one log
    s3SetTime(t.time, 40);
    EXPECT_EQ(s3EndChangeLog(), nullptr);
    S3Time* made = s3CreateTime(s3NewTimeName());
    s3SetSceneTime(t.first, made);
    std::unique_ptr<S3ChangeLog> log = s3EndChangeLog();
    ASSERT_TRUE(log);
    EXPECT_FALSE(log->scenesMoved());
    ASSERT_TRUE(log->undo());
    EXPECT_EQ(t.time->value, 12.5f);
    EXPECT_EQ(t.first->time, nullptr);
    EXPECT_FALSE(s3IsObjectAlive(made, made->serial));
    // The name counter is back too: the next time gets the name the undone one had.
    EXPECT_EQ(s3NewTimeName(), made->name);
}

TEST_F(SceneLog, AModelChangedOutsideTheLogIsNotOverwritten) {
    const Table t = makeTable();
    s3BeginChangeLog();
    ASSERT_EQ(s3DeleteScene(t.second), 1);
    std::unique_ptr<S3ChangeLog> deletion = s3EndChangeLog();
    // A scene made with no log open: the table is not as the log left it.
    s3CreateScene("SCN4", S3_SCENE_OTHER);
    EXPECT_FALSE(deletion->undo());
    EXPECT_EQ(s3GetSceneCount(), 3);
    EXPECT_EQ(s3GetSceneIndex(t.second), -1);

    // A record whose value a log changed, freed with no log open: the log refuses.
    S3Time* other = s3CreateTime("T9");
    s3BeginChangeLog();
    s3SetTime(other, 3);
    std::unique_ptr<S3ChangeLog> otherLog = s3EndChangeLog();
    ASSERT_TRUE(otherLog);
    ASSERT_EQ(s3DeleteTime(other), 1);
    EXPECT_FALSE(otherLog->undo());
}

TEST_F(SceneLog, EmptyingTheModelWhileALogIsOpenRecordsNothing) {
    const Table t = makeTable();
    s3BeginChangeLog();
    s3DeleteScene(t.second);
    s3Initialize();
    EXPECT_FALSE(s3ChangeLogOpen());
    EXPECT_EQ(s3EndChangeLog(), nullptr);
    EXPECT_EQ(s3GetSceneCount(), 0);
}

} // namespace
