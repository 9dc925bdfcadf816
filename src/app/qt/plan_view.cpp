/*
 * Builds a tool window's plan view on a CDrawingFrame whose draw area is made in open() and
 * deleted in close(). Each call into the plan-view core goes through within(), which makes this
 * view's draw area current for that call only and does nothing while there is no frame or GL
 * window. open() routes the frame's left clicks to picked(), its drags to range zooming, its
 * redraws to sized(), and the main view's redraws to follow(). fresh_ decides whether a new window
 * size refits the whole scene or keeps the current scale; any move of the plan clears it.
 */
#include "app/qt/plan_view.h"

#include "app/core/commands.h"
#include "app/core/plan_view.h"
#include "app/core/road_tool.h"
#include "app/qt/drawing_frame.h"
#include "app/qt/main_frame.h"
#include "app/qt/scene_dialogs.h"
#include "app/qt/vistra_view.h"
#include "render/drawarea_scope.h"
#include "render/context_glx.h"
#include "render/scene_draw.h"
#include "render/view.h"

#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

// A size that shows a plan at a readable scale without hiding the window's fields.
constexpr int kDefaultWidth = 360;
constexpr int kDefaultHeight = 300;

// Walks up the parent chain to the first CMainFrame and returns its view's drawing frame, or null
// when there is no main frame or it has no view.
CDrawingFrame* mainDrawing(QWidget* w) {
    for (; w; w = w->parentWidget())
        if (auto* frame = qobject_cast<CMainFrame*>(w)) return frame->view() ? frame->view()->drawingFrame() : nullptr;
    return nullptr;
}

// A null text makes a separator, and id 0 with a text makes the 範囲 entry; checkable entries read
// their check state from the core each time the menu opens.
struct MenuEntry {
    int id;
    const char* text;
    bool checkable;
};

} // namespace

CPlanView::CPlanView(QWidget* parent) : QWidget(parent) {
    setObjectName("planView");
    setMinimumSize(160, 120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    resize(kDefaultWidth, kDefaultHeight);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    // The grid dialog redraws this view and runs its changes through within, so they apply to this
    // view's draw area and not the main view's.
    grid_ = new CGridDialog([this] { redraw(); }, this);
    grid_->setObjectName("planGridDialog");
    grid_->setTarget([this](const std::function<void()>& change) { within(change); });
}

// The frame is deleted here, in the destructor body, so the draw area goes before QWidget deletes
// the remaining children.
CPlanView::~CPlanView() { close(); }

QSize CPlanView::sizeHint() const { return {kDefaultWidth, kDefaultHeight}; }

QMenu* CPlanView::addMenu(QMenuBar* bar, bool initialView) {
    QMenu* menu = bar->addMenu(QString::fromUtf8("表示(&V)"));
    menu->setObjectName("planViewMenu");
    // 初期表示 is listed only when the caller asks for it, so the entries are gathered in a vector.
    std::vector<MenuEntry> entries = {{cmd::WholeView, "全体視界", false}};
    if (initialView) entries.push_back({cmd::InitialView, "初期表示", false});
    entries.insert(entries.end(), {{0, nullptr, false},
                                   {planview::ZoomIn, "拡大", false},
                                   {planview::ZoomOut, "縮小", false},
                                   {0, "範囲", false},
                                   {0, nullptr, false},
                                   {cmd::TextureMode, "テクスチャ表示", true},
                                   {cmd::ShadingMode, "シェーディング表示", true},
                                   {cmd::WireframeMode, "ワイヤーフレーム表示", true},
                                   {0, nullptr, false},
                                   {cmd::GroundOnly, "地面のみ表示", true},
                                   {cmd::GroundTexture, "地面ﾃｸｽﾁｬ表示", true},
                                   {cmd::GroundOptionsOff, "オプション解除", true},
                                   {0, nullptr, false},
                                   {planview::Measure, "メジャー", true}});
    for (const MenuEntry& e : entries) {
        if (!e.text) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromUtf8(e.text));
        // Only the 範囲 entry has id 0 with a text; it arms a range drag instead of running a
        // command.
        if (e.id == 0) {
            action->setObjectName("planRange");
            connect(action, &QAction::triggered, this, &CPlanView::startRange);
            continue;
        }
        // The id is kept in the object name because aboutToShow parses it back: "planCommand42"
        // gives 42 after the 11-character prefix.
        action->setObjectName(QString("planCommand%1").arg(e.id));
        action->setCheckable(e.checkable);
        const int id = e.id;
        connect(action, &QAction::triggered, this, [this, id] { run(id); });
    }
    menu->addAction(QString::fromUtf8("グリッド..."), grid_, &CGridDialog::open)->setObjectName("planGrid");
    // The shift arrows: the keys of the view (after a click in it) or these entries.
    QMenu* shift = menu->addMenu(QString::fromUtf8("移動"));
    const MenuEntry moves[] = {{planview::ShiftLeft, "左へ (Shift+←)", false},
                               {planview::ShiftRight, "右へ (Shift+→)", false},
                               {planview::ShiftUp, "上へ (Shift+↑)", false},
                               {planview::ShiftDown, "下へ (Shift+↓)", false}};
    for (const MenuEntry& e : moves) {
        const int id = e.id;
        shift->addAction(QString::fromUtf8(e.text), this, [this, id] { run(id); });
    }
    // The checks are read again on each opening; while the view has no draw area, within does not
    // run the lambda, so every checkable entry shows unchecked.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        for (QAction* action : menu->actions()) {
            if (!action->isCheckable()) continue;
            const int id = action->objectName().mid(QString("planCommand").size()).toInt();
            bool checked = false;
            within([&checked, id] { checked = planViewChecked(id); });
            action->setChecked(checked);
        }
    });
    return menu;
}

