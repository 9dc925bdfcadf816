/*
 * Tests the time window. The window opens at the draw area's time. Applying a value sets the
 * scene's time object, or the data store's time when there is no scene, and cancel puts back the
 * value read on opening. Applying also updates the draw area time and the time used for material
 * lookups, and it rebuilds groups that an external generator made from the time. Refused values
 * only beep and change nothing. The test at the end builds a small store with a shell-script
 * generator to observe that rebuild.
 */
#include "app/core/time_window.h"

#include "main_commands_fixture.h"

#include "scenefile/generators.h"
#include "scenefile/reader.h"

#include <sys/stat.h>

namespace {

using TimeWindow = MainCommandTest;

float drawAreaTime() {
    return g3CurrentDrawareaRecord()->sceneTime;
}

TEST_F(TimeWindow, OpeningShowsTheDrawAreaTimeAndGivesAnUnsetOneZero) {
    // The draw area starts with its default time, and opening reports 0 and writes 0 into the draw
    // area.
    ASSERT_EQ(drawAreaTime(), G3Drawarea{}.sceneTime);
    EXPECT_EQ(timeWindowInitialValue(), 0);
    EXPECT_EQ(drawAreaTime(), 0.0f);
    g3CurrentDrawareaRecord()->sceneTime = 1987.75f; // a scene file may hold a fraction
    // 1987.75 becomes 1987: the fraction is dropped.
    EXPECT_EQ(timeWindowInitialValue(), 1987);
}

TEST_F(TimeWindow, RefusedValuesOnlyBeep) {
    S3Scene* scene = s3CreateDefaultScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(timeWindowApply(scene, 30).beep, false);
    const S3Time* time = scene->time;
    // -1 is below the range and TIME_WINDOW_LIMIT is just past it. Applying 30 again, the value
    // already set, is also refused. Each of the three beeps without touching the scene time, the
    // draw area or any message box.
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
    // TIME_WINDOW_LIMIT - 1 is accepted, so the limit itself is the first refused value.
    EXPECT_FALSE(timeWindowApply(scene, TIME_WINDOW_LIMIT - 1).beep);
}

TEST_F(TimeWindow, SceneWithoutATimeObjectGetsOne) {
    // A program scene is created without a time object, and applying a value creates a named one
    // for it.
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
        // A, B and C share T_SHARED, while D is left without a time.
        if (scenes.size() < 4) s3SetSceneTime(scenes.back(), shared);
    }
    const TimeApplyResult r = timeWindowApply(scenes[1], 40);
    EXPECT_TRUE(r.sceneChanged);
    EXPECT_EQ(shared->value, 40.0f);
    ASSERT_TRUE(shown(5364));
    const std::string text = textOf(5364);
    EXPECT_NE(text.find("T_SHARED"), std::string::npos) << text;
    // Applying to B changes the shared time, and the message names it with "2個", the count of the
    // other scenes that share it (A and C).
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
    // The opening value is read after the first apply, so it is 5, and the later apply of 20 is
    // what cancel has to undo.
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
    // A value read on opening that is out of range cannot be put back: cancel beeps, keeps 7 and
    // reports the illegal data.
    const TimeApplyResult r = timeWindowCancel(scene, -3);
    EXPECT_TRUE(r.beep);
    EXPECT_EQ(scene->time->value, 7.0f);
    EXPECT_NE(textOf(1326).find("Illegal Data (datebak)"), std::string::npos) << textOf(1326);
}

TEST_F(TimeWindow, GroupsMadeFromTheTimeAreRebuiltForTheTimeApplied) {
    // A store whose one generator lays a triangle at the height of the time it is given.
    testing_support::TempDir dir;
    // The store needs these three directories. EXT.TAB registers TIMED as a generator taking the
    // time.
    for (const char* d : {"bin", "ext", "temp"}) dir.mkdir(d);
    dir.write("bin/EXT.TAB", "EXT(TIMED, TIME);\n");
    // The script writes a triangle at z equal to its first argument into the file named by its
    // second argument.
    const std::string program = dir.write("ext/TIMED", "#!/bin/sh\nprintf 'V1=COORD(0,0,%s);V2=COORD(1,0,%s);"
                                                        "V3=COORD(1,1,%s);P1=VERTEX(V1);P2=VERTEX(V2);P3=VERTEX(V3);"
                                                        "F=FACE(P1,P2,P3);S=GROUP();GROUP_FACE(S,F);' "
                                                        "\"$1\" \"$1\" \"$1\" > \"$2\"\nexit 1\n");
    ::chmod(program.c_str(), 0755);
    // The settings file points the store at this directory, with the temp, bin and external paths
    // relative to it.
    clean.setOrvenEnv(dir.write("odbms.set", "HOME_PATH=" + dir.path() +
                                                 "\nTEMP_PATH=temp\nBIN_PATH=bin\nEXTERNAL_PATH=ext\n"));
    e3Reset();
    i3ResetGenerators();
    S3Scene* scene = s3CreateDefaultScene();
    // The time is set to 5 before the FILE statement runs, so the generator is called with 5.
    ASSERT_FALSE(timeWindowApply(scene, 5).beep);
    ASSERT_EQ(i3RunStatement("T=FILE(TIMED, TIME);"), 1);
    const D3Group* t = d3FindGroup("T");
    ASSERT_NE(t, nullptr);
    // Reads the z of the first point of the first face in the group the generator produced.
    auto height = [t] { return t->children.front()->child->faces.front()->points.front().z; };
    EXPECT_EQ(height(), 5);
    ASSERT_FALSE(timeWindowApply(scene, 18).beep);
    // The same group object remains and is rebuilt in place at the new height.
    EXPECT_EQ(d3FindGroup("T"), t);
    EXPECT_EQ(height(), 18);
    EXPECT_EQ(boxCount(), 0);
    i3ResetGenerators();
}

} // namespace
