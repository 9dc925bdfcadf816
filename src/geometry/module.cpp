/*
 * Registers geometry with the lifecycle: start-up passes only if d3Initialize returns 1, shutdown
 * runs d3Terminate, reset re-runs d3Initialize.
 */
#include "geometry/module.h"

#include "geometry/model.h"
#include "platform/lifecycle.h"

void d3RegisterModule() {
    lifecycle::registerModule({
        "geometry",
        {{"d3Initialize", [] { return d3Initialize() == 1; }, "ERROR!!! d3Initialize...\n", std::nullopt, -2, 500}},
        {{"d3Terminate", [] { d3Terminate(); }, 1300}},
        [] { d3Initialize(); },
    });
}
