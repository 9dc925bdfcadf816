// The edit menu's undo and redo, and the recording of every command's change around it.
#include "app/core/app_core.h"
#include "modules.h"

#include "geometry/model.h"
#include "render/drawarea.h"
#include "render/view.h"

namespace {

// "移動/回転/スケール..." -> "移動/回転/スケール": the label a change is shown by in the edit menu.
std::string changeName(const std::string& label) {
    std::string name = label;
    if (const auto amp = name.find("(&"); amp != std::string::npos) name.erase(amp, name.find(')', amp) + 1 - amp);
    while (!name.empty() && (name.back() == '.' || name.back() == ' '))
        name.pop_back();
    return name;
}

// After undo or redo: the drawing follows the model that came back.
void showModel(AppCore& core) {
    if (core.document().kind() == FILE_KIND_GEOMETRY) g3SetGroups(d3GetRootGroups());
    g3ComputeSceneBox();
    core.selectionChanged();
    // Scenes came or went: the windows that list them or work on the shown one follow.
    if (core.document().historyMovedScenes()) core.sceneShown(true);
    core.redraw();
}

} // namespace

void installEditCommands(AppCore& core) {
    Document& doc = core.document();
    core.commands().setRunWrapper([&core](int id, const std::function<void()>& handler) {
        if (id == cmd::Undo || id == cmd::Redo) {
            handler();
            return;
        }
        Document& d = core.document();
        d.beginChange();
        handler();
        const Command* c = core.commands().find(id);
        d.endChange(changeName(c ? c->label() : std::string()));
    });
    Command& undo = core.commands().add(cmd::Undo, [&core] {
        if (core.document().undo()) showModel(core);
    }, [&core] { return !core.editing() && core.document().history().canUndo(); });
    undo.shortcuts = {"Ctrl+Z"};
    undo.text = [&doc] {
        const std::string label = doc.history().undoLabel();
        return label.empty() ? std::string("元に戻す(&U)") : "元に戻す(&U) " + label;
    };
    Command& redo = core.commands().add(cmd::Redo, [&core] {
        if (core.document().redo()) showModel(core);
    }, [&core] { return !core.editing() && core.document().history().canRedo(); });
    redo.shortcuts = {"Ctrl+Y", "Ctrl+Shift+Z"};
    redo.text = [&doc] {
        const std::string label = doc.history().redoLabel();
        return label.empty() ? std::string("やり直し(&R)") : "やり直し(&R) " + label;
    };
}
