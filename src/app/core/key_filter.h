#pragma once
// While Ctrl is held the main window takes no key-down at all, so no menu accelerator or drawing key
// is delivered by a Ctrl combination. The main window passes its own key-downs and every key-up of
// the program through swallow() and drops those it swallows; the tool windows' text fields are left
// alone (Ctrl+A, Ctrl+C, Ctrl+V work there).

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
