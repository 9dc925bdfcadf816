/*
 * Keeps one process-wide list of modules, each with a name, startup and shutdown steps and an
 * optional reset. Registration order is list order. startupSteps and shutdownSteps gather the
 * steps of every module and stable-sort them by order. resetAllModules runs the resets in reverse
 * list order.
 */
#include "platform/lifecycle.h"

#include <algorithm>

namespace lifecycle {

namespace {

// Registration order matters: the libraries register bottom-up, and resets run top-down.
std::vector<Module>& modules() {
    // A function-local static is built on first use, so modules that register from static
    // initializers in other files find it ready.
    static std::vector<Module> registered;
    return registered;
}

std::vector<Module>::iterator find(const std::string& name) {
    auto& all = modules();
    return std::find_if(all.begin(), all.end(), [&](const Module& m) { return m.name == name; });
}

} // namespace

void registerModule(Module module) {
    auto it = find(module.name);
    if (it != modules().end())
        *it = std::move(module); // keeps its place: the order of the resets does not change
    else
        modules().push_back(std::move(module));
}

void unregisterModule(const std::string& name) {
    auto it = find(name);
    if (it != modules().end()) modules().erase(it);
}

bool isModuleRegistered(const std::string& name) { return find(name) != modules().end(); }

std::vector<std::string> registeredModules() {
    std::vector<std::string> names;
    for (const Module& m : modules()) names.push_back(m.name);
    return names;
}

void sortByOrder(std::vector<StartupStep>& steps) {
    // The sort is stable: steps with equal order keep the order of their modules' registration and
    // of each module's own list.
    std::stable_sort(steps.begin(), steps.end(),
                     [](const StartupStep& a, const StartupStep& b) { return a.order < b.order; });
}

void sortByOrder(std::vector<ShutdownStep>& steps) {
    std::stable_sort(steps.begin(), steps.end(),
                     [](const ShutdownStep& a, const ShutdownStep& b) { return a.order < b.order; });
}

std::vector<StartupStep> startupSteps() {
    std::vector<StartupStep> steps;
    for (const Module& m : modules()) steps.insert(steps.end(), m.startup.begin(), m.startup.end());
    sortByOrder(steps);
    return steps;
}

std::vector<ShutdownStep> shutdownSteps() {
    std::vector<ShutdownStep> steps;
    for (const Module& m : modules()) steps.insert(steps.end(), m.shutdown.begin(), m.shutdown.end());
    sortByOrder(steps);
    return steps;
}

void resetAllModules() {
    // A copy: a reset may register or unregister modules (a feature module closing itself).
    std::vector<std::function<void()>> resets;
    // With modules A then B registered, B's reset runs before A's; modules with no reset are
    // skipped.
    for (auto it = modules().rbegin(); it != modules().rend(); ++it)
        if (it->reset) resets.push_back(it->reset);
    for (const auto& reset : resets) reset();
}

} // namespace lifecycle
