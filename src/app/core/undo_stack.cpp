/*
 * Keeps the history as a vector with a done count that splits done from undone steps, plus the
 * done count at the last save. push cuts off the undone steps, may merge the new step into the top
 * one, then trims to the memory budget. Trimming and failures shift or drop the saved mark, so
 * atSaved stays true only at the state that was saved.
 */
#include "app/core/undo_stack.h"

// Stops at the first step that fails; the steps already undone stay undone.
bool CompositeStep::undo() {
    for (std::size_t i = steps_.size(); i-- > 0;)
        if (!steps_[i]->undo()) return false;
    return true;
}

bool CompositeStep::redo() {
    for (auto& step : steps_)
        if (!step->redo()) return false;
    return true;
}

std::size_t CompositeStep::bytes() const {
    // The composite's own object counts as well as its parts.
    std::size_t sum = sizeof(*this);
    for (const auto& step : steps_)
        sum += step->bytes();
    return sum;
}

void UndoStack::push(std::string label, std::unique_ptr<UndoStep> step, std::string mergeKey) {
    if (!step) return;
    // The undone steps cannot be redone after a new change; the saved state among them is gone.
    if (saved_ > static_cast<long>(done_)) saved_ = -1;
    steps_.resize(done_);
    // No merge onto the saved state: the merged step would change what atSaved points to.
    if (!mergeKey.empty() && done_ > 0 && steps_.back().mergeKey == mergeKey && !atSaved() &&
        steps_.back().step->absorb(*step)) {
        trim();
        return;
    }
    steps_.push_back({std::move(label), std::move(mergeKey), std::move(step)});
    done_ = steps_.size();
    trim();
}

void UndoStack::trim() {
    std::size_t total = bytes();
    std::size_t drop = 0;
    // At least one step always stays, even when it alone exceeds the budget.
    while (steps_.size() - drop > 1 && total > budget_) {
        total -= steps_[drop].step->bytes();
        ++drop;
    }
    if (drop == 0) return;
    // The oldest first: each later step was made on the model the earlier ones left.
    steps_.erase(steps_.begin(), steps_.begin() + static_cast<long>(drop));
    done_ -= drop;
    // For example, saved_ 5 with 2 dropped becomes 3; saved_ 1 with 2 dropped is gone, so -1.
    saved_ = saved_ >= static_cast<long>(drop) ? saved_ - static_cast<long>(drop) : -1;
}

UndoStack::Result UndoStack::undo() {
    if (!canUndo()) return Result::Nothing;
    if (!steps_[done_ - 1].step->undo()) {
        clear();
        // clear sets saved_ to 0, which would read an empty history as saved; -1 overrides that.
        saved_ = -1;
        return Result::Failed;
    }
    --done_;
    return Result::Done;
}

UndoStack::Result UndoStack::redo() {
    if (!canRedo()) return Result::Nothing;
    if (!steps_[done_].step->redo()) {
        clear();
        saved_ = -1;
        return Result::Failed;
    }
    ++done_;
    return Result::Done;
}

std::string UndoStack::undoLabel() const { return canUndo() ? steps_[done_ - 1].label : std::string(); }
std::string UndoStack::redoLabel() const { return canRedo() ? steps_[done_].label : std::string(); }

void UndoStack::clear() {
    // The newest first: a step may keep records that an older one refers to.
    while (!steps_.empty())
        steps_.pop_back();
    done_ = 0;
    // An empty history counts as the saved state.
    saved_ = 0;
}

std::size_t UndoStack::bytes() const {
    std::size_t sum = 0;
    for (const Entry& e : steps_)
        sum += e.step->bytes() + e.label.capacity() + sizeof(Entry);
    return sum;
}

void UndoStack::setBudget(std::size_t bytes) {
    budget_ = bytes;
    trim();
}

void UndoStack::markSaved() { saved_ = static_cast<long>(done_); }
