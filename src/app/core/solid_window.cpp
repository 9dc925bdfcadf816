/*
 * Connects the shape menu's solid commands to the generator windows. One table pairs each solid
 * kind with its menu command and its change name, and the three lookups search it in order.
 * Opening a window stores the kind both in the shared generator request and in the shell mode, and
 * that mode is what routes picks to the open dialog. Closing the window, or a successful creation,
 * sets the mode back to idle. Every creation (solid, sweep, polyline) runs inside asChange, which
 * brackets the work between beginChange and endChange under a label.
 */
#include "app/core/solid_window.h"

#include "app/core/app_core.h"
#include "geometry/model.h"
#include "modules.h"

namespace {

struct KindCommand {
    int kind;
    int id;
    const char* change;
};
// Six entries with distinct kinds and ids, so each lookup finds at most one.
constexpr KindCommand kCommands[] = {
    {SOLID_BOX, cmd::SolidBox, "直方体"},       {SOLID_SPHERE, cmd::SolidSphere, "球"},
    {SOLID_CYLINDER, cmd::SolidCylinder, "円柱"}, {SOLID_CONE, cmd::SolidCone, "円錐/円錐台"},
    {SOLID_PRISM, cmd::SolidPrism, "角柱"},      {SOLID_PYRAMID, cmd::SolidPyramid, "角錐/角錐台"},
};

// One creation as one change of the document; on success the model counts as changed and the shell
// is idle again.
template <typename Work> auto asChange(AppCore& core, const std::string& label, Work work, auto success) {
    Document& doc = core.document();
    doc.beginChange();
    const auto result = work();
    // endChange runs whatever the result, so a failed creation still closes the change it opened.
    doc.endChange(label);
    // success has the work's own result type, such as CreateResult::Created. Any other value
    // leaves the changed mark and the shell mode as they were.
    if (result == success) {
        doc.markChanged(true);
        doc.state().shellMode = SHELL_MODE_IDLE;
    }
    core.redraw();
    return result;
}

} // namespace

// Returns 0 for a kind not in the table.
int solidCommand(int kind) {
    for (const KindCommand& k : kCommands)
        if (k.kind == kind) return k.id;
    return 0;
}

int solidKindForCommand(int id) {
    for (const KindCommand& k : kCommands)
        if (k.id == id) return k.kind;
    return 0;
}

std::string solidChangeName(int kind) {
    for (const KindCommand& k : kCommands)
        if (k.kind == kind) return k.change;
    // The label for a kind not in the table.
    return "形状生成";
}

std::string openSolidWindow(AppCore& core, int kind) {
    GeneratorRequest& request = generatorRequest();
    request.kind = kind;
    // The shell mode holds the kind itself; solidWindowTakesPicks and closeSolidWindow compare
    // against it.
    core.document().state().shellMode = kind;
    // The request is reset after its kind is set, with a fresh name from d3NewGroupName.
    resetGeneratorRequest(request, d3NewGroupName());
    return request.name;
}

void closeSolidWindow(AppCore& core, int kind) {
    MainState& state = core.document().state();
    // Resets only while the mode is still this kind's, so closing one dialog leaves another kind's
    // mode alone.
    if (state.shellMode == kind) state.shellMode = SHELL_MODE_IDLE;
}

bool solidWindowTakesPicks(const AppCore& core, int kind) { return core.document().state().shellMode == kind; }

CreateOptions creationOptions(const AppCore& core) {
    CreateOptions options;
    // Only a geometry document lets the new group become its root.
    options.rootlessAllowed = core.document().kind() == FILE_KIND_GEOMETRY;
    return options;
}

CreateResult createSolidFromForm(AppCore& core, const SolidForm& form) {
    // A refused form returns before any change is opened, so nothing is recorded for undo.
    if (const std::optional<SolidProblem> problem = checkSolidForm(form)) {
        reportSolidProblem(*problem);
        return CreateResult::Refused;
    }
    GeneratorRequest& request = generatorRequest();
    fillGeneratorRequest(request, form);
    return asChange(core, solidChangeName(form.kind), [&] { return createSolid(request, creationOptions(core)); },
                    CreateResult::Created);
}

SweepResult runSweepCommand(AppCore& core, int kind, const std::string& first, const std::string& second) {
    // The two-face kind gets its own label; every other kind is named as the one-face sweep.
    return asChange(core, kind == SWEEP_TWO_FACES ? "スイープ (2面)" : "スイープ (1面)",
                    [&] { return runSweep(kind, first, second, creationOptions(core)); }, SweepResult::Created);
}

LineOkResult createLineCommand(AppCore& core, LineTable& table, const LineFields& fields) {
    return asChange(core, "線", [&] { return lineCreate(table, fields, creationOptions(core)); },
                    LineOkResult::Created);
}

void installSolidHelpTexts(AppCore& core) {
    // Known before (and without) the windows: F1 in a window opens the text of the command that
    // opened it, and vistra-tool lists them.
    for (const KindCommand& k : kCommands)
        if (Command* command = core.commands().find(k.id)) command->help = solidHelpFile(k.kind);
    for (const auto& [id, file] : {std::pair{cmd::SweepAlongPath, "Primswp1.txt"}, std::pair{cmd::SweepTwoFaces, "Primswp2.txt"},
                                   std::pair{cmd::Polyline, "Primline.txt"}})
        if (Command* command = core.commands().find(id)) command->help = file;
}
