// The document's history: changes recorded around commands, undo and redo, the changed mark.
#include "app/core/document.h"

#include "geometry/change_log.h"
#include "platform/ui.h"
#include "render/selection.h"

namespace {

// The geometry model's own record of a change.
class ModelStep : public UndoStep {
public:
    explicit ModelStep(std::unique_ptr<D3ChangeLog> log) : log_(std::move(log)) {}
    bool undo() override { return log_->undo(); }
    bool redo() override { return log_->redo(); }
    std::size_t bytes() const override { return sizeof(*this) + log_->bytes(); }
    bool absorb(UndoStep& later) override {
        auto* other = dynamic_cast<ModelStep*>(&later);
        if (!other) return false;
        log_->absorb(*other->log_);
        return true;
    }

private:
    std::unique_ptr<D3ChangeLog> log_;
};

} // namespace

void Document::beginChange() {
    if (changeDepth_++ == 0) {
        replacedInChange_ = false;
        pendingSteps_.reset();
    }
    d3BeginChangeLog();
}

void Document::endChange(const std::string& label, const std::string& mergeKey) {
    if (changeDepth_ == 0) return;
    std::unique_ptr<D3ChangeLog> log = d3EndChangeLog();
    if (--changeDepth_ > 0) return;
    std::unique_ptr<CompositeStep> pending = std::move(pendingSteps_);
    if (replacedInChange_) return;
    const bool model = log && !log->empty();
    if (!model && !pending) return;
    if (model && !pending) {
        history_.push(label, std::make_unique<ModelStep>(std::move(log)), mergeKey);
        return;
    }
    // Both kinds in one change: the model's part first, as it was (mostly) done first.
    auto both = std::make_unique<CompositeStep>();
    if (model) both->add(std::make_unique<ModelStep>(std::move(log)));
    both->add(std::move(pending));
    history_.push(label, std::move(both));
}

void Document::record(const std::string& label, std::unique_ptr<UndoStep> step) {
    if (!step) return;
    if (changeDepth_ > 0) {
        if (!pendingSteps_) pendingSteps_ = std::make_unique<CompositeStep>();
        pendingSteps_->add(std::move(step));
        return;
    }
    history_.push(label, std::move(step));
}

bool Document::undo() {
    if (changeDepth_ > 0) return false;
    const UndoStack::Result result = history_.undo();
    historyMoved(result);
    return result == UndoStack::Result::Done;
}

bool Document::redo() {
    if (changeDepth_ > 0) return false;
    const UndoStack::Result result = history_.redo();
    historyMoved(result);
    return result == UndoStack::Result::Done;
}

void Document::historyMoved(UndoStack::Result result) {
    if (result == UndoStack::Result::Nothing) return;
    // A selection may name a group that undo took out of the model.
    g3ClearSelection();
    if (result == UndoStack::Result::Failed) {
        state_.unsaved = true;
        uiMessageBox("元に戻すことができませんでした。モデルが記録の後に変わっています。\n"
                     "これまでの変更の記録は消去しました。現在の内容はそのまま残っています。",
                     "元に戻す", MbButtons::Ok, MbIcon::Exclamation);
        notifyChanged();
        return;
    }
    state_.unsaved = !history_.atSaved();
    if (!state_.unsaved) state_.geometryChanged = false;
    else state_.geometryChanged = true;
    notifyChanged();
}
