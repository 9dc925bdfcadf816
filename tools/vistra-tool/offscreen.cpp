/*
 * Parses numeric command-line values and opens a document for drawing into an offscreen surface.
 * OffscreenDocument::open works in a fixed order. It prepares the environment, creates the drawing
 * on surface_, applies the environment and reads the file. Then it checks there is something to
 * draw: root groups for a plain document, or the model groups of the chosen scene for a scene
 * file. Each failure is reported on stderr and returns false.
 */
#include "offscreen.h"

#include "session.h"
#include "tool_document.h"

#include "geometry/model.h"
#include "render/binding.h"
#include "render/drawarea.h"
#include "scene/scene.h"
#include "scenefile/document.h"

#include <cstdio>
#include <cstdlib>

bool toolParseNumber(const std::string& text, int low, int high, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // Empty text, trailing characters such as "12px", and values outside low..high are refused;
    // "0" fails when low is 1.
    if (text.empty() || !end || *end || v < low || v > high) return false;
    out = static_cast<int>(v);
    return true;
}

bool toolParseSize(const std::string& text, int& width, int& height) {
    // "800x600" splits at the first 'x' into 800 and 600, each in 1..16384; "800" has no 'x' and
    // fails.
    const auto x = text.find('x');
    return x != std::string::npos && toolParseNumber(text.substr(0, x), 1, 16384, width) &&
           toolParseNumber(text.substr(x + 1), 1, 16384, height);
}

OffscreenDocument::OffscreenDocument(int width, int height) : surface_(width, height) {}

OffscreenDocument::~OffscreenDocument() {
    // Terminates only when open got far enough to set drawing_.
    if (drawing_) g3Terminate();
}

bool OffscreenDocument::open(const ToolSession& session, const std::string& file, int sceneNumber, bool keepGoing) {
    wg3PrepareEnvironment();
    // Set before the drawing is created, so the destructor still terminates after a failed
    // creation.
    drawing_ = true;
    if (wg3CreateWindowDrawing(surface_) < 0) {
        std::fprintf(stderr, "vistra-tool: no offscreen drawing is possible here\n");
        return false;
    }
    g3ApplyEnvironment();
    if (!toolOpenDocument(file)) {
        std::fprintf(stderr, "vistra-tool: cannot read %s\n", file.c_str());
        return false;
    }
    if (!session.acceptReading(file, keepGoing)) return false;
    sceneFile_ = documentKindOf(file) == DOCUMENT_SCENE;
    if (!sceneFile_) {
        if (!d3GetRootGroups().empty()) return true;
        std::fprintf(stderr, "vistra-tool: %s holds no group to draw\n", file.c_str());
        return false;
    }
    if (sceneNumber > s3GetSceneCount()) {
        std::fprintf(stderr, "vistra-tool: %s holds %d scene(s); there is no scene %d\n", file.c_str(),
                     s3GetSceneCount(), sceneNumber);
        return false;
    }
    // sceneNumber counts from 1; the scene list from 0.
    scene_ = s3GetScene(sceneNumber - 1);
    // Without its model a scene is an empty picture, which is never what was asked for.
    if (!s3GetModelGroups(scene_->model).empty()) return true;
    // Tells a model that failed to load apart from a scene that names none.
    if (scene_->model)
        std::fprintf(stderr, "vistra-tool: the model %s of scene %d could not be loaded\n",
                     scene_->model->file.c_str(), sceneNumber);
    else
        std::fprintf(stderr, "vistra-tool: scene %d of %s has no model to draw\n", sceneNumber, file.c_str());
    return false;
}
