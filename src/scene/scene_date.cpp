/*
 * Keeps one scene date for the program run with a single change listener; a set that changes
 * nothing stays silent.
 */
#include "scene/scene_date.h"

namespace {

S3SceneDate& current() {
    static S3SceneDate date;
    return date;
}

std::function<void()>& listener() {
    static std::function<void()> l;
    return l;
}

} // namespace

S3SceneDate s3GetSceneDate() { return current(); }

void s3SetSceneDate(const S3SceneDate& date) {
    if (current() == date) return;
    current() = date;
    if (listener()) listener()();
}

void s3SetSceneDateListener(std::function<void()> l) { listener() = std::move(l); }

void s3ResetSceneDate() {
    // Goes back to the defaults without calling the listener.
    current() = S3SceneDate{};
}
