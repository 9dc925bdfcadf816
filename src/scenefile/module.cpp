/*
 * Hooks the statement reader into the program lifecycle: one start-up step registers the loaders,
 * two shutdown steps reset the reader, and the reset hook clears it.
 */
#include "scenefile/module.h"

#include "platform/lifecycle.h"
#include "scenefile/reader.h"
#include "scenefile/scene_file.h"

void i3RegisterModule() {
    lifecycle::registerModule({
        "scenefile",
        {{"i3RegisterLoaders",
          [] {
              // The step returns true whatever the registration does, so this start-up step never
              // reports failure.
              i3RegisterLoaders();
              return true;
          },
          "", std::nullopt, -1, 100}},
        {
            {"RESET()", [] { i3RunStatement("RESET();"); }, 400},
            {"i3ResetReader", [] { i3ResetReader(); }, 1100},
        },
        [] { i3ResetReader(); },
    });
}
