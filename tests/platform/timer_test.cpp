/*
 * Drives timers on ManualClock, whose time moves only when advance is called, and on the global ui
 * timer functions, which forward to an installed TimerBackend. A timer with period p set at time t
 * fires at t + p, t + 2p and so on until killed, and setting the same id again replaces it. Timers
 * set or killed from a callback take effect within the same advance.
 */
#include "platform/timer.h"

#include <gtest/gtest.h>
#include <vector>

TEST(ManualClock, TimersRepeatUntilKilled) {
    ManualClock clock;
    std::vector<std::pair<int, std::uint64_t>> fired;
    clock.setTimer(1, 100, [&](int id) { fired.push_back({id, clock.now()}); });
    clock.setTimer(2, 250, [&](int id) { fired.push_back({id, clock.now()}); });
    clock.advance(99);
    EXPECT_TRUE(fired.empty());
    clock.advance(401); // now 500
    // Timer 1 fires at each multiple of 100 up to 500 and timer 2 at 250 and 500, in time order;
    // at 500 timer 1 comes before timer 2.
    std::vector<std::pair<int, std::uint64_t>> expected = {{1, 100}, {1, 200}, {2, 250}, {1, 300},
                                                           {1, 400}, {1, 500}, {2, 500}};
    EXPECT_EQ(fired, expected);
    EXPECT_TRUE(clock.killTimer(1));
    // Killing returns false once the timer is already gone.
    EXPECT_FALSE(clock.killTimer(1));
    fired.clear();
    clock.advance(500);
    EXPECT_EQ(fired.size(), 2u); // only timer 2, at 750 and 1000
}

TEST(ManualClock, CallbackMayKillItselfOrRestartAnother) {
    ManualClock clock;
    int a = 0, b = 0;
    clock.setTimer(1, 10, [&](int id) {
        ++a;
        clock.killTimer(id);
        clock.setTimer(2, 5, [&](int) { ++b; });
    });
    clock.advance(30); // 1 fires at 10; 2 then fires at 15, 20, 25, 30
    EXPECT_EQ(a, 1);
    // Timer 2 was set at time 10 from inside advance and still fires four times within that same
    // advance.
    EXPECT_EQ(b, 4);
    EXPECT_FALSE(clock.isRunning(1));
}

TEST(ManualClock, SettingAnIdAgainReplacesPeriodAndCallback) {
    ManualClock clock;
    int first = 0, second = 0;
    clock.setTimer(7, 10, [&](int) { ++first; });
    clock.setTimer(7, 50, [&](int) { ++second; });
    clock.advance(100);
    EXPECT_EQ(first, 0);
    // Only the period-50 timer runs: it fires at 50 and 100.
    EXPECT_EQ(second, 2);
    EXPECT_EQ(clock.runningCount(), 1u);
}

TEST(TimerFunctions, ResetDropsTheBuiltInClocksTimersButKeepsAnInstalledBackend) {
    int fired = 0;
    ASSERT_TRUE(uiSetTimer(4, 10, [&](int) { ++fired; }));
    uiManualClock().advance(10);
    ASSERT_EQ(fired, 1);
    ManualClock mine;
    TimerBackend* previous = uiSetTimerBackend(&mine);
    // Reset clears the built-in clock's timers and sets its time back to 0, yet mine stays
    // installed.
    uiResetTimers();
    EXPECT_TRUE(uiSetTimer(5, 10, [](int) {}));
    EXPECT_TRUE(mine.isRunning(5)); // still the installed backend
    uiSetTimerBackend(previous);
    EXPECT_FALSE(uiManualClock().isRunning(4));
    EXPECT_EQ(uiManualClock().now(), 0u);
    uiManualClock().advance(100);
    // Timer 4 went with the reset, so advancing the built-in clock fires nothing more.
    EXPECT_EQ(fired, 1);
}

TEST(TimerFunctions, GoThroughTheInstalledBackend) {
    ManualClock mine;
    TimerBackend* previous = uiSetTimerBackend(&mine);
    int n = 0;
    EXPECT_TRUE(uiSetTimer(3, 20, [&](int) { ++n; }));
    mine.advance(60);
    EXPECT_TRUE(uiKillTimer(3));
    uiSetTimerBackend(previous);
    // Fired at 20, 40 and 60 on mine; the built-in clock never held timer 3.
    EXPECT_EQ(n, 3);
    EXPECT_FALSE(uiManualClock().isRunning(3));
}
