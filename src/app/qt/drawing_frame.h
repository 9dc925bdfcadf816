#pragma once
// The drawing frame: the renderer's GLX child window embedded in the view. Its creation starts the
// libraries; it redraws on expose and resize, and turns mouse drags into camera moves.

#include "env/startup/startup.h"

#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>

class GlxWindow;
class QSocketNotifier;
class QWindow;

class CDrawingFrame : public QWidget {
    Q_OBJECT
public:
    CDrawingFrame(int width, int height, QWidget* parent = nullptr);
    ~CDrawingFrame() override;

    // Creates the GL window and runs the start-up of the libraries and the start request.
    FrameStartResult start(const std::vector<StartupStep>& steps, const StartHost& host);
    // A further view (a tool window's own plan): the GL window and a draw area of its own, without
    // starting the libraries again. False when the window or its context cannot be made.
    bool startView();
    // Draws one frame now. The draw area current before (the main view's) is current again after.
    void redraw();
    // Draws a frame and reads its pixels (RGBA rows, bottom row first); empty before start.
    std::vector<unsigned char> readPixels(int& width, int& height);
    GlxWindow* glxWindow() const { return glx_.get(); }
    int redrawCount() const { return redraws_; }
    // A position or size in the widget's logical units as the GL window's device pixels.
    QPoint devicePixel(QPointF logical) const;
    QSize devicePixels(QSize logical) const;
    // Takes drags with the left button instead of the camera moves (press and current position in
    // device pixels; `released` at the end). Returns false to let the camera move after all.
    using DragHandler = std::function<bool(QPoint press, QPoint now, bool released)>;
    void setDragHandler(DragHandler handler) { dragHandler_ = std::move(handler); }

Q_SIGNALS:
    void navigated();
    // A press and release without a drag between them, at the GL window's pixel (device pixels, rows
    // downwards: with a display scale factor, the logical position times the ratio).
    void clicked(QPoint position, Qt::MouseButton button);
    // The mouse is over the GL window's pixel (device pixels, rows downwards), with or without a button.
    void hovered(QPoint position);
    // A frame was drawn (views that follow this one look whether the model changed).
    void redrawn();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void embed();
    void pumpEvents();

    std::unique_ptr<GlxWindow> glx_;
    QWindow* foreign_ = nullptr;
    QWidget* container_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
    QPoint lastMouse_;
    QPoint pressMouse_;
    bool dragged_ = false;
    bool handlerDrag_ = false;
    DragHandler dragHandler_;
    int redraws_ = 0;
};
