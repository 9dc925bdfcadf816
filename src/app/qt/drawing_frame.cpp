/*
 * Hosts the renderer's native GL window inside a Qt widget and turns the user's input into camera
 * moves. `start` gives `CreateDrawingFrame` hooks that create the GLX window, its draw area and
 * the renderer state. `startView` builds a further window without starting the libraries again.
 * Both end in `embed`, which wraps the native window in a Qt container, sends the container's
 * mouse events to this widget's handlers and watches the GL connection's socket so `pumpEvents`
 * can redraw on expose or resize. The mouse, wheel and key handlers work in device pixels, make
 * this window's draw area current through `G3DrawareaScope`, apply the move and redraw.
 */
#include "app/qt/drawing_frame.h"

#include "app/core/document_commands.h"
#include "app/core/navigation.h"
#include "render/context_glx.h"
#include "render/drawarea.h"
#include "render/drawarea_scope.h"
#include "render/view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <cmath>

#include <GL/gl.h>

CDrawingFrame::CDrawingFrame(int width, int height, QWidget* parent) : QWidget(parent) {
    setMinimumSize(64, 64);
    resize(width, height);
    // A native window of its own gives `winId()`, used by `start` and `startView`, a real window
    // handle to build the GLX window on.
    setAttribute(Qt::WA_NativeWindow);
    // Moves without a button are followed on the container instead, which `embed` sets to track
    // the mouse.
    setMouseTracking(false);
    // Keys move the view once the frame has been clicked.
    setFocusPolicy(Qt::StrongFocus);
}

// The notifier watches `glx_`'s connection descriptor, so it goes here, before the `glx_` member
// is destroyed after this body.
CDrawingFrame::~CDrawingFrame() {
    delete notifier_;
    notifier_ = nullptr;
    // The pair must go before the surface it refers to.
    if (glx_) wg3RemoveDrawarea(glx_.get());
}

FrameStartResult CDrawingFrame::start(const std::vector<StartupStep>& steps, const StartHost& host) {
    // The hooks are this widget's share of start-up: `createWindow` makes `glx_`,
    // `createGLContext` builds the draw area and embeds it, and the rest set renderer state, scene
    // drawing and the background colour. The result is whatever `CreateDrawingFrame` returns.
    DrawingFrameHooks hooks;
    hooks.width = width();
    hooks.height = height();
    hooks.createWindow = [this] {
        // The GL window lives in device pixels: with a display scale factor it is larger than the
        // widget's logical size.
        const QSize pixels = devicePixels(size());
        glx_ = std::make_unique<GlxWindow>(static_cast<unsigned long>(winId()), 0, 0, pixels.width(),
                                           pixels.height());
        return true;
    };
    // This dereferences `glx_`, so it must run after `createWindow`.
    hooks.acquireDeviceContext = [this] { return glx_->isOpen(); };
    hooks.createGLContext = [this] {
        // A negative draw area means failure; `embed` needs the finished window, since it reads
        // its id and connection descriptor.
        if (wg3CreateWindowDrawing(*glx_) < 0) return false;
        embed();
        return true;
    };
    hooks.setupRendererState = [] { return g3ApplyEnvironment() != 0; };
    hooks.createWorkingRecords = [] {
        installSceneDrawing();
        return true;
    };
    hooks.setClearColor = [](float r, float g, float b, float a) { g3SetColor(G3_COLOR_BACKGROUND, r, g, b, a); };
    return CreateDrawingFrame(hooks, steps, host);
}

bool CDrawingFrame::startView() {
    // A second call keeps the existing window and reports success, so no second GL window is made.
    if (glx_) return true;
    const QSize pixels = devicePixels(size());
    glx_ = std::make_unique<GlxWindow>(static_cast<unsigned long>(winId()), 0, 0, pixels.width(), pixels.height());
    if (!glx_->isOpen()) {
        glx_.reset();
        return false;
    }
    // Made current only while it is set up: the main view's draw area stays the current one.
    Wg3Surface* before = wg3GetCurrentSurface();
    // The environment is applied only when the draw area exists. The earlier surface is restored
    // only if there was one, it is not the new one and it still has a pair.
    const int area = wg3CreateWindowDrawing(*glx_);
    if (area >= 0) g3ApplyEnvironment();
    if (before && before != glx_.get() && wg3HasPair(before)) wg3AssignDrawarea(before);
    // The restore runs before this check, so the main view is current again even when setup
    // failed; resetting `glx_` lets a later call try again.
    if (area < 0) {
        glx_.reset();
        return false;
    }
    embed();
    return true;
}

