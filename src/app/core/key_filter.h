#pragma once
// While Ctrl is held the program takes no key-down at all, in any of its windows, so no menu
// accelerator is delivered by a Ctrl combination. The main window passes every key event of the
// program through swallow() and drops those it swallows.

enum class KeyEventKind { Down, Up };

class CtrlKeyFilter {
public:
    // A Ctrl key-down sets the held flag and its key-up clears it; every key-down while the flag is set
    // (Ctrl's own included) is swallowed. Key-ups always pass.
    bool swallow(KeyEventKind kind, bool isCtrlKey);
    bool ctrlHeld() const { return held_; }
    // The window loses the focus: the key-up of Ctrl will go elsewhere.
    void reset() { held_ = false; }

private:
    bool held_ = false;
};
