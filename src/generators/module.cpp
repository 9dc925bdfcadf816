/*
 * Registers the generators module, whose reset puts the shared generator request and line table
 * back to their defaults.
 */
#include "generators/module.h"

#include "generators/polyline.h"
#include "generators/solids.h"
#include "platform/lifecycle.h"

void generatorsRegisterModule() {
    lifecycle::registerModule({
        "generators",
        {},
        {},
        [] {
            generatorRequest() = GeneratorRequest{};
            lineTable() = LineTable{};
        },
    });
}
