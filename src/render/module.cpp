/*
 * Registers the renderer with the program's lifecycle: a start-up step that counts as passed only
 * when g3Initialize returns 1, a shutdown step and a reset.
 */
#include "render/module.h"

#include "platform/lifecycle.h"
#include "render/drawarea.h"

void g3RegisterModule() {
    lifecycle::registerModule({
        "render",
        {{"g3Initialize", [] { return g3Initialize() == 1; }, "ERROR!!! g3Initialize...\n", std::nullopt, -1, 300}},
        {{"g3Terminate", [] { g3Terminate(); }, 1200}},
        [] { g3Reset(); },
    });
}
