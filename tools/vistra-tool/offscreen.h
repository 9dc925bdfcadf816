#pragma once
// What the commands that draw a document offscreen share: the size option, and the start of an
// offscreen drawing with the document opened and the asked scene found.

#include "render/context_osmesa.h"

#include <string>

class ToolSession;
struct S3Scene;

// A whole number from `low` to `high` written alone; false for anything else.
bool toolParseNumber(const std::string& text, int low, int high, int& out);
// "WIDTHxHEIGHT", each from 1 to 16384.
bool toolParseSize(const std::string& text, int& width, int& height);

// An offscreen drawing of a fixed size holding one document. Draw areas and contexts end before the
// surface they were made for.
class OffscreenDocument {
public:
    OffscreenDocument(int width, int height);
    ~OffscreenDocument();
    OffscreenDocument(const OffscreenDocument&) = delete;
    OffscreenDocument& operator=(const OffscreenDocument&) = delete;

    // Starts the drawing and reads `file`; for a scene file, scene `sceneNumber` (from 1) must exist and
    // have its model. False after saying why on stderr. The document is not shown yet.
    bool open(const ToolSession& session, const std::string& file, int sceneNumber, bool keepGoing);
    // The scene asked for (null for a geometry file).
    const S3Scene* scene() const { return scene_; }
    bool isSceneFile() const { return sceneFile_; }
    OsmesaSurface& surface() { return surface_; }

private:
    OsmesaSurface surface_;
    bool drawing_ = false;
    bool sceneFile_ = false;
    const S3Scene* scene_ = nullptr;
};
