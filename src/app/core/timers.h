#pragma once
// Repeating timers of the feature modules (the walkthrough's frame clock, the command file's poll):
// registered here by name, started and stopped by the module's commands; the desktop window runs each
// running timer on its own clock, and anything without a window (tests, vistra-tool) ticks by hand.

#include <functional>
#include <string>
#include <vector>

class TimerRegistry {
public:
    struct Timer {
        std::string name;
        int intervalMs = 0;
        std::function<void()> tick;
        bool running = false;
    };

    // Registers (or replaces) a stopped timer. False for an empty name, a non-positive interval or
    // no tick.
    bool add(const std::string& name, int intervalMs, std::function<void()> tick);
    // False for a name nobody registered.
    bool start(const std::string& name);
    bool stop(const std::string& name);
    bool running(const std::string& name) const;
    // One tick now, whether running or not; false for an unknown name.
    bool tick(const std::string& name);
    const std::vector<Timer>& all() const { return timers_; }
    // Told of every start and stop (the window starts and stops its clocks there).
    void setListener(std::function<void(const Timer&)> listener) { listener_ = std::move(listener); }
    // Stops every timer (the document was replaced, or the program resets).
    void stopAll();

private:
    Timer* find(const std::string& name);
    std::vector<Timer> timers_;
    std::function<void(const Timer&)> listener_;
};
