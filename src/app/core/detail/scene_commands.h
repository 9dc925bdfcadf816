#pragma once
// The scene menu's new and delete commands over the scene table. They take and give scene indices;
// the window keeps the current index (MainState::currentScene) and shows the scene.

// Appends a scene with the default settings (camera, one white light, time 0). Its index, which the
// window makes current and shows at the drawing size of the environment key WINDOW; -1 when the
// table is full or a part could not be made (the error report was shown).
int appendNewScene();

struct SceneDeleteResult {
    bool beep = false; // refused: the only scene stays, nothing changed
    int current = -1;  // the new current scene
};

// Deletes the current scene, with what only it refers to; the one before it (or the first) becomes
// current and the current draw area shows it, so that the draw area keeps no picture of the deleted
// scene. Refused while only one scene exists or the index names none.
SceneDeleteResult deleteCurrentScene(int current);
