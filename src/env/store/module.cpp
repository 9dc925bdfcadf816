/*
 * Hooks the data store into the program's lifecycle. It registers one module record holding
 * start-up steps that select and open each of slots 0 to 3, four shutdown actions, and dbReset as
 * the reset action.
 */
#include "env/store/module.h"

#include "env/config/message_catalogue.h"
#include "env/store/datastore.h"
#include "env/store/datastore_images.h"
#include "platform/lifecycle.h"

#include <cstdio>

namespace {

// A start-up step whose failure shows text in a box; it has no detail.
lifecycle::StartupStep box(std::string name, std::function<bool()> run, std::string text, int code, int order) {
    return {std::move(name), std::move(run), std::move(text), std::nullopt, code, order};
}

// The master collection's steps report instead of showing a box.
lifecycle::StartupStep report(std::string name, std::function<bool()> run, std::string detail, int code,
                              int order) {
    // The box text stays empty, and the detail is carried instead.
    return {std::move(name), std::move(run), "", std::move(detail), code, order};
}

// At shutdown, selects each slot from 0 to 3 in turn and then calls dbExit once.
void selectEverySlot() {
    for (int slot = 0; slot <= 3; ++slot) {
        if (!dbSetDB(slot)) {
            char detail[32];
            std::snprintf(detail, sizeof detail, "dbSetDB( %d )", slot);
            // A failed selection is reported with code -10 and the slot number, and the loop goes
            // on with the next slot.
            ReportError(-10, detail);
        }
    }
    if (!dbExit()) ReportError(-10, "dbExit()");
}

} // namespace

void dbRegisterModule() {
    // Each dbOpen(n) step's order number comes right after that of its dbSetDB(n) step, and a step
    // succeeds only when its call returns exactly 1. Among the shutdown actions, clearing the user
    // geometry directory has the lowest order number and releasing the scene time the highest.
    lifecycle::registerModule({
        "store",
        {
            // Slot 0 is selected before the geometry model starts, the rest after it.
            box("dbSetDB(0)", [] { return dbSetDB(0) == 1; }, "ERROR!!! dbSetDB( 0 )...\n", -10, 400),
            box("dbInitialize", [] { return dbInitialize() == 1; }, "ERROR!!! dbInitialize...\n", -4, 600),
            box("dbOpen(0)", [] { return dbOpen(0) == 1; }, "ERROR!!! dbOpenScene...\n", -5, 700),
            box("dbSetDB(1)", [] { return dbSetDB(1) == 1; }, "ERROR!!! dbSetDB( 1 )...\n", -10, 800),
            box("dbOpen(1)", [] { return dbOpen(1) == 1; }, "ERROR!!! dbOpenGeometry...\n", -6, 900),
            box("dbSetDB(2)", [] { return dbSetDB(2) == 1; }, "ERROR!!! dbSetDB( 2 )...\n", -10, 1000),
            box("dbOpen(2)", [] { return dbOpen(2) == 1; }, "ERROR!!! dbOpenMaterial...\n", -7, 1100),
            report("dbSetDB(3)", [] { return dbSetDB(3) == 1; }, "dbSetDB( 3 )", -10, 1200),
            report("dbOpen(3)", [] { return dbOpen(3) == 1; }, "orvenimage", -8, 1300),
        },
        {
            {"dbSetUserGeometryDirectory", [] { dbSetUserGeometryDirectory(std::nullopt); }, 600},
            {"dbExit", selectEverySlot, 700},
            {"dbReleaseTextures", [] { dbReleaseTextures(); }, 800},
            {"dbReleaseSceneTime", [] { dbReleaseSceneTime(); }, 1400},
        },
        [] { dbReset(); },
    });
}
