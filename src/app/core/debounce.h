#pragma once
// One redraw after a run of changes: each change restarts a window timer, and the redraw comes once,
// when the timer fires after the last change.

#include <functional>

class RedrawDebouncer {
public:
    static constexpr int TIMER_ID = 1234;
    static constexpr unsigned DELAY_MS = 200;

    explicit RedrawDebouncer(std::function<void()> redraw, int timerId = TIMER_ID,
                             unsigned delayMs = DELAY_MS);
    // Kills the timer, so that it never calls into a window that has gone.
    ~RedrawDebouncer();
    RedrawDebouncer(const RedrawDebouncer&) = delete;
    RedrawDebouncer& operator=(const RedrawDebouncer&) = delete;

    // Counts a change and restarts the timer; false after a box "SetTimer失敗" when it cannot be set.
    bool changed();
    // The timer's work: redraw once when changes are pending, and stop the timer in every case.
    void fire();
    int pending() const { return pending_; }

private:
    std::function<void()> redraw_;
    int timerId_;
    unsigned delayMs_;
    int pending_ = 0;
};
