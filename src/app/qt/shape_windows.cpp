/*
 * Creates the road, river and plane windows and links them to the main frame through hooks. Each
 * window gets a command enabled only while no edit runs and a document is open, a click handler
 * that takes plan clicks while it is visible, and a listener that drops its state when the
 * document is replaced. Model changes from the windows all go through `change`, which makes one
 * history step, marks the document when the model revision moves, then recomputes the scene box
 * and redraws. The shared `sketchers()` object decides which visible window's sketch lies over the
 * plan.
 */
#include "app/qt/shape_windows.h"

#include "app/core/ground_image.h"
#include "app/core/selection_commands.h"
#include "app/core/undo_stack.h"
#include "app/qt/main_frame.h"
#include "app/qt/plane_dialog.h"
#include "app/qt/road_dialog.h"
#include "env/config/environment.h"
#include "geometry/transform.h"
#include "render/drawarea.h"
#include "render/selection.h"
#include "render/sketch_overlay.h"
#include "render/view.h"

#include <QApplication>

#include <memory>

namespace {

// Command identifiers of the shape menu.
constexpr int kRoadWindow = 32794;
constexpr int kRiverWindow = 32796;
constexpr int kPlaneWindow = 32819;

// Both kinds of window ask for files here; an empty start directory falls back to the
// environment's master geometry path, or to "" when that is unset.
std::string askFile(CMainFrame& frame, bool save, const std::string& title, const std::string& filter,
                    const std::string& suffix, const std::string& start) {
    FileRequest request;
    request.kind = save ? FileRequest::Kind::Save : FileRequest::Kind::Open;
    request.title = title;
    request.start = start.empty() ? e3GetEnvText(EnvKey::FILE_PATH_MASTER_GEOMETRY).value_or("") : start;
    request.filter = filter;
    request.suffix = suffix;
    return frame.core().askFileName(request);
}

// A change of the model from a tool window: one step of the history, the document marked changed.
void change(CMainFrame& frame, const std::string& label, const std::function<void()>& run) {
    Document& document = frame.core().document();
    // The revision is compared across the run, so a change that leaves the model untouched does
    // not mark the document.
    const std::uint64_t before = d3GetModelRevision();
    document.beginChange();
    run();
    document.endChange(label);
    if (d3GetModelRevision() != before) document.markChanged(true);
    // The scene box, redraw and menus are refreshed after every run, changed or not.
    g3ComputeSceneBox();
    frame.redraw();
    frame.updateMenus();
}

// The plan position under a click, when the plan is shown.
bool planPoint(QPoint position, D3Vector& point) {
    // Outside the plan view the click is not taken, so the handlers below return false.
    if (g3GetViewMode() != G3_VIEW_PLAN) return false;
    // A nonzero answer from g3WindowToWorld means the window position mapped to a world point.
    return g3WindowToWorld(position.x(), position.y(), point) != 0;
}

// Copies each plane point's x, y and z in order.
std::vector<D3Vector> vectors(const std::vector<PlanePoint>& points) {
    std::vector<D3Vector> out;
    for (const PlanePoint& p : points)
        out.push_back({p.x, p.y, p.z});
    return out;
}

// The sketch of whichever window is open (the road windows first).
struct Sketchers {
    std::vector<CRoadDialog*> roads;
    CPlaneDialog* plane = nullptr;

    void show(CMainFrame& frame) const {
        G3Sketch sketch;
        // The first visible road window wins; later ones are not looked at.
        for (CRoadDialog* road : roads) {
            if (!road || !road->isVisible()) continue;
            sketch.points = road->model().controls;
            sketch.line = roadCentreLine(road->model());
            break;
        }
        // The plane's sketch is shown only when no road sketch has points, so a visible road
        // window with no control points leaves room for it.
        if (sketch.points.empty() && plane && plane->isVisible()) {
            std::vector<PlanePoint> points = plane->model().points;
            // The point being moved is shown as one more point after the fixed ones.
            if (plane->model().moving) points.push_back(*plane->model().moving);
            sketch.points = vectors(points);
            sketch.line = sketch.points;
            // Three or more points draw a closed outline; two are drawn as an open segment.
            sketch.closed = sketch.points.size() >= 3;
        }
        // The overlay is set even when empty, which clears the sketch of a window that has closed.
        g3SetSketchOverlay(std::move(sketch));
        frame.redraw();
    }
};

Sketchers& sketchers() {
    // One instance is shared by every window's hooks, so the road and plane windows take part in a
    // single choice.
    static Sketchers s;
    return s;
}

// First looks along the selection path, deepest group first, for a group whose own faces include
// `face`; failing that, walks every group below the selection's top group.
D3Group* ownerOf(const G3SelectionEntry& entry, const D3Face* face) {
    for (auto it = entry.path.rbegin(); it != entry.path.rend(); ++it)
        if (it->group)
            for (const D3Face& f : it->group->faces)
                if (&f == face) return it->group;
    D3Group* owner = nullptr;
    if (D3Group* top = g3GetSelGroup(entry))
        d3ForEachGroupBelow(top, [&](D3Group* g) {
            for (const D3Face& f : g->faces)
                if (&f == face) {
                    owner = g;
                    // The callback answers 0 once the owner is found and 1 otherwise.
                    return 0;
                }
            return 1;
        });
    // Null when no group searched holds the face.
    return owner;
}

} // namespace

