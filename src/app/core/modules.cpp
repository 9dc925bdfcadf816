/*
 * Lists the core feature modules by name with the function that installs each; the list is built
 * once, on the first call.
 */
#include "modules.h"

const std::vector<FeatureModule>& coreModules() {
    static const std::vector<FeatureModule> modules = {
        {"file", installFileCommands},
        {"view", installViewCommands},
        {"selection", installSelectionCommands},
        {"scene", installSceneMenuCommands},
        {"edit", installEditCommands},
        {"solids", installSolidHelpTexts},
    };
    return modules;
}
