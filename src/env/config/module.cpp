#include "env/config/module.h"

#include "env/config/environment.h"
#include "env/config/handover.h"
#include "env/config/message_catalogue.h"
#include "platform/lifecycle.h"

void e3RegisterModule() {
    lifecycle::registerModule({
        "config",
        {},
        {
            {"e3ClearEnv", [] { e3ClearEnv(); }, 300},
            // Late: the data store's shutdown still reports through the catalogue.
            {"z3FreeMessage", [] { z3FreeMessage(); }, 900},
        },
        [] {
            e3Reset();
            z3Reset();
            handoverReset();
        },
    });
}
