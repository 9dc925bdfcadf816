#pragma once
// A child window of an X11 window (the Qt widget that embeds it, through QWindow::fromWinId and
// QWidget::createWindowContainer) with a GLX visual that has a double buffer, depth, stencil and an
// accumulation buffer. The window has its own display connection; the embedding program watches
// connectionFd() and calls processEvents(), which reports what needs a redraw.

#include "render/binding.h"

#include <memory>

class GlxWindow : public Wg3Surface {
public:
    // Opens the display connection (null: $DISPLAY). The X window itself is made when the pixel
    // format is set, as a child of `parent` (0: the root window) at (x, y) with the size given.
    GlxWindow(unsigned long parent, int x, int y, int width, int height, const char* displayName = nullptr);
    ~GlxWindow() override;
    GlxWindow(const GlxWindow&) = delete;
    GlxWindow& operator=(const GlxWindow&) = delete;

    // Whether the display could be opened.
    bool isOpen() const;
    // The X window id (0 until the pixel format is set), for embedding.
    unsigned long windowId() const;
    // The file descriptor of the display connection, -1 when closed.
    int connectionFd() const;

    int pixelFormatCount() override;
    bool describePixelFormat(int index, Wg3PixelFormat& out) override;
    int choosePixelFormat(const Wg3PixelFormat& wanted) override;
    int pixelFormat() const override;
    bool setPixelFormat(int index) override;

    std::unique_ptr<Wg3Context> createContext() override;
    // After a resize the first make-current swaps once: the software rasteriser learns a new window
    // size only when buffers are swapped.
    bool makeCurrent(Wg3Context& context) override;
    bool isCurrent(const Wg3Context& context) const override;
    void releaseCurrent() override;
    void swapBuffers() override;

    int width() const override;
    int height() const override;
    const char* kind() const override { return "glx"; }

    void show();
    void hide();
    // New size; 0 is allowed (the X window keeps one pixel, and nothing is drawn).
    void resize(int width, int height);

    // Lets pointer events through to the window underneath (the widget the drawing is embedded in),
    // so that the toolkit, not this connection, gets clicks and drags over the drawing. False when the
    // server has no shape extension.
    bool passPointerThrough();

    struct Events {
        bool exposed = false; // an Expose with count 0 arrived
        bool resized = false; // the size changed (width() and height() hold it)
    };
    // Reads every pending event of the connection.
    Events processEvents();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
