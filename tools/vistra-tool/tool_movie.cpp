// vistra-tool movie: a walkthrough along a path file recorded offscreen into an AVI or MP4 movie.
#include "offscreen.h"
#include "session.h"
#include "tool.h"
#include "tool_document.h"

#include "geometry/model.h"
#include "image/image.h"
#include "animation/movie/recorder.h"
#include "platform/paths.h"
#include "render/binding.h"
#include "render/context_osmesa.h"
#include "render/drawarea.h"
#include "render/scene_draw.h"
#include "render/view.h"
#include "scene/scene.h"
#include "scenefile/document.h"
#include "animation/walk/path_file.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <unistd.h>

namespace {

// Defaults for a movie: scene 1, 640x480 frames, every frame kept, 10 divisions, level view, gaze
// along the travel; curve and polyline both false leave the path file's own choice.
struct MovieOptions {
    std::string file;
    std::string path;
    std::string out;
    int scene = 1;
    int width = 640;
    int height = 480;
    // Frame-skip ratio: the movie plays at 30/ratio fps, so 3 gives 10 fps; accepted range 1 to
    // 1000.
    int ratio = 1;
    // Copied into the WalkPath before it is loaded; accepted range 1 to 10000.
    int divisions = 10;
    int elevation = 0;
    std::string gaze = "travel";
    bool curve = false;
    bool polyline = false;
};

} // namespace

