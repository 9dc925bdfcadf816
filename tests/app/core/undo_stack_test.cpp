/*
 * Tests the undo stack with steps that add to a plain int. addStep applies its change at once and
 * returns a FunctionStep whose undo subtracts the delta and whose redo adds it again, so each test
 * reads the stack's effect straight from the integer. The cases cover walking back and forth
 * through the steps, dropping undone steps on a new push, a byte budget that trims the oldest
 * steps, a saved mark that follows undo and redo, a failing undo that wipes the history, and
 * merging of steps of one kind.
 */
#include "app/core/undo_stack.h"

#include <gtest/gtest.h>

namespace {

// A step that adds `delta` to a number, of a chosen size; `fail` makes its undo refuse.
std::unique_ptr<UndoStep> addStep(int& value, int delta, std::size_t bytes = 100, const bool* fail = nullptr) {
    // The change is made here, before the step is pushed, so the stack only ever undoes or redoes
    // it; both lambdas hold value by reference, so the int must outlive the stack.
    value += delta;
    return std::make_unique<FunctionStep>(
        [&value, delta, fail] {
            // With fail pointing at true the undo reports failure before touching value, which
            // lets the failure test check that nothing changed.
            if (fail && *fail) return false;
            value -= delta;
            return true;
        },
        [&value, delta] {
            value += delta;
            return true;
        },
        bytes);
}

TEST(UndoStack, UndoAndRedoWalkTheStepsInOrder) {
    UndoStack stack;
    int value = 0;
    stack.push("一", addStep(value, 1));
    stack.push("二", addStep(value, 10));
    EXPECT_EQ(stack.undoLabel(), "二");
    EXPECT_EQ(stack.undo(), UndoStack::Result::Done);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(stack.redoLabel(), "二");
    EXPECT_EQ(stack.undo(), UndoStack::Result::Done);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(stack.undo(), UndoStack::Result::Nothing);
    EXPECT_EQ(stack.redo(), UndoStack::Result::Done);
    EXPECT_EQ(stack.redo(), UndoStack::Result::Done);
    EXPECT_EQ(value, 11);
    EXPECT_FALSE(stack.canRedo());
}

TEST(UndoStack, ANewChangeDropsTheUndoneSteps) {
    UndoStack stack;
    int value = 0;
    stack.push("一", addStep(value, 1));
    stack.push("二", addStep(value, 10));
    stack.undo();
    stack.push("三", addStep(value, 100));
    EXPECT_FALSE(stack.canRedo());
    EXPECT_EQ(stack.undoCount(), 2u);
    stack.undo();
    stack.undo();
    EXPECT_EQ(value, 0);
}

TEST(UndoStack, TheMemoryBudgetDropsTheOldestStepsButKeepsTheNewest) {
    UndoStack stack;
    stack.setBudget(1000);
    int value = 0;
    // Twenty 300-byte steps would come to 6000 bytes; under a 1000-byte budget at most three fit,
    // so the oldest are dropped while at least two stay.
    for (int i = 0; i < 20; ++i)
        stack.push("s", addStep(value, 1, 300));
    EXPECT_LE(stack.bytes(), 1000u);
    EXPECT_GE(stack.undoCount(), 2u);
    EXPECT_LT(stack.undoCount(), 20u);
    // One step bigger than the whole budget is still kept: the last change can always be undone.
    stack.push("big", addStep(value, 1000, 5000));
    EXPECT_EQ(stack.undoCount(), 1u);
    EXPECT_EQ(stack.undo(), UndoStack::Result::Done);
    // value was 20 after the twenty small steps and 1020 after the big one, so undoing the big one
    // brings it back to 20.
    EXPECT_EQ(value, 20);
}

TEST(UndoStack, TheSavedMarkFollowsUndoAndRedo) {
    UndoStack stack;
    int value = 0;
    EXPECT_TRUE(stack.atSaved());
    stack.push("一", addStep(value, 1));
    stack.markSaved();
    stack.push("二", addStep(value, 10));
    EXPECT_FALSE(stack.atSaved());
    stack.undo();
    EXPECT_TRUE(stack.atSaved());
    stack.undo();
    EXPECT_FALSE(stack.atSaved());
    stack.redo();
    EXPECT_TRUE(stack.atSaved());
    // Undone below the saved step and changed anew: the saved state can never come back.
    stack.undo();
    stack.push("三", addStep(value, 100));
    stack.undo();
    EXPECT_FALSE(stack.atSaved());
}

TEST(UndoStack, TheSavedStepDroppedByTheBudgetIsNeverReachedAgain) {
    UndoStack stack;
    stack.setBudget(700);
    int value = 0;
    // The mark is set on the empty history; with a 700-byte budget only two of the five 300-byte
    // steps stay, so undoing all that remain stops at 3 and never reaches the saved 0.
    stack.markSaved();
    for (int i = 0; i < 5; ++i)
        stack.push("s", addStep(value, 1, 300));
    while (stack.undo() == UndoStack::Result::Done) {
    }
    EXPECT_FALSE(stack.atSaved());
}

TEST(UndoStack, AFailedStepDropsTheHistoryAndChangesNothing) {
    UndoStack stack;
    int value = 0;
    bool fail = false;
    stack.push("一", addStep(value, 1));
    stack.push("二", addStep(value, 10, 100, &fail));
    fail = true;
    EXPECT_EQ(stack.undo(), UndoStack::Result::Failed);
    // The failed undo leaves value at 11, and both the history and the saved mark are gone.
    EXPECT_EQ(value, 11);
    EXPECT_FALSE(stack.canUndo());
    EXPECT_FALSE(stack.canRedo());
    EXPECT_FALSE(stack.atSaved());
}

struct Counter : UndoStep {
    int* value;
    int delta;
    Counter(int* v, int d) : value(v), delta(d) { *value += d; }
    bool undo() override { *value -= delta; return true; }
    bool redo() override { *value += delta; return true; }
    std::size_t bytes() const override { return 10; }
    bool absorb(UndoStep& later) override {
        // The static_cast holds only when later is a Counter, which is so here because every
        // "colour" step in this test is one; the later delta is folded in so that one undo reverts
        // both.
        delta += static_cast<Counter&>(later).delta;
        return true;
    }
};

TEST(UndoStack, StepsOfOneKindMergeButNotAcrossASave) {
    UndoStack stack;
    int value = 0;
    stack.push("色", std::make_unique<Counter>(&value, 1), "colour");
    stack.push("色", std::make_unique<Counter>(&value, 2), "colour");
    EXPECT_EQ(stack.undoCount(), 1u);
    stack.markSaved();
    // The merged step (1 + 2 = 3) sits at the saved mark, so this step of 4 stays separate: undo
    // takes value from 7 to 3, then to 0.
    stack.push("色", std::make_unique<Counter>(&value, 4), "colour");
    EXPECT_EQ(stack.undoCount(), 2u);
    stack.undo();
    EXPECT_EQ(value, 3);
    stack.undo();
    EXPECT_EQ(value, 0);
}

} // namespace
