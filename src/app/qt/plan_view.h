#pragma once
// The plan view of a tool window (the road, river and plane windows): a drawing frame with a draw
// area of its own showing the main view's model from above, with the window's sketch over it. Clicks
// give world (x, y); drags and the wheel move it as the main view moves in plan; its 表示 menu sets
// its own grid, scale bar, zoom, display mode and range. The draw area exists while the window is
// open, and is current only while the view draws or is changed: the main view's stays current.

#include <QWidget>

#include <cstdint>
#include <functional>

class CDrawingFrame;
class CGridDialog;
class QMenu;
class QMenuBar;
class QVBoxLayout;

class CPlanView : public QWidget {
    Q_OBJECT
public:
    explicit CPlanView(QWidget* parent = nullptr);
    ~CPlanView() override;

    // The view's 表示 menu in the window's menu bar; with `initialView` it holds 初期表示 too.
    QMenu* addMenu(QMenuBar* bar, bool initialView);

    // Makes the draw area (on the first call after close) from the main view's, fitted in plan.
    void open();
    // Deletes the draw area.
    void close();
    bool isOpen() const { return frame_ != nullptr; }
    void redraw();

    // Runs a command of the 表示 menu on this view (app/core/plan_view.h); false when it did nothing.
    bool run(int id);
    // "範囲": the next drag with the left button frames the part of the plan to show.
    void startRange();
    bool rangePending() const { return range_; }
    // (x, y) on this view's grid.
    void snapToGrid(double& x, double& y);
    // Runs `f` with this view's draw area current; false (f not run) while it has none.
    bool within(const std::function<void()>& f);

    CDrawingFrame* frame() const { return frame_; }
    CGridDialog* gridDialog() const { return grid_; }
    // Large enough to read a plan at, small enough to leave room for the window's fields.
    QSize sizeHint() const override;

Q_SIGNALS:
    // A click with the left button at world (x, y).
    void picked(double x, double y);

private:
    // After the main view drew: takes the model again when it changed.
    void follow();
    bool rangeDrag(QPoint press, QPoint now, bool released);
    // After the view drew: a new window size keeps the plan's scale (or fits it, before any move).
    void sized();

    QVBoxLayout* layout_ = nullptr;
    CDrawingFrame* frame_ = nullptr;
    CGridDialog* grid_ = nullptr;
    std::uint64_t key_ = 0;
    bool range_ = false;
    QSize drawn_;        // the window size the plan's box was made for
    bool fresh_ = false; // opened and not moved since: a new size fits the scene again
};