void CDrawingFrame::embed() {
    // The native GL window becomes a child container covering the whole widget; the filter passes
    // its mouse events to this widget.
    foreign_ = QWindow::fromWinId(static_cast<WId>(glx_->windowId()));
    container_ = QWidget::createWindowContainer(foreign_, this);
    container_->setGeometry(rect());
    container_->installEventFilter(this);
    // Moves without a button too, for the cursor's coordinates in the status bar.
    container_->setMouseTracking(true);
    // Clicks and drags over the drawing reach this widget, not the drawing's own connection.
    glx_->passPointerThrough();
    container_->show();
    glx_->show();
    // Each time the GL connection has data to read, its pending events are processed.
    notifier_ = new QSocketNotifier(glx_->connectionFd(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { pumpEvents(); });
}

void CDrawingFrame::pumpEvents() {
    if (!glx_) return;
    const GlxWindow::Events events = glx_->processEvents();
    // Other events are consumed without drawing.
    if (events.exposed || events.resized) redraw();
}

void CDrawingFrame::redraw() {
    // A window id of 0 means there is no GL window yet.
    if (!glx_ || glx_->windowId() == 0) return;
    {
        const G3DrawareaScope scope(glx_.get());
        if (!scope) return;
        g3SetWindowSize(glx_->width(), glx_->height());
        wg3Redraw(glx_.get());
    }
    // The count and the signal come after the scope closes, so listeners run with the earlier draw
    // area current again. When the scope fails, neither happens.
    ++redraws_;
    Q_EMIT redrawn();
}

std::vector<unsigned char> CDrawingFrame::readPixels(int& width, int& height) {
    // Zeroed first, so every empty return reports a 0×0 picture.
    width = height = 0;
    if (!glx_ || glx_->windowId() == 0) return {};
    const G3DrawareaScope scope(glx_.get());
    if (!scope) return {};
    width = glx_->width();
    height = glx_->height();
    g3SetWindowSize(width, height);
    g3Clear();
    g3Draw();
    glFinish();
    // Four bytes per pixel, multiplied as size_t so a large window cannot overflow int; 640×480
    // gives 1,228,800 bytes.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The back buffer is read before the swap, so the bytes are exactly the frame just drawn;
    // glReadPixels starts at the bottom-left, hence bottom row first.
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    wg3SwapBuffers();
    return pixels;
}

void CDrawingFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The container must keep covering the widget, or part of the drawing would be clipped or left
    // uncovered.
    if (container_) container_->setGeometry(rect());
    // The new size reaches the GL window's connection as a configure event; read it once the
    // window system has had the request.
    QTimer::singleShot(0, this, [this] { pumpEvents(); });
}

bool CDrawingFrame::eventFilter(QObject* watched, QEvent* event) {
    // The container's mouse events are consumed here; all other events take the default path.
    if (watched == container_) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: mousePressEvent(static_cast<QMouseEvent*>(event)); return true;
        case QEvent::MouseButtonRelease: mouseReleaseEvent(static_cast<QMouseEvent*>(event)); return true;
        case QEvent::MouseMove: mouseMoveEvent(static_cast<QMouseEvent*>(event)); return true;
        case QEvent::Wheel: wheelEvent(static_cast<QWheelEvent*>(event)); return true;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

namespace {
// A press that moves less than this before its release is a click, not a drag.
constexpr int kClickSlop = 3;
} // namespace

// Positions are floored. At ratio 1.5, logical (10.5, 3) gives (15, 4).
QPoint CDrawingFrame::devicePixel(QPointF logical) const {
    const qreal ratio = devicePixelRatioF();
    return QPoint(static_cast<int>(std::floor(logical.x() * ratio)), static_cast<int>(std::floor(logical.y() * ratio)));
}

// Sizes are rounded, half away from zero. At ratio 1.5, 101×67 gives 152×101.
QSize CDrawingFrame::devicePixels(QSize logical) const {
    const qreal ratio = devicePixelRatioF();
    return QSize(static_cast<int>(std::lround(logical.width() * ratio)),
                 static_cast<int>(std::lround(logical.height() * ratio)));
}

void CDrawingFrame::mousePressEvent(QMouseEvent* event) {
    // Focus on click lets the arrow and page keys move the view afterwards.
    setFocus(Qt::MouseFocusReason);
    lastMouse_ = pressMouse_ = devicePixel(event->position());
    dragged_ = false;
    handlerDrag_ = false;
}

void CDrawingFrame::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = devicePixel(event->position());
    // A handler-owned drag ends with `released` true and never counts as a click.
    if (handlerDrag_) {
        handlerDrag_ = false;
        if (dragHandler_) dragHandler_(pressMouse_, p, true);
        return;
    }
    // The slop is scaled to device pixels. At ratio 2, up to 6 pixels of Manhattan distance still
    // counts as a click.
    if (!dragged_ && (p - pressMouse_).manhattanLength() <= kClickSlop * devicePixelRatioF())
        Q_EMIT clicked(p, event->button());
}

