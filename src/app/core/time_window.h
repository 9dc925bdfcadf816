#pragma once
// The time window of the main window ("経年変化..."): one whole number, the scene time in years, that
// chooses which lines of the material files apply. With a scene the scene's TIME object holds it (and
// is saved with the scene file); without one (a geometry file is open) it is the time the data store
// looks materials up at, which is not saved anywhere.

struct S3Scene;

// The current draw area's time as the window shows it (the fraction cut off). A draw area that has
// not been given a time yet gets 0, and 0 is shown. 0 without a current draw area.
int timeWindowInitialValue();

struct TimeApplyResult {
    bool beep = false;         // the value was refused or is the time already shown: nothing changed
    bool timeChanged = false;  // the draw area shows the new time: redraw
    bool sceneChanged = false; // the scene's TIME object changed: set the unsaved flag
};

// Largest time + 1 the window accepts.
inline constexpr int TIME_WINDOW_LIMIT = 1000000000;

// Sets the time: values below 0, of TIME_WINDOW_LIMIT or more, and the time already shown only beep.
// With a scene, its TIME object takes the value (a scene without one gets a new one); when other
// scenes refer to the same object, message 5364 names it with their number. Without a scene, the
// data store's time. Then the current draw area applies it (materials and textures are read again).
TimeApplyResult timeWindowApply(S3Scene* currentScene, int value);

// The window's cancel: puts back the time read when the window opened if it has changed since. A
// time that cannot be put back shows error report -17 ("datebak") and beeps.
TimeApplyResult timeWindowCancel(S3Scene* currentScene, int openedValue);
