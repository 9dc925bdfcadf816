/*
 * Implements the window-free core. Construction installs each module returned by coreModules()
 * into this core. A shell hook is called only when the front end has set it. Listeners run in the
 * order they were added. Saving goes through the Document: save falls back to Save As for a
 * document with no path, and Save As asks the front end for a file name.
 */
#include "app/core/app_core.h"

#include "modules.h"

AppCore::AppCore() {
    // Modules install during the constructor body, so every member is already built when a module
    // registers commands or listeners.
    for (const FeatureModule& module : coreModules())
        module.install(*this);
}

void AppCore::redraw() const {
    if (shell_.redraw) shell_.redraw();
}

void AppCore::beep() const {
    if (shell_.beep) shell_.beep();
}

std::string AppCore::askFileName(const FileRequest& request) const {
    return shell_.askFileName ? shell_.askFileName(request) : std::string();
}

void AppCore::selectionChanged() const {
    for (const auto& listener : selectionListeners_)
        listener();
}

void AppCore::sceneShown(bool tableChanged) const {
    for (const auto& listener : sceneListeners_)
        listener(tableChanged);
}

bool AppCore::chooseScene(int index) {
    // False leaves the listeners and the drawing untouched; on success the listeners hear of the
    // scene before the redraw.
    if (!document_.chooseScene(index)) return false;
    sceneShown(false);
    redraw();
    return true;
}

void AppCore::save() {
    if (!document_.isOpen()) return;
    // A document never saved has an empty path, so the menu's Save becomes Save As.
    if (document_.path().empty()) {
        saveAs();
        return;
    }
    document_.saveTo(document_.path());
}

void AppCore::saveAs() {
    if (!document_.isOpen()) return;
    FileRequest request;
    request.kind = FileRequest::Kind::Save;
    request.title = "名前を付けて保存";
    request.start = document_.path();
    if (request.start.empty()) request.start = masterDirectory(document_.kind());
    request.filter = fileFilterFor(document_.kind());
    request.suffix = document_.isScene() ? "scn" : "geo";
    const std::string file = askFileName(request);
    // An empty name, from a cancel or a missing askFileName hook, saves nothing.
    if (!file.empty()) document_.saveTo(file);
}

bool AppCore::settleUnsavedWork() {
    // Passing save() means that answering yes saves as the menu would, including Save As for a
    // document without a file.
    return document_.settleUnsavedWork([this] { save(); });
}
