#include "platform/timer.h"

#include "platform/lifecycle.h"

namespace {
ManualClock g_manual;
TimerBackend* g_timerBackend = &g_manual;
} // namespace

TimerBackend* uiSetTimerBackend(TimerBackend* backend) {
    TimerBackend* previous = g_timerBackend == &g_manual ? nullptr : g_timerBackend;
    g_timerBackend = backend ? backend : &g_manual;
    return previous;
}

ManualClock& uiManualClock() { return g_manual; }

void uiResetTimers() { g_manual = ManualClock{}; }

void platformRegisterModule() { lifecycle::registerModule({"platform", {}, {}, uiResetTimers}); }

bool uiSetTimer(int id, unsigned ms, TimerCallback callback) {
    return g_timerBackend->setTimer(id, ms, std::move(callback));
}

bool uiKillTimer(int id) { return g_timerBackend->killTimer(id); }

bool ManualClock::setTimer(int id, unsigned ms, TimerCallback callback) {
    if (!callback) return false;
    // A zero period would fire endlessly within one advance(); the desktop platform raises it too.
    unsigned period = ms == 0 ? 1 : ms;
    timers_[id] = Entry{period, now_ + period, std::move(callback)};
    return true;
}

bool ManualClock::killTimer(int id) { return timers_.erase(id) != 0; }

void ManualClock::advance(unsigned ms) {
    const std::uint64_t end = now_ + ms;
    for (;;) {
        // The earliest due timer; ties go to the lower id.
        auto next = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it)
            if (it->second.due <= end && (next == timers_.end() || it->second.due < next->second.due)) next = it;
        if (next == timers_.end()) break;
        now_ = next->second.due;
        const int id = next->first;
        next->second.due += next->second.period;
        TimerCallback callback = next->second.callback; // the callback may replace or kill its own entry
        callback(id);
    }
    now_ = end;
}
