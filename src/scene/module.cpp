/*
 * Registers the scene module with the lifecycle: start-up and shutdown both run s3Initialize, and
 * reset also clears the scene date.
 */
#include "scene/module.h"

#include "platform/lifecycle.h"
#include "scene/scene.h"
#include "scene/scene_date.h"

void s3RegisterModule() {
    lifecycle::registerModule({
        "scene",
        {{"s3Initialize", [] { return s3Initialize() == 1; }, "ERROR!!! s3Initialize...\n", std::nullopt, -1, 200}},
        {{"s3Initialize", [] { s3Initialize(); }, 500}},
        [] {
            s3Initialize();
            s3ResetSceneDate();
        },
    });
}
