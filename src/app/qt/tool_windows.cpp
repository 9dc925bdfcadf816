#include "app/qt/tool_windows.h"

#include "app/core/commands.h"
#include "app/core/selection_commands.h"
#include "app/qt/desktop_conventions.h"
#include "app/qt/drawing_frame.h"
#include "app/qt/main_frame.h"
#include "app/qt/material_dialogs.h"
#include "app/qt/move_dialog.h"
#include "app/qt/save_dialog.h"
#include "app/qt/scene_dialogs.h"
#include "app/qt/settings_dialog.h"
#include "app/qt/solid_dialogs.h"
#include "app/qt/shape_windows.h"
#include "app/qt/vistra_view.h"
#include "app/qt/walk_windows.h"
#include "env/config/environment.h"
#include "env/config/message_catalogue.h"
#include "image/image.h"
#include "image/image_io.h"
#include "platform/ui.h"
#include "render/context_glx.h"
#include "render/drawarea.h"
#include "render/selection.h"
#include "render/view.h"

#include <cstring>

namespace {

// The move/rotate/scale window: while a placement is edited it takes the clicks in the drawing frame,
// and the program may end only after the edit is given up.
void installMoveWindow(CMainFrame& frame) {
    AppCore& core = frame.core();
    CMoveDialog::Hooks hooks;
    hooks.redraw = [&frame] { frame.redraw(); };
    hooks.highlight = [](const D3Path& path, int level) {
        G3SelectionEntry entry;
        entry.path = path;
        entry.level = level;
        entry.mode = SELECT_GROUP;
        if (g3GetFlag(G3_FLAG_HIGHLIGHT)) g3SetSingleHilight(entry);
    };
    hooks.ended = [&frame, &core](bool finished) {
        // The whole edit, from the window's opening (an intermediate group put in) to its end, is one
        // change; a cancelled edit has put the matrix back and records nothing more.
        core.document().endChange("移動/回転/スケール");
        if (finished) core.document().markChanged(true);
        g3ClearSelection();
        core.document().state().shellMode = SHELL_MODE_IDLE;
        frame.updateMenus();
    };
    // The flip reorders points in place, which the model's log does not see: it joins the open change.
    hooks.flipped = [&core](std::vector<FlippedGroup> turned) {
        core.document().record("裏返す", flipStep(std::move(turned)));
    };
    auto* window = new CMoveDialog(std::move(hooks), &frame);
    // F1 in the window opens the help text of the command that opens it.
    window->setProperty("helpCommand", cmd::MoveRotateScale);
    core.commands().add(cmd::MoveRotateScale, [&frame, &core, window] {
        if (window->editing()) {
            window->raise();
            return;
        }
        G3SelectionEntry entry;
        if (!currentSelection(entry)) {
            uiMessageBox("   セレクトされていません", "インフォメーション", MbButtons::Ok, MbIcon::Information);
            return;
        }
        MainState& state = core.document().state();
        state.shellMode = SHELL_MODE_EDIT;
        core.document().beginChange();
        if (window->start(entry.path, entry.level, entry.mode) != MoveOpenResult::Opened) {
            core.document().endChange("移動/回転/スケール");
            state.shellMode = SHELL_MODE_IDLE;
        }
        frame.redraw();
    }, [&core] { return !core.editing(); });
    frame.addClickHandler([window](QPoint position) {
        if (!window->editing()) return false;
        D3Vector point;
        if (window->clickTarget() != CMoveDialog::TARGET_NONE && g3WindowToWorld(position.x(), position.y(), point))
            window->takeClickPoint(g3GetViewMode(), point);
        return true;
    });
    // An edit in progress ends first, so that nothing saves a placement that Cancel would take back;
    // the user may keep it and stay.
    frame.addCloseGuard([&frame, &core, window] {
        if (!window->editing()) return true;
        if (uiMessageBox("移動／回転／スケールの編集中です。編集を中止して終了しますか?", "終了", MbButtons::YesNo,
                         MbIcon::Question) != MbAnswer::Yes) {
            window->raise();
            return false;
        }
        window->cancelEdit(true);
        core.document().endChange("移動/回転/スケール");
        core.document().state().shellMode = SHELL_MODE_IDLE;
        frame.updateMenus();
        return true;
    });
}

// The material window follows the selection and the document.
void installMaterialWindow(CMainFrame& frame) {
    AppCore& core = frame.core();
    MaterialHooks hooks;
    hooks.target = [] { return currentTarget(); };
    hooks.redraw = [&frame] { frame.redraw(); };
    hooks.changed = [&core] { core.document().markChanged(true); };
    hooks.record = [&core, &frame](const std::string& label, const std::string& mergeKey,
                                   const std::function<void()>& change) {
        core.document().beginChange();
        change();
        core.document().endChange(label, mergeKey);
        // No command ran: the edit menu learns of the new step here (Ctrl+Z follows its entry).
        frame.updateMenus();
    };
    auto* window = new CMaterialWindow(std::move(hooks), &frame);
    // F1 in the window opens the help text of the command that opens it.
    window->setProperty("helpCommand", cmd::MaterialWindow);
    core.commands().add(cmd::MaterialWindow, [&frame, window] {
        window->open(window->state().colourMode);
        frame.redraw();
    });
    auto follow = [window] {
        if (window->isVisible()) window->takeUpSelection(true);
    };
    core.addSelectionListener(follow);
    core.document().addReplacedListener(follow);
}

// The time window works on the shown scene; a window of a scene that is gone closes without putting
// anything back.
void installTimeWindow(CMainFrame& frame) {
    AppCore& core = frame.core();
    CTimeDialog::Hooks hooks;
    hooks.scene = [&core] { return core.document().currentScene(); };
    hooks.redraw = [&frame] { frame.redraw(); };
    hooks.changed = [&core] { core.document().markChanged(); };
    hooks.record = [&core, &frame](const std::string& label, const std::function<void()>& change) {
        core.document().beginChange();
        change();
        core.document().endChange(label);
        frame.updateMenus();
    };
    auto* window = new CTimeDialog(std::move(hooks), &frame);
    // F1 in the window opens the help text of the command that opens it.
    window->setProperty("helpCommand", cmd::TimeWindow);
    core.commands().add(cmd::TimeWindow, [window] { window->open(); });
    core.document().addReplacedListener([window] { window->abandon(); });
    core.addSceneListener([window](bool) { window->abandon(); });
}

void installGridWindow(CMainFrame& frame) {
    auto* window = new CGridDialog([&frame] { frame.redraw(); }, &frame);
    // F1 in the window opens the help text of the command that opens it.
    window->setProperty("helpCommand", cmd::Grid);
    frame.core().commands().add(cmd::Grid, [window] { window->open(); });
}

// The scene choice lists the scenes of the open file; it follows the table while it is open.
void installSceneChoice(CMainFrame& frame) {
    AppCore& core = frame.core();
    auto* window = new CSceneChoiceDialog([&core](int index) { core.chooseScene(index); }, &frame);
    core.commands().add(cmd::SceneChoice, [&core, window] { window->open(core.document().state().currentScene); },
                        [&core] { return !core.editing() && core.document().isScene(); });
    core.document().addReplacedListener([window] { window->hide(); });
    core.addSceneListener([&core, window](bool tableChanged) {
        if (tableChanged && window->isVisible()) window->open(core.document().state().currentScene);
    });
}

void installSettings(CMainFrame& frame) {
    auto* window = new CSettingsDialog(&frame);
    frame.core().commands().add(cmd::Settings, [window] { window->showFile(); });
}

// JPEG output of the view, at the window's size or drawn offscreen at another.
void installJpegOutput(CMainFrame& frame) {
    frame.core().commands().add(cmd::SaveJpeg, [&frame] {
        GlxWindow* glx = frame.view()->drawingFrame()->glxWindow();
        if (!glx) return;
        QSize size(glx->width(), glx->height());
        if (!askPictureSize(&frame, size)) return;
        FileRequest request;
        request.kind = FileRequest::Kind::Save;
        request.title = "JPEG形式で出力";
        request.start = e3GetEnvText(EnvKey::FILE_PATH_SNAPSHOT).value_or("");
        request.filter = "JPEG ファイル (*.jpg *.jpeg)";
        request.suffix = "jpg";
        const std::string file = frame.core().askFileName(request);
        if (!file.empty()) writeViewPicture(frame, file, size);
    });
}

} // namespace

const std::vector<ToolWindowModule>& toolWindowModules() {
    static const std::vector<ToolWindowModule> modules = {
        {"move", installMoveWindow},         {"material", installMaterialWindow}, {"time", installTimeWindow},
        {"grid", installGridWindow},         {"scene choice", installSceneChoice}, {"settings", installSettings},
        {"jpeg output", installJpegOutput},  {"solids", installSolidWindows},
        {"path", installPathWindow},         {"light", installLightWindow},
        {"road", installRoadWindows},        {"plane", installPlaneWindow},
    };
    return modules;
}
