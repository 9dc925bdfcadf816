#pragma once
// Repeating window timers: a timer fires every `ms` milliseconds until it is killed; setting an id
// that is already running restarts it with the new period and callback.
// The desktop program installs a QTimer backend; tests drive a manual clock.

#include <cstdint>
#include <functional>
#include <map>

using TimerCallback = std::function<void(int id)>;

class TimerBackend {
public:
    virtual ~TimerBackend() = default;
    virtual bool setTimer(int id, unsigned ms, TimerCallback callback) = 0;
    virtual bool killTimer(int id) = 0;
};

// Installs a backend (not owned; null restores the built-in manual clock) and returns the previous one.
TimerBackend* uiSetTimerBackend(TimerBackend* backend);

bool uiSetTimer(int id, unsigned ms, TimerCallback callback);
bool uiKillTimer(int id);

// Time moves only when advance() is called; due timers fire in time order, each as often as its
// period fits. A callback may set or kill timers, itself included.
class ManualClock : public TimerBackend {
public:
    bool setTimer(int id, unsigned ms, TimerCallback callback) override;
    bool killTimer(int id) override;

    void advance(unsigned ms);
    std::uint64_t now() const { return now_; }
    bool isRunning(int id) const { return timers_.count(id) != 0; }
    std::size_t runningCount() const { return timers_.size(); }

private:
    struct Entry {
        unsigned period;
        std::uint64_t due;
        TimerCallback callback;
    };
    std::map<int, Entry> timers_;
    std::uint64_t now_ = 0;
};

ManualClock& uiManualClock(); // the built-in backend

// Drops every timer of the built-in backend and turns its time back to 0 (the platform's reset: a
// timer left running would call into whatever set it). An installed backend stays.
void uiResetTimers();

// Registers the platform layer's reset (uiResetTimers) with the lifecycle registry.
void platformRegisterModule();
