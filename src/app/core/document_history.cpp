// The document's history: changes recorded around commands, undo and redo, the changed mark.
#include "app/core/document.h"

#include "geometry/change_log.h"
#include "platform/ui.h"
#include "render/drawarea.h"
#include "render/scene_draw.h"
#include "render/selection.h"
#include "scene/change_log.h"
#include "scene/scene.h"

#include <algorithm>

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

// The scene model's record of a change; when scenes came or went, the scene shown goes back to the one
// shown before (undo) or after (redo) the change.
class SceneStep : public UndoStep {
public:
    SceneStep(std::unique_ptr<S3ChangeLog> log, int shownBefore, int shownAfter, std::function<void(int)> show)
        : log_(std::move(log)), before_(shownBefore), after_(shownAfter), show_(std::move(show)) {}
    bool undo() override { return move(log_->undo(), before_); }
    bool redo() override { return move(log_->redo(), after_); }
    std::size_t bytes() const override { return sizeof(*this) + log_->bytes(); }

private:
    bool move(bool done, int shown) {
        if (done && log_->scenesMoved()) show_(shown);
        return done;
    }
    std::unique_ptr<S3ChangeLog> log_;
    int before_, after_;
    std::function<void(int)> show_;
};

// The current scene's own values as undo left them (lights, pictures, time), without taking the view
// the user looks from back to the scene's camera.
void reapplyScene(const S3Scene* scene) {
    if (!scene) return;
    g3SetLightGroup(scene->lightGroup);
    g3SetBackImage(scene->backImage ? scene->backImage->image.get() : nullptr);
    g3SetForeImage(scene->frontImage ? scene->frontImage->image.get() : nullptr);
    const G3Drawarea* area = g3CurrentDrawareaRecord();
    // Applying a time reads the materials again: only when it is another time.
    if (scene->time && area && area->sceneTime != scene->time->value) g3SetSceneTime(scene->time->value);
}

} // namespace

void Document::beginChange() {
    if (changeDepth_++ == 0) {
        replacedInChange_ = false;
        pendingSteps_.reset();
        sceneBeforeChange_ = state_.currentScene;
    }
    d3BeginChangeLog();
    s3BeginChangeLog();
}

void Document::endChange(const std::string& label, const std::string& mergeKey) {
    if (changeDepth_ == 0) return;
    std::unique_ptr<D3ChangeLog> log = d3EndChangeLog();
    std::unique_ptr<S3ChangeLog> scenes = s3EndChangeLog();
    if (--changeDepth_ > 0) return;
    std::unique_ptr<CompositeStep> pending = std::move(pendingSteps_);
    if (replacedInChange_) return;
    // The model's part first, as it was (mostly) done first; undo takes the parts back in reverse.
    std::vector<std::unique_ptr<UndoStep>> parts;
    if (log && !log->empty()) parts.push_back(std::make_unique<ModelStep>(std::move(log)));
    if (scenes && !scenes->empty())
        parts.push_back(std::make_unique<SceneStep>(std::move(scenes), sceneBeforeChange_, state_.currentScene,
                                                    [this](int shown) {
                                                        const int count = s3GetSceneCount();
                                                        state_.currentScene = std::clamp(shown, 0, std::max(count - 1, 0));
                                                        historyMovedScenes_ = true;
                                                    }));
    if (pending) parts.push_back(std::move(pending));
    if (parts.empty()) return;
    if (parts.size() == 1) {
        history_.push(label, std::move(parts.front()), mergeKey);
        return;
    }
    auto all = std::make_unique<CompositeStep>();
    for (auto& part : parts)
        all->add(std::move(part));
    history_.push(label, std::move(all));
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
    historyMovedScenes_ = false;
    const UndoStack::Result result = history_.undo();
    historyMoved(result);
    return result == UndoStack::Result::Done;
}

bool Document::redo() {
    if (changeDepth_ > 0) return false;
    historyMovedScenes_ = false;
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
    if (state_.fileKind == FILE_KIND_SCENE) {
        if (historyMovedScenes_) showDocument(state_);
        else reapplyScene(currentScene());
    }
    notifyChanged();
}
