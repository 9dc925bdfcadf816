/*
 * Adds a default scene (its index, or -1), or deletes the current scene unless it is the only one
 * and shows a neighbour.
 */
#include "scene_commands.h"

#include "render/scene_draw.h"
#include "scene/scene.h"

int appendNewScene() {
    S3Scene* scene = s3CreateDefaultScene();
    return scene ? s3GetSceneIndex(scene) : -1;
}

SceneDeleteResult deleteCurrentScene(int current) {
    S3Scene* scene = s3GetScene(current);
    if (!scene || s3GetSceneCount() <= 1) return {true, current};
    if (!s3DeleteScene(scene)) return {true, current};
    // Deleting scene 0 shows the new scene 0; deleting scene 3 shows scene 2.
    const int next = current > 0 ? current - 1 : 0;
    g3ApplyScene(s3GetScene(next));
    return {false, next};
}