int toolMovie(const ToolArgs& rawArgs) {
    ToolArgs args = rawArgs;
    if (!takeEnvOption(args)) return usageError("--env needs a file");
    const bool keepGoing = takeFlag(args, "--keep-going");
    MovieOptions o;
    o.curve = takeFlag(args, "--curve");
    o.polyline = takeFlag(args, "--polyline");
    // Maps the --gaze words to WalkGaze values; used both to check the word and, later, in
    // gazes.at(), which always finds its key because o.gaze is the default "travel" or a checked
    // word.
    static const std::map<std::string, WalkGaze> gazes{
        {"travel", WalkGaze::Travel}, {"centre", WalkGaze::ObjectCentre}, {"direction", WalkGaze::ObjectDirection}};
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Every option that takes a value; the value is consumed with ++i, so a trailing option
        // without one is a usage error.
        if (a == "-o" || a == "--path" || a == "--scene" || a == "--size" || a == "--ratio" || a == "--divisions" ||
            a == "--gaze" || a == "--elevation") {
            if (i + 1 >= args.size()) return usageError(a + " needs a value");
            const std::string& v = args[++i];
            if (a == "-o") {
                o.out = v;
            } else if (a == "--path") {
                o.path = v;
            } else if (a == "--scene") {
                // Scene numbers run from 1 to 100 here.
                if (!toolParseNumber(v, 1, 100, o.scene)) return usageError("--scene takes a scene number from 1");
            } else if (a == "--size") {
                if (!toolParseSize(v, o.width, o.height)) return usageError("--size takes WIDTHxHEIGHT, e.g. 640x480");
            } else if (a == "--ratio") {
                if (!toolParseNumber(v, 1, 1000, o.ratio))
                    return usageError("--ratio takes a frame-skip ratio from 1 (the movie plays at 30/ratio fps)");
            } else if (a == "--divisions") {
                if (!toolParseNumber(v, 1, 10000, o.divisions)) return usageError("--divisions takes a number from 1");
            } else if (a == "--elevation") {
                if (!toolParseNumber(v, -90, 90, o.elevation)) return usageError("--elevation takes degrees, -90 to 90");
            } else {
                if (!gazes.count(v)) return usageError("--gaze takes travel, centre or direction");
                o.gaze = v;
            }
        } else if (!a.empty() && a[0] == '-') {
            return usageError("unknown option '" + a + "'");
        } else if (o.file.empty()) {
            o.file = a;
        } else {
            return usageError("movie takes one scene file");
        }
    }
    // The scene file, --path and -o are all required; the curve flags are checked only after that.
    if (o.file.empty() || o.path.empty() || o.out.empty())
        return usageError("movie needs a scene file, --path FILE and -o OUT.avi|OUT.mp4");
    if (o.curve && o.polyline) return usageError("--curve and --polyline exclude each other");
    const std::optional<MovieFormat> format = movieFormatOf(o.out);
    if (!format) return usageError("movie writes .avi or .mp4 files");
    // A non-empty text from movieMp4Unavailable means MP4 cannot be written; it is printed and the
    // command fails with 1 rather than a usage error.
    if (*format == MovieFormat::Mp4 && !movieMp4Unavailable().empty()) {
        std::fprintf(stderr, "vistra-tool: %s\n", movieMp4Unavailable().c_str());
        return 1;
    }
    // Both the scene file and the path file must be readable before the session starts.
    for (const std::string& f : {o.file, o.path}) {
        if (!platform::isReadableFile(f)) {
            std::fprintf(stderr, "vistra-tool: cannot read %s\n", f.c_str());
            return 1;
        }
    }

    ToolSession session;
    if (!session.start()) return 1;
    WalkPath path;
    // Set before walkLoadPath so the division count is already in place when the path is filled.
    path.divisions = o.divisions;
    if (!walkLoadPath(o.path, path)) return 1;
    // The file says whether the curve is shown; the options may say otherwise.
    if (o.curve) path.showCurve = true;
    if (o.polyline) path.showCurve = false;

    OffscreenDocument document(o.width, o.height);
    if (!document.open(session, o.file, o.scene, keepGoing)) return 1;
    const S3Scene* scene = document.scene();
    g3ShowDocument(scene);
    // The walk starts from the scene's own camera; only another view is switched (and fitted).
    if (g3GetViewMode() != G3_VIEW_PERSPECTIVE) g3SetViewMode(G3_VIEW_PERSPECTIVE);
    // Read after the switch to perspective; each frame copies this camera and replaces only eye,
    // centre and up, so every other setting stays as read here.
    G3Camera base;
    if (!g3GetCameraPers(base)) {
        std::fprintf(stderr, "vistra-tool: the perspective camera cannot be read\n");
        return 1;
    }

    MovieRecordRequest request;
    request.file = o.out;
    // The frame total comes from the loaded path, which already carries the division count.
    request.frames = path.frames();
    request.gaze = gazes.at(o.gaze);
    request.elevation = o.elevation;
    request.camera = {base.eye, base.centre, base.up};
    request.settings.width = o.width;
    request.settings.height = o.height;
    request.settings.ratio = o.ratio;
    // Draws one frame: it points the perspective camera at the walk's position, redraws the
    // offscreen surface and copies its image out, returning false when the redraw fails.
    auto render = [&](const WalkCamera& c, RgbaImage& out) {
        G3Camera camera = base;
        camera.eye = c.eye;
        camera.centre = c.centre;
        camera.up = c.up;
        g3SetCameraPers(&camera);
        if (!wg3Redraw(&document.surface())) return false;
        out = document.surface().image();
        return true;
    };
    MovieRecorder recorder;
    if (!recorder.start(request, render)) return 1;
    // Progress is shown only when stderr is a terminal; each "\r" rewrites the same line, and a
    // newline ends it after the loop.
    const bool progress = isatty(STDERR_FILENO) == 1;
    MovieStep step = MovieStep::Recorded;
    // Steps while each step reports Recorded; the first other result ends the loop, and only
    // Finished counts as success.
    while (step == MovieStep::Recorded) {
        step = recorder.step();
        if (progress)
            std::fprintf(stderr, "\rvistra-tool: frame %d of %d", recorder.framesDone(), recorder.frameTotal());
    }
    if (progress) std::fputc('\n', stderr);
    if (step != MovieStep::Finished) {
        std::fprintf(stderr, "vistra-tool: the recording stopped after %d of %d frames; %s holds them\n",
                     recorder.framesDone(), recorder.frameTotal(), o.out.c_str());
        return 1;
    }
    return 0;
}
