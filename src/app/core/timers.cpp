/*
 * Holds named repeating timers in a vector, found by a linear search on the name. start and stop
 * change the running flag and call the listener only when the flag really changes, so starting a
 * running timer tells nobody. tick runs the function whatever the flag.
 */
#include "app/core/timers.h"

#include <algorithm>

TimerRegistry::Timer* TimerRegistry::find(const std::string& name) {
    auto it = std::find_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.name == name; });
    return it == timers_.end() ? nullptr : &*it;
}

bool TimerRegistry::add(const std::string& name, int intervalMs, std::function<void()> tick) {
    if (name.empty() || intervalMs <= 0 || !tick) return false;
    // A known name is stopped first, so the listener hears its clock end before the interval and
    // tick change; it stays stopped.
    if (Timer* t = find(name)) {
        stop(name);
        t->intervalMs = intervalMs;
        t->tick = std::move(tick);
        return true;
    }
    timers_.push_back({name, intervalMs, std::move(tick), false});
    return true;
}

bool TimerRegistry::start(const std::string& name) {
    Timer* t = find(name);
    if (!t) return false;
    if (!t->running) {
        t->running = true;
        if (listener_) listener_(*t);
    }
    return true;
}

bool TimerRegistry::stop(const std::string& name) {
    Timer* t = find(name);
    if (!t) return false;
    if (t->running) {
        t->running = false;
        if (listener_) listener_(*t);
    }
    return true;
}

bool TimerRegistry::running(const std::string& name) const {
    auto it = std::find_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.name == name; });
    return it != timers_.end() && it->running;
}

bool TimerRegistry::tick(const std::string& name) {
    Timer* t = find(name);
    if (!t) return false;
    // A copy: the tick may stop or replace its own timer.
    const std::function<void()> tick = t->tick;
    tick();
    return true;
}

void TimerRegistry::stopAll() {
    // Each running timer goes through stop, so the listener hears every one end.
    for (Timer& t : timers_)
        if (t.running) stop(t.name);
}