void CDrawingFrame::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = devicePixel(event->position());
    // Emitted on every move, before any button check.
    Q_EMIT hovered(p);
    // Without a button the mouse only passes over the drawing (the status bar follows it).
    if (event->buttons() == Qt::NoButton) return;
    // Small jitter during a click neither moves the camera nor turns the click into a drag.
    if (!dragged_) {
        // The first move past the slop decides the drag's owner. Only a drag with the left button
        // alone is offered to the handler, whose answer on this call settles it. The handler then
        // gets the same position a second time just below.
        if ((p - pressMouse_).manhattanLength() <= kClickSlop * devicePixelRatioF()) return;
        dragged_ = true;
        handlerDrag_ = event->buttons() == Qt::LeftButton && dragHandler_ && dragHandler_(pressMouse_, p, false);
    }
    if (handlerDrag_) {
        dragHandler_(pressMouse_, p, false);
        return;
    }
    // On the first drag move `lastMouse_` is still the press point, so the distance covered within
    // the slop is applied too.
    const QPoint d = p - lastMouse_;
    lastMouse_ = p;
    // Bit mask for `dragKindFor`: 1 left, 2 right, 4 middle, combined when held together.
    int buttons = 0;
    if (event->buttons() & Qt::LeftButton) buttons |= 1;
    if (event->buttons() & Qt::RightButton) buttons |= 2;
    if (event->buttons() & Qt::MiddleButton) buttons |= 4;
    const DragKind kind = dragKindFor(buttons, event->modifiers() & Qt::ShiftModifier);
    if (kind == DragKind::None || !glx_) return;
    {
        const G3DrawareaScope scope(glx_.get());
        if (!scope) return;
        // The height is given in device pixels, like the deltas.
        applyDrag(kind, d.x(), d.y(), devicePixels(size()).height());
    }
    redraw();
    Q_EMIT navigated();
}

void CDrawingFrame::wheelEvent(QWheelEvent* event) {
    if (!glx_) return;
    {
        const G3DrawareaScope scope(glx_.get());
        if (!scope) return;
        // A standard notch of 120 becomes 1.0 step; -240 gives -2.0.
        applyWheel(event->angleDelta().y() / 120.0);
    }
    redraw();
    Q_EMIT navigated();
}

void CDrawingFrame::keyPressEvent(QKeyEvent* event) {
    std::optional<NavKey> key;
    switch (event->key()) {
    case Qt::Key_Left: key = NavKey::Left; break;
    case Qt::Key_Right: key = NavKey::Right; break;
    case Qt::Key_Up: key = NavKey::Up; break;
    case Qt::Key_Down: key = NavKey::Down; break;
    case Qt::Key_PageUp: key = NavKey::PageUp; break;
    case Qt::Key_PageDown: key = NavKey::PageDown; break;
    case Qt::Key_Plus: key = NavKey::Plus; break;
    case Qt::Key_Minus: key = NavKey::Minus; break;
    case Qt::Key_Home: key = NavKey::Home; break;
    default: break;
    }
    // Unmapped keys, or keys `keyMoveFor` gives no move for, go to the default handler, so the
    // parent can still get them.
    const std::optional<KeyMove> move =
        key ? keyMoveFor(*key, event->modifiers() & Qt::ShiftModifier, event->modifiers() & Qt::AltModifier)
            : std::nullopt;
    if (!move || !glx_) {
        QWidget::keyPressEvent(event);
        return;
    }
    {
        const G3DrawareaScope scope(glx_.get());
        if (!scope) {
            QWidget::keyPressEvent(event);
            return;
        }
        applyKeyMove(*move);
    }
    redraw();
    Q_EMIT navigated();
}
