#include "app/qt/walk_windows.h"

#include "app/core/commands.h"
#include "app/qt/drawing_frame.h"
#include "app/qt/light_dialog.h"
#include "app/qt/main_frame.h"
#include "app/qt/path_dialog.h"
#include "app/qt/vistra_view.h"
#include "env/config/environment.h"
#include "render/binding.h"
#include "render/context_glx.h"
#include "render/drawarea.h"
#include "render/overlays.h"
#include "render/path_overlay.h"
#include "render/view.h"

#include <memory>

namespace {

constexpr int kPathWindow = cmd::PathWindow;
constexpr int kLightWindow = cmd::LightSettings;

std::string askFile(CMainFrame& frame, bool save, const std::string& title, const std::string& filter,
                    const std::string& suffix) {
    FileRequest request;
    request.kind = save ? FileRequest::Kind::Save : FileRequest::Kind::Open;
    request.title = title;
    request.start = e3GetEnvText(EnvKey::FILE_PATH_MASTER_SCENE).value_or("");
    request.filter = filter;
    request.suffix = suffix;
    return frame.core().askFileName(request);
}

} // namespace

// The path window takes the plan's clicks while "追加" is down; playing moves the view's camera.
void installPathWindow(CMainFrame& frame) {
    AppCore& core = frame.core();
    CPathDialog::Hooks hooks;
    hooks.model.camera = []() -> std::optional<WalkCamera> {
        // The draw area keeps its perspective camera while a plan or an elevation is shown.
        const G3Drawarea* area = g3CurrentDrawareaRecord();
        if (!area) return std::nullopt;
        return WalkCamera{area->pers.eye, area->pers.centre, area->pers.up};
    };
    hooks.model.show = [&frame](const WalkCamera& camera) {
        G3Drawarea* area = g3CurrentDrawareaRecord();
        if (!area) return;
        // The view follows the walk: a plan or an elevation gives way to the perspective first, as the
        // menu switches it (the picture keeps its scale).
        if (area->viewMode != G3_VIEW_PERSPECTIVE) frame.runCommand(cmd::Perspective);
        area = g3CurrentDrawareaRecord();
        G3Camera pers = area->pers;
        pers.eye = camera.eye;
        pers.centre = camera.centre;
        pers.up = camera.up;
        g3SetCameraPers(&pers);
        // Back in the plan, the camera shows where the walk has got to.
        g3SetCameraMarker(pers);
        g3SetFlag(G3_FLAG_CAMERA_MARKER);
        frame.redraw();
    };
    hooks.model.ground = [](double x, double y) { return viewGroundHeight(x, y); };
    // The hook is made before the window it serves: it finds the window through this holder.
    auto holder = std::make_shared<CPathDialog*>(nullptr);
    hooks.model.pathChanged = [&frame, holder] {
        CPathDialog* window = *holder;
        if (!window) return;
        g3SetPathOverlay(window->model().path().controls, window->model().frames());
        if (g3GetCurrentDrawarea() >= 0) g3SetFlag(G3_FLAG_PATH);
        frame.redraw();
    };
    hooks.askFile = [&frame](bool save, const std::string& title, const std::string& filter,
                             const std::string& suffix) { return askFile(frame, save, title, filter, suffix); };
    hooks.drawSize = [&frame] {
        GlxWindow* glx = frame.view()->drawingFrame()->glxWindow();
        return glx ? QSize(glx->width(), glx->height()) : QSize(640, 480);
    };
    hooks.backToWindow = [&frame] {
        if (GlxWindow* glx = frame.view()->drawingFrame()->glxWindow()) wg3AssignDrawarea(glx);
    };
    hooks.setFocalLength = [&frame](int focal) {
        G3Drawarea* area = g3CurrentDrawareaRecord();
        if (!area) return;
        area->pers.angle = g3LensToAngle(focal);
        if (area->viewMode == G3_VIEW_PERSPECTIVE) {
            G3Camera pers = area->pers;
            g3SetCameraPers(&pers);
        }
        frame.redraw();
    };
    auto* window = new CPathDialog(std::move(hooks), &frame);
    *holder = window;
    window->setProperty("helpCommand", kPathWindow);
    core.commands().add(kPathWindow, [window] { window->open(); }, [&core] { return !core.editing(); });
    frame.addClickHandler([window](QPoint position) {
        if (!window->isVisible() || !window->model().adding() || g3GetViewMode() != G3_VIEW_PLAN) return false;
        D3Vector point;
        if (!g3WindowToWorld(position.x(), position.y(), point)) return false;
        return window->takePick(point.x, point.y);
    });
    core.document().addReplacedListener([window] {
        window->model().stop();
        // The path stays (it belongs to the program run), shown over the new document's plan.
        window->refresh();
    });
    frame.addCloseGuard([window] {
        if (window->recording()) window->reject();
        return true;
    });
}

void installLightWindow(CMainFrame& frame) {
    AppCore& core = frame.core();
    CLightDialog::Hooks hooks;
    hooks.scene = [&core] { return core.document().currentScene(); };
    hooks.redraw = [&frame] { frame.redraw(); };
    hooks.changed = [&core] { core.document().markChanged(); };
    hooks.record = [&core, &frame](const std::string& label, const std::function<void()>& change) {
        core.document().beginChange();
        change();
        core.document().endChange(label);
        frame.updateMenus();
    };
    hooks.askFile = [&frame](bool save, const std::string& title) {
        return askFile(frame, save, title, "光源ファイル (*.s *.S)", "s");
    };
    auto* window = new CLightDialog(std::move(hooks), &frame);
    window->setProperty("helpCommand", kLightWindow);
    core.commands().add(kLightWindow, [window] { window->open(); }, [&core] { return !core.editing(); });
}
