// vistra-tool render: a document drawn offscreen as the window draws it, saved as a picture.
#include "offscreen.h"
#include "session.h"
#include "tool.h"
#include "tool_document.h"

#include "geometry/model.h"
#include "image/image.h"
#include "image/image_io.h"
#include "platform/paths.h"
#include "render/binding.h"
#include "render/context_osmesa.h"
#include "render/drawarea.h"
#include "render/scene_draw.h"
#include "render/view.h"
#include "scene/scene.h"
#include "scenefile/document.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

// An empty view means no --view was given, leaving the view the document opens with; mode defaults
// to texture and size to 800x600.
struct RenderOptions {
    std::string file;
    std::string out;
    int scene = 1;
    std::string view;
    std::string mode = "texture";
    int width = 800;
    int height = 600;
};

} // namespace

int toolRender(const ToolArgs& rawArgs) {
    ToolArgs args = rawArgs;
    if (!takeEnvOption(args)) return usageError("--env needs a file");
    const bool keepGoing = takeFlag(args, "--keep-going");
    RenderOptions o;
    // Maps --view words to G3 view modes; checked with count() when parsed, so views.at() below
    // always finds its key.
    static const std::map<std::string, int> views{{"persp", G3_VIEW_PERSPECTIVE}, {"plan", G3_VIEW_PLAN},
                                                  {"south", G3_VIEW_SOUTH},       {"east", G3_VIEW_EAST},
                                                  {"north", G3_VIEW_NORTH},       {"west", G3_VIEW_WEST}};
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "-o" || a == "--scene" || a == "--view" || a == "--mode" || a == "--size" || a == "--aa") {
            if (!hasValue) return usageError(a + " needs a value");
            const std::string& v = args[++i];
            if (a == "-o") {
                o.out = v;
            } else if (a == "--scene") {
                // Scene numbers run from 1 to 16384 here.
                if (!toolParseNumber(v, 1, 16384, o.scene)) return usageError("--scene takes a scene number from 1");
            } else if (a == "--view") {
                if (!views.count(v))
                    return usageError("--view takes persp, plan, south, east, north or west");
                o.view = v;
            } else if (a == "--mode") {
                if (v != "texture" && v != "shading" && v != "wireframe")
                    return usageError("--mode takes texture, shading or wireframe");
                o.mode = v;
            } else if (a == "--size") {
                if (!toolParseSize(v, o.width, o.height))
                    return usageError("--size takes WIDTHxHEIGHT, e.g. 800x600");
            } else {
                // Any --aa value is consumed and the command ends with 2 at once, before later
                // options or the required file are checked.
                std::fprintf(stderr, "vistra-tool: --aa (anti-aliasing) is not available in this version\n");
                return 2;
            }
        } else if (!a.empty() && a[0] == '-') {
            return usageError("unknown option '" + a + "'");
        } else if (o.file.empty()) {
            o.file = a;
        } else {
            return usageError("render takes one file");
        }
    }
    if (o.file.empty() || o.out.empty()) return usageError("render needs a file and -o OUT.jpg|OUT.sgi");
    // The extension test ignores case, so OUT.JPG is accepted as well.
    const std::string ext = platform::extensionOf(o.out);
    if (!platform::equalsIgnoreCase(ext, ".jpg") && !platform::equalsIgnoreCase(ext, ".sgi"))
        return usageError("render writes .jpg or .sgi pictures");
    if (!platform::isReadableFile(o.file)) {
        std::fprintf(stderr, "vistra-tool: cannot read %s\n", o.file.c_str());
        return 1;
    }

    ToolSession session;
    if (!session.start()) return 1;
    OffscreenDocument document(o.width, o.height);
    if (!document.open(session, o.file, o.scene, keepGoing)) return 1;
    // True for a scene document; a geometry file has no camera of its own to keep.
    const bool sceneFile = document.isSceneFile();
    const S3Scene* scene = document.scene();
    g3ShowDocument(scene);
    // A scene keeps its own camera in perspective; every other view is fitted to the whole scene.
    if (!o.view.empty() && !(sceneFile && o.view == "persp")) g3SetViewMode(views.at(o.view));
    // Wireframe sets only its own flag and leaves texturing as it was; otherwise wireframe is
    // cleared and texturing is set for "texture" or cleared for "shading".
    if (o.mode == "wireframe") {
        g3SetFlag(G3_FLAG_WIREFRAME);
    } else {
        g3ClearFlag(G3_FLAG_WIREFRAME);
        if (o.mode == "shading")
            g3ClearFlag(G3_FLAG_TEXTURE);
        else
            g3SetFlag(G3_FLAG_TEXTURE);
    }
    if (!wg3Redraw(&document.surface())) {
        std::fprintf(stderr, "vistra-tool: the picture could not be drawn\n");
        return 1;
    }
    const RgbaImage picture = document.surface().image();
    // Saved with 3, the value the image command uses for pictures whose alpha is all 255, so no
    // alpha channel is kept.
    if (SaveImageFile(o.out, picture, 3) != SaveResult::Saved) {
        std::fprintf(stderr, "vistra-tool: cannot write %s\n", o.out.c_str());
        return 1;
    }
    return 0;
}
