#pragma once
// Every g3 call acts on the current draw area, and the main window's commands expect theirs to be it.
// A window that draws a second view (a tool window's own plan) makes its draw area current only for
// the length of one of these scopes; the draw area current before comes back when the scope ends.

class Wg3Surface;

class G3DrawareaScope {
public:
    // Makes the surface's context and draw area current (see wg3AssignDrawarea).
    explicit G3DrawareaScope(Wg3Surface* surface);
    // Makes the surface that was current before current again, when it still has its draw area.
    ~G3DrawareaScope();
    G3DrawareaScope(const G3DrawareaScope&) = delete;
    G3DrawareaScope& operator=(const G3DrawareaScope&) = delete;

    // Whether the surface's draw area is current now (false: nothing of it may be drawn or read).
    explicit operator bool() const { return ok_; }

private:
    Wg3Surface* target_ = nullptr;
    Wg3Surface* previous_ = nullptr;
    bool ok_ = false;
};
