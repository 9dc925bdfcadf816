#include "app/core/time_window.h"

#include "main_commands_fixture.h"

namespace {

using TimeWindow = MainCommandTest;

float drawAreaTime() {
    return g3CurrentDrawareaRecord()->sceneTime;
}

TEST_F(TimeWindow, OpeningShowsTheDrawAreaTimeAndGivesAnUnsetOneZero) {
    ASSERT_EQ(drawAreaTime(), G3Drawarea{}.sceneTime);
    EXPECT_EQ(timeWindowInitialValue(), 0);
    EXPECT_EQ(drawAreaTime(), 0.0f);
    g3CurrentDrawareaRecord()->sceneTime = 1987.75f; // a scene file may hold a fraction
    EXPECT_EQ(timeWindowInitialValue(), 1987);
}

TEST_F(TimeWindow, RefusedValuesOnlyBeep) {
    S3Scene* scene = s3CreateDefaultScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(timeWindowApply(scene, 30).beep, false);
    const S3Time* time = scene->time;
    for (int value : {-1, TIME_WINDOW_LIMIT, 30}) {
        SCOPED_TRACE(value);
        clean.ui.clear();
        const TimeApplyResult r = timeWindowApply(scene, value);
        EXPECT_TRUE(r.beep);
        EXPECT_FALSE(r.timeChanged);
        EXPECT_FALSE(r.sceneChanged);
        EXPECT_EQ(scene->time, time);
        EXPECT_EQ(time->value, 30.0f);
        EXPECT_EQ(drawAreaTime(), 30.0f);
        EXPECT_EQ(boxCount(), 0);
    }
    EXPECT_FALSE(timeWindowApply(scene, TIME_WINDOW_LIMIT - 1).beep);
}

TEST_F(TimeWindow, SceneWithoutATimeObjectGetsOne) {
    S3Scene* scene = s3CreateScene("S", S3_SCENE_PROGRAM);
    const TimeApplyResult r = timeWindowApply(scene, 12);
    EXPECT_FALSE(r.beep);
    EXPECT_TRUE(r.timeChanged);
    EXPECT_TRUE(r.sceneChanged);
    ASSERT_NE(scene->time, nullptr);
    EXPECT_EQ(scene->time->value, 12.0f);
    EXPECT_FALSE(scene->time->name.empty());
    EXPECT_EQ(drawAreaTime(), 12.0f);
    EXPECT_EQ(dbGetSceneTime(), 12.0f); // materials are looked up at the new time
    EXPECT_EQ(boxCount(), 0);
}

TEST_F(TimeWindow, SharedTimeObjectIsNamedWithTheNumberOfOtherScenes) {
    S3Time* shared = s3CreateTime("T_SHARED");
    std::vector<S3Scene*> scenes;
    for (const char* name : {"A", "B", "C", "D"}) {
        scenes.push_back(s3CreateScene(name, S3_SCENE_PROGRAM));
        if (scenes.size() < 4) s3SetSceneTime(scenes.back(), shared);
    }
    const TimeApplyResult r = timeWindowApply(scenes[1], 40);
    EXPECT_TRUE(r.sceneChanged);
    EXPECT_EQ(shared->value, 40.0f);
    ASSERT_TRUE(shown(5364));
    const std::string text = textOf(5364);
    EXPECT_NE(text.find("T_SHARED"), std::string::npos) << text;
    EXPECT_NE(text.find("2個"), std::string::npos) << text;

    clean.ui.clear();
    timeWindowApply(scenes[3], 41); // a time of its own
    EXPECT_FALSE(shown(5364));
    EXPECT_EQ(shared->value, 40.0f);
}

TEST_F(TimeWindow, WithoutASceneTheDataStoreTimeIsSet) {
    const TimeApplyResult r = timeWindowApply(nullptr, 2001);
    EXPECT_FALSE(r.beep);
    EXPECT_TRUE(r.timeChanged);
    EXPECT_FALSE(r.sceneChanged);
    EXPECT_TRUE(dbHasSceneTime());
    EXPECT_EQ(dbGetSceneTime(), 2001.0f);
    EXPECT_EQ(drawAreaTime(), 2001.0f);
}

TEST_F(TimeWindow, CancelPutsBackTheTimeReadOnOpening) {
    S3Scene* scene = s3CreateDefaultScene();
    ASSERT_FALSE(timeWindowApply(scene, 5).beep);
    const int opened = timeWindowInitialValue();
    ASSERT_EQ(opened, 5);
    ASSERT_FALSE(timeWindowApply(scene, 20).beep);

    const TimeApplyResult r = timeWindowCancel(scene, opened);
    EXPECT_FALSE(r.beep);
    EXPECT_TRUE(r.sceneChanged);
    EXPECT_EQ(scene->time->value, 5.0f);
    EXPECT_EQ(drawAreaTime(), 5.0f);

    // Unchanged since opening: nothing to put back.
    const TimeApplyResult again = timeWindowCancel(scene, opened);
    EXPECT_FALSE(again.beep);
    EXPECT_FALSE(again.timeChanged);
    EXPECT_FALSE(again.sceneChanged);
    EXPECT_EQ(boxCount(), 0);
}

TEST_F(TimeWindow, CancelReportsATimeThatCannotBePutBack) {
    S3Scene* scene = s3CreateDefaultScene();
    ASSERT_FALSE(timeWindowApply(scene, 7).beep);
    const TimeApplyResult r = timeWindowCancel(scene, -3);
    EXPECT_TRUE(r.beep);
    EXPECT_EQ(scene->time->value, 7.0f);
    EXPECT_NE(textOf(1326).find("Illegal Data (datebak)"), std::string::npos) << textOf(1326);
}

} // namespace
