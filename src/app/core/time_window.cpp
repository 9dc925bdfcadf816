/*
 * Backs the time window: the value it opens with, applying a typed value, and restoring the
 * opening value on cancel. The time is read from the current draw area, the scene's time object or
 * the data store, in that order. Apply writes either the scene's time object (creating one when
 * missing) or the data store, and then always g3SetSceneTime.
 */
#include "app/core/time_window.h"

#include "env/store/datastore.h"
#include "env/config/message_catalogue.h"
#include "render/drawarea.h"
#include "render/scene_draw.h"
#include "scene/scene.h"

#include <string>

namespace {

// The time the window is about: the draw area's; without a draw area, the scene's or the data store's.
float currentTime(const S3Scene* scene) {
    if (const G3Drawarea* a = g3CurrentDrawareaRecord()) return a->sceneTime;
    if (scene && scene->time) return scene->time->value;
    return dbGetSceneTime();
}

// Counts the other scenes that share the same time object and so also see any change to it.
int otherScenesReferring(const S3Scene* scene, const S3Time* time) {
    int count = 0;
    for (int i = 0; i < s3GetSceneCount(); ++i) {
        const S3Scene* other = s3GetScene(i);
        if (other != scene && other->time == time) ++count;
    }
    return count;
}

} // namespace

int timeWindowInitialValue() {
    G3Drawarea* a = g3CurrentDrawareaRecord();
    if (!a) return 0;
    // A draw area whose time still equals a default-constructed G3Drawarea's is set to 0, and 0 is
    // returned.
    if (a->sceneTime == G3Drawarea{}.sceneTime) {
        g3SetSceneTime(0);
        return 0;
    }
    return static_cast<int>(a->sceneTime);
}

TimeApplyResult timeWindowApply(S3Scene* scene, int value) {
    TimeApplyResult result;
    const float time = static_cast<float>(value);
    // Negative values, values at or above TIME_WINDOW_LIMIT, and a value equal to the current time
    // all beep and change nothing.
    if (value < 0 || value >= TIME_WINDOW_LIMIT || time == currentTime(scene)) {
        result.beep = true;
        return result;
    }
    if (scene) {
        S3Time* object = s3GetSceneTime(scene);
        // A scene without a time object gets a newly named one before the value is set.
        if (!object) {
            object = s3CreateTime(s3NewTimeName());
            s3SetSceneTime(scene, object);
        }
        s3SetTime(object, time);
        result.sceneChanged = true;
        // Shared time objects trigger a catalogue message naming the object and the number of
        // other scenes.
        if (const int others = otherScenesReferring(scene, object); others > 0)
            z3Message(5364, object->name, others);
    } else {
        dbSetSceneTime(time);
    }
    // Groups made by generators from the time are rebuilt for it here.
    g3SetSceneTime(time);
    result.timeChanged = true;
    return result;
}

TimeApplyResult timeWindowCancel(S3Scene* scene, int openedValue) {
    // Nothing to do when the time is already the opening value. Otherwise the opening value is
    // applied again, and an apply that refuses reports an error.
    if (static_cast<float>(openedValue) == currentTime(scene)) return {};
    TimeApplyResult result = timeWindowApply(scene, openedValue);
    if (result.beep) ReportError(-17, "datebak");
    return result;
}