void CPlanView::open() {
    // Empty when there is nothing to show; the view then keeps the plan it had and only redraws.
    const std::optional<PlanViewSource> source = planViewSourceOfCurrent();
    if (!frame_) {
        // At least 64 pixels each way, so the frame never starts at zero size before layout.
        frame_ = new CDrawingFrame(std::max(width(), 64), std::max(height(), 64), this);
        frame_->setObjectName("planViewFrame");
        layout_->addWidget(frame_);
        // A frame that cannot start is dropped, so isOpen stays false and within refuses every
        // later call.
        if (!frame_->startView()) {
            delete frame_;
            frame_ = nullptr;
            return;
        }
        connect(frame_, &CDrawingFrame::clicked, this, [this](QPoint position, Qt::MouseButton button) {
            if (button != Qt::LeftButton) return;
            std::optional<D3Vector> point;
            // The pixel position is turned into world coordinates in this view's draw area; a
            // position with no world point emits nothing.
            within([&point, position] { point = planViewPoint(position.x(), position.y()); });
            if (point) Q_EMIT picked(point->x, point->y);
        });
        frame_->setDragHandler([this](QPoint press, QPoint now, bool released) {
            return rangeDrag(press, now, released);
        });
        connect(frame_, &CDrawingFrame::redrawn, this, &CPlanView::sized);
        connect(frame_, &CDrawingFrame::navigated, this, [this] { fresh_ = false; });
        // The main frame outlives close(), so each reopen would add another connection and run
        // follow several times without UniqueConnection.
        if (CDrawingFrame* main = mainDrawing(parentWidget()))
            connect(main, &CDrawingFrame::redrawn, this, &CPlanView::follow, Qt::UniqueConnection);
    }
    if (source) {
        within([&source, this] {
            // The window's size first: the fit takes its shape.
            if (GlxWindow* glx = frame_->glxWindow()) {
                g3SetWindowSize(glx->width(), glx->height());
                drawn_ = QSize(glx->width(), glx->height());
            }
            planViewOpen(*source);
        });
        key_ = source->key;
        // The next size change fits the whole scene again until something moves the plan.
        fresh_ = true;
    }
    // A 範囲 armed before is dropped.
    range_ = false;
    redraw();
}

