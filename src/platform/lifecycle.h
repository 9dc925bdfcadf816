#pragma once
// The lifecycle registry: what each module does when the program starts, when it stops, and to
// forget its process-wide state. Every library registers its steps here in one place (its
// module.cpp), and so can a feature module of the application; the start-up code only runs what is
// registered, in the order of the steps' keys. Data only: the registry knows no module.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lifecycle {

// One start-up step. On failure the program shows a box captioned "Error" with `failureText` (or,
// when `reportDetail` is set, error report -10 with that detail and no box) and ends with `exitCode`.
struct StartupStep {
    std::string name;
    std::function<bool()> run; // true when the step succeeded
    std::string failureText;
    std::optional<std::string> reportDetail;
    int exitCode = -1;
    int order = 0; // steps run by increasing key; equal keys in registration order
};

// One shutdown step; shutdown steps cannot fail (each reports its own trouble).
struct ShutdownStep {
    std::string name;
    std::function<void()> run;
    int order = 0;
};

// A module's whole registration. `reset` forgets every piece of the module's process-wide state
// (as if the process had just started), but keeps the hooks that other modules plugged into it:
// those are wiring, put in place once by a start-up step.
struct Module {
    std::string name;
    std::vector<StartupStep> startup;
    std::vector<ShutdownStep> shutdown;
    std::function<void()> reset; // may be empty for a module without state
};

// Registers a module; registering a name again replaces its earlier registration, so that a module
// registered twice never runs its steps twice.
void registerModule(Module module);
// Forgets a module's registration (a feature module that goes away); nothing for an unknown name.
void unregisterModule(const std::string& name);
bool isModuleRegistered(const std::string& name);
// The names of the registered modules, in registration order.
std::vector<std::string> registeredModules();

// Every registered start-up step, sorted by key (stable).
std::vector<StartupStep> startupSteps();
// Every registered shutdown step, sorted by key (stable).
std::vector<ShutdownStep> shutdownSteps();
// Sorts steps by key, keeping the given order among equal keys.
void sortByOrder(std::vector<StartupStep>& steps);
void sortByOrder(std::vector<ShutdownStep>& steps);

// Runs the reset of every registered module, the last registered first (a higher module lets go of
// what it holds of a lower one before the lower one forgets it).
void resetAllModules();

} // namespace lifecycle
