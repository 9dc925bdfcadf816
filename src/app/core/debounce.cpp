/*
 * Each changed call restarts the same timer id. fire zeroes the count before redrawing, so a
 * change made during the redraw starts a fresh count.
 */
#include "app/core/debounce.h"

#include "platform/timer.h"
#include "platform/ui.h"

RedrawDebouncer::RedrawDebouncer(std::function<void()> redraw, int timerId, unsigned delayMs)
    : redraw_(std::move(redraw)), timerId_(timerId), delayMs_(delayMs) {}

RedrawDebouncer::~RedrawDebouncer() {
    uiKillTimer(timerId_);
}

bool RedrawDebouncer::changed() {
    ++pending_;
    if (!uiSetTimer(timerId_, delayMs_, [this](int) { fire(); })) {
        uiMessageBox("SetTimer失敗", "OnHscroll");
        return false;
    }
    return true;
}

void RedrawDebouncer::fire() {
    uiKillTimer(timerId_);
    if (pending_ == 0) return;
    pending_ = 0;
    if (redraw_) redraw_();
}
