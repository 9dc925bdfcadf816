/*
 * Drives CtrlKeyFilter through a scripted run of key events and checks two things after each one:
 * whether the event was swallowed and whether Ctrl still counts as held. A second test checks that
 * reset drops a held Ctrl.
 */
#include "app/core/key_filter.h"

#include <gtest/gtest.h>

namespace {

TEST(CtrlKeyFilter, KeyDownsAreSwallowedFromCtrlDownToCtrlUp) {
    struct Step {
        KeyEventKind kind;
        bool ctrl;
        bool swallowed;
        bool heldAfter;
    };
    // The held state decides, not the event's own ctrl flag. A key down with ctrl false is
    // swallowed while Ctrl is held, and only an Up carrying ctrl true releases it.
    const Step steps[] = {
        {KeyEventKind::Down, false, false, false},                                         // a plain key
        {KeyEventKind::Up, false, false, false},   {KeyEventKind::Down, true, true, true}, // Ctrl itself
        {KeyEventKind::Down, true, true, true},                                            // its auto-repeat
        {KeyEventKind::Down, false, true, true}, // Ctrl+S: no accelerator
        {KeyEventKind::Up, false, false, true},    {KeyEventKind::Up, true, false, false},
        {KeyEventKind::Down, false, false, false}, // delivered again
    };
    CtrlKeyFilter filter;
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(i++);
        EXPECT_EQ(filter.swallow(s.kind, s.ctrl), s.swallowed);
        EXPECT_EQ(filter.ctrlHeld(), s.heldAfter);
    }
}

TEST(CtrlKeyFilter, LosingTheFocusForgetsAHeldCtrl) {
    CtrlKeyFilter filter;
    ASSERT_TRUE(filter.swallow(KeyEventKind::Down, true));
    filter.reset();
    EXPECT_FALSE(filter.swallow(KeyEventKind::Down, false));
}

} // namespace