void installRoadWindows(CMainFrame& frame) {
    AppCore& core = frame.core();
    // The road and river windows are built alike; only the mode and the command number differ.
    for (RoadMode mode : {RoadMode::Road, RoadMode::River}) {
        CRoadDialog::Hooks hooks;
        // Ground following reads the ground image, which is made again only after the model changed.
        hooks.ground = roadImageGround();
        // The root is read at each call, so it follows the document current at that moment.
        hooks.root = [&core] { return toolTargetRoot(core.document()); };
        hooks.change = [&frame](const std::string& label, const std::function<void()>& run) {
            change(frame, label, run);
        };
        // Any sketch change makes all windows choose again, since the visible window may not be
        // the one that changed.
        hooks.sketchChanged = [&frame] { sketchers().show(frame); };
        hooks.askFile = [&frame](bool save, const std::string& title, const std::string& filter,
                                 const std::string& suffix, const std::string& start) {
            return askFile(frame, save, title, filter, suffix, start);
        };
        hooks.beep = [] { QApplication::beep(); };
        auto* window = new CRoadDialog(mode, std::move(hooks), &frame);
        // The command number is also stored as the window's help command.
        const int id = mode == RoadMode::River ? kRiverWindow : kRoadWindow;
        window->setProperty("helpCommand", id);
        sketchers().roads.push_back(window);
        // The window is opened only while no edit runs and a document is open.
        core.commands().add(id, [window] { window->open(); }, [&core] { return !core.editing() && core.document().isOpen(); })
            .help = "Roadwnd.txt";
        // Each road window adds its own handler; a handler takes the click only while its window
        // is visible and the plan view gave a point.
        frame.addClickHandler([window](QPoint position) {
            D3Vector point;
            if (!window->isVisible() || !planPoint(position, point)) return false;
            window->takePick(point.x, point.y);
            return true;
        });
        // A new document has other groups: the road built before is no longer this window's.
        core.document().addReplacedListener([window] {
            // Clearing `built` together with the road means the next build starts fresh instead of
            // reusing the old group.
            window->model().road = nullptr;
            window->model().built = false;
        });
    }
}

void installPlaneWindow(CMainFrame& frame) {
    AppCore& core = frame.core();
    CPlaneDialog::Hooks hooks;
    hooks.root = [&core] { return toolTargetRoot(core.document()); };
    // `anything` is true for any selection, even one without faces.
    hooks.selection = [] {
        CPlaneDialog::SelectedFace s;
        G3SelectionEntry entry;
        if (!currentSelection(entry)) return s;
        s.anything = true;
        const std::vector<D3Face*> faces = g3GetSelFaces(entry);
        if (faces.empty()) return s;
        // Only the first selected face is taken.
        s.face = faces.front();
        s.group = ownerOf(entry, s.face);
        // Face and group are either both set or both null, so the window never receives a face
        // without its owner.
        if (!s.group) s.face = nullptr;
        return s;
    };
    hooks.change = [&frame](const std::string& label, const std::function<void()>& run) {
        change(frame, label, run);
    };
    hooks.sketchChanged = [&frame] { sketchers().show(frame); };
    hooks.askFile = [&frame](bool save, const std::string& title, const std::string& filter,
                             const std::string& suffix, const std::string& start) {
        return askFile(frame, save, title, filter, suffix, start);
    };
    hooks.beep = [] { QApplication::beep(); };
    auto* window = new CPlaneDialog(std::move(hooks), &frame);
    window->setProperty("helpCommand", kPlaneWindow);
    sketchers().plane = window;
    core.commands().add(kPlaneWindow, [window] { window->open(); }, [&core] { return !core.editing() && core.document().isOpen(); })
        .help = "Planewnd.txt";
    frame.addClickHandler([window](QPoint position) {
        D3Vector point;
        if (!window->isVisible() || !planPoint(position, point)) return false;
        window->takePick(point.x, point.y);
        return true;
    });
    // After a document is replaced, the plane window starts its next creation anew.
    core.document().addReplacedListener([window] { window->nextCreate(); });
}