void CPlanView::close() {
    range_ = false;
    if (!frame_) return;
    // frame_ is cleared first, so within and redraw find no frame if reached while the frame is
    // being deleted.
    CDrawingFrame* frame = frame_;
    frame_ = nullptr;
    // Its destructor removes the draw area with the GL window.
    delete frame;
}

void CPlanView::redraw() {
    // A hidden view does not draw.
    if (frame_ && isVisible()) frame_->redraw();
}

bool CPlanView::within(const std::function<void()>& f) {
    if (!frame_ || !frame_->glxWindow()) return false;
    // While the scope lives, this view's draw area is current; a scope that cannot take it makes
    // within return false without running f.
    const G3DrawareaScope scope(frame_->glxWindow());
    if (!scope) return false;
    f();
    return true;
}

void CPlanView::sized() {
    GlxWindow* glx = frame_ ? frame_->glxWindow() : nullptr;
    if (!glx) return;
    const QSize now(glx->width(), glx->height());
    // An unchanged or empty size does nothing; from 360x300 to 400x300 calls planViewResized(360,
    // 300, 400, 300) unless the view is fresh.
    if (now == drawn_ || now.isEmpty()) return;
    const QSize before = drawn_;
    drawn_ = now;
    within([&] {
        if (fresh_ || before.isEmpty())
            g3FitWholeScene();
        else
            planViewResized(before.width(), before.height(), now.width(), now.height());
    });
    frame_->redraw();
}

bool CPlanView::run(int id) {
    bool done = false;
    // Only 全体視界 and 初期表示 leave the view fresh; any other command clears it even when it does
    // nothing.
    if (id != cmd::InitialView && id != cmd::WholeView) fresh_ = false;
    within([&done, id] { done = planViewRun(id); });
    if (done) redraw();
    return done;
}

// Arming needs a frame, since the drag comes from it.
void CPlanView::startRange() { range_ = frame_ != nullptr; }

bool CPlanView::rangeDrag(QPoint press, QPoint now, bool released) {
    if (!range_ || !frame_) return false;
    GlxWindow* glx = frame_->glxWindow();
    if (!glx || glx->width() < 1 || glx->height() < 1) return false;
    // While dragging, each move draws the whole scene and the band over it; the band is in 0..1
    // from the bottom left, so in a 360x300 window a press at (90, 75) gives (0.25, 0.75).
    if (!released) {
        // The band in 0..1 of the window, from the bottom left.
        const float w = static_cast<float>(glx->width()), h = static_cast<float>(glx->height());
        // A whole frame with the band over it: the software renderer's front buffer does not hold
        // what the window shows, so the band is not drawn into it.
        within([&] {
            g3SetWindowSize(glx->width(), glx->height());
            g3Clear();
            g3Draw();
            if (G3Drawarea* a = g3CurrentDrawareaRecord()) {
                a->rubberRect = {press.x() / w, 1 - press.y() / h, now.x() / w, 1 - now.y() / h};
                a->rubberBand = true;
            }
            g3DrawRubberBand();
            wg3SwapBuffers();
        });
        return true;
    }
    // On release the range is disarmed and the plan zooms to the rectangle in pixels; the view
    // counts as moved from then on.
    range_ = false;
    fresh_ = false;
    within([&] { planViewZoomToRect(press.x(), press.y(), now.x(), now.y()); });
    redraw();
    return true;
}

void CPlanView::snapToGrid(double& x, double& y) {
    // Without a draw area of its own, the snap still runs against whatever draw area is current.
    if (!within([&x, &y] { toolSnapToGrid(x, y); })) toolSnapToGrid(x, y);
}

void CPlanView::follow() {
    if (!frame_) return;
    // The main view's draw area is the current one here.
    const std::optional<PlanViewSource> source = planViewSourceOfCurrent();
    // The main view's redraws with an unchanged key are ignored, so the plan is taken again only
    // when the model changed.
    if (!source || source->key == key_) return;
    key_ = source->key;
    within([&source] { planViewFollow(*source); });
    redraw();
}
