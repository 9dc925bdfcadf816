#pragma once
// The feature modules of the application core. A module registers, in its install function, its
// commands (handlers and checks in the command registry), its timers, and its start-up, shutdown and
// reset steps; adding one means writing the module and adding it to the list in modules.cpp.

#include <vector>

class AppCore;

struct FeatureModule {
    const char* name;
    void (*install)(AppCore& core);
};

// Every core module, in the order they install.
const std::vector<FeatureModule>& coreModules();

// The modules' install functions (each in its own file).
void installFileCommands(AppCore& core);
void installViewCommands(AppCore& core);
void installSelectionCommands(AppCore& core);
void installSceneMenuCommands(AppCore& core);
void installEditCommands(AppCore& core);
void installSolidHelpTexts(AppCore& core);
