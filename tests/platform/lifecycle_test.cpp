/*
 * Tests the lifecycle module registry: modules carry startup steps, shutdown steps and an optional
 * reset, and the registry orders steps across all modules by their numeric key. Each test
 * registers modules whose names start with t. and compares only step names with that prefix, so
 * modules registered elsewhere in the program do not disturb the comparison. Registered
 * unregisters its modules when a test ends.
 */
#include "platform/lifecycle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Modules registered by one test, and forgotten again at its end: their steps hold the test's locals.
struct Registered {
    std::vector<std::string> names;
    ~Registered() {
        for (const std::string& name : names) lifecycle::unregisterModule(name);
    }
    // Takes the name before the module is moved into the registry, since module is moved-from
    // afterwards.
    void add(lifecycle::Module module) {
        names.push_back(module.name);
        lifecycle::registerModule(std::move(module));
    }
};

std::vector<std::string> startupNames(const std::string& prefix) {
    std::vector<std::string> names;
    for (const auto& step : lifecycle::startupSteps())
        if (step.name.rfind(prefix, 0) == 0) names.push_back(step.name);
    return names;
}

std::vector<std::string> shutdownNames(const std::string& prefix) {
    std::vector<std::string> names;
    for (const auto& step : lifecycle::shutdownSteps())
        if (step.name.rfind(prefix, 0) == 0) names.push_back(step.name);
    return names;
}

lifecycle::StartupStep start(const std::string& name, int order) {
    // Builds a startup step whose action always succeeds; only its name and order key matter to
    // these tests.
    return {name, [] { return true; }, "", std::nullopt, -1, order};
}

} // namespace

TEST(Lifecycle, StepsRunByKeyAndEqualKeysInRegistrationOrder) {
    Registered modules;
    modules.add({"t.upper", {start("t.c", 300), start("t.a", 100)}, {{"t.z", nullptr, 20}}, nullptr});
    modules.add({"t.lower", {start("t.b", 200), start("t.a2", 100)}, {{"t.y", nullptr, 10}, {"t.x", nullptr, 20}},
                 nullptr});
    // Startup keys are 100, 100, 200, 300, and t.a precedes t.a2 because t.upper was registered
    // first; shutdown keys 10, 20, 20 put t.y first and t.z before t.x by the same rule.
    EXPECT_EQ(startupNames("t."), (std::vector<std::string>{"t.a", "t.a2", "t.b", "t.c"}));
    EXPECT_EQ(shutdownNames("t."), (std::vector<std::string>{"t.y", "t.z", "t.x"}));
}

TEST(Lifecycle, RegisteringAModuleAgainReplacesItsSteps) {
    Registered modules;
    int resets = 0;
    for (int i = 0; i < 2; ++i)
        modules.add({"t.twice", {start("t.step", 100)}, {{"t.stop", nullptr, 100}}, [&] { ++resets; }});
    EXPECT_EQ(startupNames("t."), std::vector<std::string>{"t.step"});
    EXPECT_EQ(shutdownNames("t."), std::vector<std::string>{"t.stop"});
    lifecycle::resetAllModules();
    // The second registration replaced the first, so only one reset is left to run.
    EXPECT_EQ(resets, 1);

    // A new registration under the same name is the one that counts.
    modules.add({"t.twice", {start("t.other", 100)}, {}, nullptr});
    EXPECT_EQ(startupNames("t."), std::vector<std::string>{"t.other"});
    EXPECT_TRUE(shutdownNames("t.").empty());
}

TEST(Lifecycle, ResetsRunOnceEachTheLastRegisteredFirst) {
    Registered modules;
    std::vector<std::string> order;
    for (const char* name : {"t.low", "t.none", "t.mid", "t.high"}) {
        std::function<void()> reset;
        if (std::string(name) != "t.none") reset = [&order, name] { order.push_back(name); };
        modules.add({name, {}, {}, reset});
    }
    // Registering a lower module again does not move it up.
    modules.add({"t.low", {}, {}, [&order] { order.push_back("t.low"); }});
    lifecycle::resetAllModules();
    // t.none has no reset and is skipped; the others run newest first, and t.low stays last
    // despite being registered again.
    EXPECT_EQ(order, (std::vector<std::string>{"t.high", "t.mid", "t.low"}));
}

TEST(Lifecycle, AnUnregisteredModuleLeavesNoStepsBehind) {
    bool reset = false;
    lifecycle::registerModule({"t.window", {start("t.open", 100)}, {{"t.close", nullptr, 100}}, [&] { reset = true; }});
    EXPECT_TRUE(lifecycle::isModuleRegistered("t.window"));
    lifecycle::unregisterModule("t.window");
    lifecycle::unregisterModule("t.window"); // unknown now: nothing happens
    EXPECT_FALSE(lifecycle::isModuleRegistered("t.window"));
    EXPECT_TRUE(startupNames("t.").empty());
    EXPECT_TRUE(shutdownNames("t.").empty());
    lifecycle::resetAllModules();
    // Unregistering also dropped the reset, so resetAllModules no longer calls it.
    EXPECT_FALSE(reset);
}
