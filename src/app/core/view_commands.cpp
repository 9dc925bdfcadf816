// The view menu's commands: the six views, the display modes, the whole and the initial view.
#include "app/core/app_core.h"
#include "app/core/main_state.h"
#include "modules.h"

#include "render/drawarea.h"
#include "render/view.h"

namespace {

void switchView(AppCore& core, int id) {
    const int mode = viewModeForCommand(id);
    if (viewSwitchFor(g3GetViewMode(), mode) == ViewSwitch::Beep) {
        core.beep();
        return;
    }
    const int leaving = g3GetViewMode();
    const DrawSize size = core.shell().drawSize ? core.shell().drawSize() : DrawSize{};
    g3SetViewMode(mode);
    // The perspective picture keeps its scale when the window has been resized in another view.
    switchViewSize(core.viewSizes(), leaving, mode, size);
    core.redraw();
}

void switchDisplay(AppCore& core, int id) {
    const std::optional<FlagChange> change = displayFlagsForCommand(id);
    if (!change) return;
    for (int f : change->on)
        g3SetFlag(f);
    for (int f : change->off)
        g3ClearFlag(f);
    core.redraw();
}

// The menu marks the current view and display mode; nothing is marked without a draw area.
bool viewShown(int id) { return g3GetCurrentDrawarea() >= 0 && g3GetViewMode() == viewModeForCommand(id); }

} // namespace

void installViewCommands(AppCore& core) {
    CommandRegistry& c = core.commands();
    for (int id : {cmd::Perspective, cmd::Plan, cmd::South, cmd::East, cmd::North, cmd::West})
        c.add(id, [&core, id] { switchView(core, id); }).checked = [id] { return viewShown(id); };
    for (int id : {cmd::TextureMode, cmd::ShadingMode, cmd::WireframeMode, cmd::GroundOnly, cmd::GroundTexture,
                   cmd::GroundOptionsOff})
        c.add(id, [&core, id] { switchDisplay(core, id); }).checked = [id] { return displayModeShown(id); };
    c.add(cmd::WholeView, [&core] {
        g3FitWholeScene();
        core.redraw();
    });
    c.add(
        cmd::InitialView,
        [&core] {
            showDocument(core.document().state());
            core.redraw();
        },
        [&core] { return core.document().isScene(); });
}
