// vistra-tool ground-height: the height of a document's ground ("&GROUND" groups) at plan points,
// measured as the road tools measure it (the ground drawn down into an offscreen depth image).
#include "session.h"
#include "tool.h"
#include "tool_document.h"

#include "geometry/model.h"
#include "platform/paths.h"
#include "render/binding.h"
#include "render/context_osmesa.h"
#include "render/drawarea.h"
#include "render/ground.h"
#include "render/scene_draw.h"
#include "scene/scene.h"
#include "scenefile/document.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// Splits at the first comma, and each half must parse completely. "12.5,-3" gives 12.5 and -3.
// "1,2,3" fails because "2,3" leaves ",3" unread. An empty half, infinity and NaN also fail.
bool parsePoint(const std::string& text, double& x, double& y) {
    const auto comma = text.find(',');
    if (comma == std::string::npos) return false;
    const std::string a = text.substr(0, comma), b = text.substr(comma + 1);
    char* end = nullptr;
    x = std::strtod(a.c_str(), &end);
    if (a.empty() || *end) return false;
    y = std::strtod(b.c_str(), &end);
    if (b.empty() || *end) return false;
    return std::isfinite(x) && std::isfinite(y);
}

// Runs g3Terminate on every return after it is made. Because it is declared after the surface, it
// is destroyed first, so the renderer ends before its surface.
struct RendererRun {
    ~RendererRun() { g3Terminate(); }
};

} // namespace

int toolGroundHeight(const ToolArgs& rawArgs) {
    ToolArgs args = rawArgs;
    if (!takeEnvOption(args)) return usageError("--env needs a file");
    const bool keepGoing = takeFlag(args, "--keep-going");
    std::string file;
    std::vector<std::pair<double, double>> points;
    // The scene number is used only for scene files; a geometry file ignores it.
    int scene = 1;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--at" || a == "--scene") {
            if (i + 1 >= args.size()) return usageError(a + " needs a value");
            const std::string& v = args[++i];
            if (a == "--scene") {
                char* end = nullptr;
                const long n = std::strtol(v.c_str(), &end, 10);
                // The whole text must be a number from 1 to 100000; e.g. "0", "2x" and "" are
                // refused.
                if (v.empty() || *end || n < 1 || n > 100000)
                    return usageError("--scene takes a scene number from 1");
                scene = static_cast<int>(n);
                continue;
            }
            double x = 0, y = 0;
            if (!parsePoint(v, x, y)) return usageError("--at takes X,Y, e.g. --at 12.5,-3");
            points.emplace_back(x, y);
        } else if (!a.empty() && a[0] == '-') {
            return usageError("unknown option '" + a + "'");
        } else if (file.empty()) {
            file = a;
        } else {
            return usageError("ground-height takes one file");
        }
    }
    if (file.empty() || points.empty()) return usageError("ground-height needs a file and --at X,Y");
    if (!platform::isReadableFile(file)) {
        std::fprintf(stderr, "vistra-tool: cannot read %s\n", file.c_str());
        return 1;
    }
    ToolSession session;
    if (!session.start()) return 1;
    wg3PrepareEnvironment();
    OsmesaSurface surface(16, 16); // the depth image has a size of its own
    RendererRun run;
    // A negative result means no drawing could be made. The drawing has to exist before the
    // document is opened and shown.
    if (wg3CreateWindowDrawing(surface) < 0) {
        std::fprintf(stderr, "vistra-tool: no offscreen drawing is possible here\n");
        return 1;
    }
    if (!toolOpenDocument(file)) {
        std::fprintf(stderr, "vistra-tool: cannot read %s\n", file.c_str());
        return 1;
    }
    if (!session.acceptReading(file, keepGoing)) return 1;
    const S3Scene* shown = nullptr;
    // For a geometry file `shown` stays null, and the document is shown without a scene.
    if (documentKindOf(file) == DOCUMENT_SCENE) {
        // `scene` is at least 1, so after this check scene - 1 is a valid index.
        if (scene > s3GetSceneCount()) {
            std::fprintf(stderr, "vistra-tool: %s holds %d scene(s); there is no scene %d\n", file.c_str(),
                         s3GetSceneCount(), scene);
            return 1;
        }
        shown = s3GetScene(scene - 1);
    }
    g3ShowDocument(shown);
    G3GroundPixel ground;
    G3Drawarea* area = g3CurrentDrawareaRecord();
    // Without a valid scene box, both depth bounds are 0.
    const double low = area && area->sceneBox.valid ? area->sceneBox.min.z : 0;
    const double high = area && area->sceneBox.valid ? area->sceneBox.max.z : 0;
    // With no ground, one "no ground" line is still printed per point, so the output has as many
    // lines as there were --at options.
    if (!g3AplGroundDepthNearFar(ground, low, high)) {
        std::fprintf(stderr, "vistra-tool: %s shows no ground (no group marked &GROUND)\n", file.c_str());
        for (std::size_t i = 0; i < points.size(); ++i)
            std::puts("no ground");
        return 1;
    }
    for (const auto& [x, y] : points) {
        // A point outside the ground prints "no ground" but does not change the exit status, which
        // stays 0.
        if (const auto z = g3GetGroundHeight(ground, x, y))
            std::printf("%.4f\n", *z);
        else
            std::puts("no ground");
    }
    return 0;
}
