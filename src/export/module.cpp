/*
 * Adds the export module to the program lifecycle, with RegisterExporters as its start-up step.
 */
#include "export/module.h"

#include "export/export.h"
#include "platform/lifecycle.h"

void exportRegisterModule() {
    lifecycle::registerModule({
        "export",
        {{"RegisterExporters",
          [] {
              RegisterExporters();
              return true;
          },
          "", std::nullopt, -1, 110}},
        {},
        nullptr,
    });
}
