#pragma once
// The document's history of changes for undo and redo. Each step is one command's change, named as
// the edit menu shows it ("移動", "削除"), and knows how to take itself back and do itself again and
// how much memory it keeps. The history is bounded by memory, not by a number of steps: when the
// steps together keep more than the budget, the oldest go (the newest always stays, however big).
// The stack also knows which step the document was saved at, so that undo back to it shows the
// document unchanged again.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class UndoStep {
public:
    virtual ~UndoStep() = default;
    // False when the step could not be taken back (or done again); nothing changed then.
    virtual bool undo() = 0;
    virtual bool redo() = 0;
    virtual std::size_t bytes() const = 0;
    // Takes a later step of the same kind into this one (a run of slider moves is one step). False
    // when it cannot; the later step is then pushed on its own.
    virtual bool absorb(UndoStep& later) {
        (void)later;
        return false;
    }
};

// A step from two functions, for changes that are not in the geometry model (scenes, time).
class FunctionStep : public UndoStep {
public:
    FunctionStep(std::function<bool()> undo, std::function<bool()> redo, std::size_t bytes = 64)
        : undo_(std::move(undo)), redo_(std::move(redo)), bytes_(bytes) {}
    bool undo() override { return undo_(); }
    bool redo() override { return redo_(); }
    std::size_t bytes() const override { return bytes_; }

private:
    std::function<bool()> undo_, redo_;
    std::size_t bytes_;
};

// Several steps taken as one: undone in reverse order, redone in order.
class CompositeStep : public UndoStep {
public:
    void add(std::unique_ptr<UndoStep> step) { steps_.push_back(std::move(step)); }
    bool empty() const { return steps_.empty(); }
    bool undo() override;
    bool redo() override;
    std::size_t bytes() const override;

private:
    std::vector<std::unique_ptr<UndoStep>> steps_;
};

class UndoStack {
public:
    static constexpr std::size_t DEFAULT_BUDGET = 64u << 20; // 64 MB

    // A new change: the steps that were undone are gone. A step with the same non-empty `mergeKey`
    // as the one on top is merged into it, unless the document was saved in between.
    void push(std::string label, std::unique_ptr<UndoStep> step, std::string mergeKey = {});

    enum class Result { Done, Nothing, Failed };
    // Failed: the step could not be taken back, and the whole history is dropped (what is left of it
    // may no longer fit the model).
    Result undo();
    Result redo();

    bool canUndo() const { return done_ > 0; }
    bool canRedo() const { return done_ < steps_.size(); }
    // The label of the step undo (redo) would take; "" when there is none.
    std::string undoLabel() const;
    std::string redoLabel() const;
    std::size_t undoCount() const { return done_; }
    std::size_t redoCount() const { return steps_.size() - done_; }

    void clear();
    // Memory all steps keep, and the most they may keep before the oldest go.
    std::size_t bytes() const;
    std::size_t budget() const { return budget_; }
    void setBudget(std::size_t bytes);

    // The document was saved now; whether it is as it was saved.
    void markSaved();
    bool atSaved() const { return saved_ == static_cast<long>(done_); }

private:
    struct Entry {
        std::string label;
        std::string mergeKey;
        std::unique_ptr<UndoStep> step;
    };
    void trim();

    std::vector<Entry> steps_;
    std::size_t done_ = 0; // steps_[0, done_) are done, the rest undone
    long saved_ = 0;       // the number of done steps when saved; -1 when that state is gone
    std::size_t budget_ = DEFAULT_BUDGET;
};
