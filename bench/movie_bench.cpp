// Recording the demo walkthrough at 640x480 along a 300-frame path offscreen, into AVI (Microsoft
// Video 1) and MP4 (H.264), and beside it in the same run the bare render of the same 300 cameras
// (drawn and read back from the buffer, nothing encoded). Frames per second in items_per_second.

#include "app/core/document.h"
#include "env/startup/startup.h"
#include "image/image.h"
#include "animation/movie/recorder.h"
#include "render/binding.h"
#include "render/context_osmesa.h"
#include "render/drawarea.h"
#include "render/scene_draw.h"
#include "render/view.h"
#include "scene/scene.h"
#include "animation/walk/path_file.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

// Every benchmark renders at this size and takes this many frames of the path.
constexpr int kWidth = 640, kHeight = 480, kFrames = 300;

// Set up once for all benchmarks. Each failing step returns early and leaves ready false, which
// makes every benchmark skip with an error instead of running.
struct Demo {
    std::unique_ptr<OsmesaSurface> surface;
    Document document;
    G3Camera base;
    std::vector<D3Vector> frames;
    bool ready = false;

    Demo() {
        const std::string data = VISTRA_DATA_DIR;
        setenv("ORVEN_ENV", (data + "/odbms.set").c_str(), 1);
        StartMainWindow();
        // A true result from RunLibraryStartup ends the setup.
        if (RunLibraryStartup(LibraryStartupSteps())) return;
        wg3PrepareEnvironment();
        surface = std::make_unique<OsmesaSurface>(kWidth, kHeight);
        if (wg3CreateWindowDrawing(*surface) < 0) return;
        g3ApplyEnvironment();
        if (!document.read(data + "/odb/scene/demo.scn") || s3GetSceneCount() < 1) return;
        g3ShowDocument(s3GetScene(0));
        if (!g3GetCameraPers(base)) return;
        WalkPath path;
        if (!walkLoadPath(data + "/odb/geometry/demo_walk.geo", path)) return;
        path.showCurve = true;
        // (300 + 3) / 4 = 75 divisions per segment; with four segments the path yields 301 frames,
        // and the resize below keeps the first 300.
        path.divisions = (kFrames + 3) / 4; // 4 segments: 301 frames, the first 300 used
        frames = path.frames();
        frames.resize(kFrames);
        ready = true;
    }

    // Starts from the base camera, so only eye and centre change per frame; everything else in the
    // camera stays as the scene set it.
    bool render(const WalkCamera& c, RgbaImage& out) {
        G3Camera camera = base;
        camera.eye = c.eye;
        camera.centre = c.centre;
        g3SetCameraPers(&camera);
        if (!wg3Redraw(surface.get())) return false;
        // The drawn buffer is copied out, so every frame pays for the read-back as well as the
        // draw.
        out = surface->image();
        return true;
    }
};

Demo& demo() {
    // Built on first use and shared by all three benchmarks, so loading the scene is never timed.
    static Demo d;
    return d;
}

void bareRender(benchmark::State& state) {
    Demo& d = demo();
    if (!d.ready) {
        state.SkipWithError("the demo scene could not be set up");
        return;
    }
    RgbaImage picture;
    for (auto _ : state) {
        // Reset on each pass, so every pass walks the same 300 cameras from the same start.
        WalkCamera camera{d.base.eye, d.base.centre, d.base.up};
        for (int i = 0; i < kFrames; ++i) {
            walkPlaceCamera(d.frames, i, WalkGaze::Travel, 0, camera);
            d.render(camera, picture);
            benchmark::DoNotOptimize(picture.pixels.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

void record(benchmark::State& state, const char* extension) {
    Demo& d = demo();
    if (!d.ready) {
        state.SkipWithError("the demo scene could not be set up");
        return;
    }
    // The process id in the name keeps runs that happen at the same time from writing one file.
    const std::string file = "/tmp/vistra-movie-bench-" + std::to_string(getpid()) + extension;
    for (auto _ : state) {
        MovieRecordRequest request;
        request.file = file;
        request.frames = d.frames;
        request.camera = {d.base.eye, d.base.centre, d.base.up};
        request.settings = {kWidth, kHeight, 1};
        MovieRecorder recorder;
        // The recorder draws its frames through the same render call as bareRender, so the
        // difference between them is the encoding.
        if (!recorder.start(request, [&d](const WalkCamera& c, RgbaImage& out) { return d.render(c, out); })) {
            state.SkipWithError("the movie could not be started");
            return;
        }
        MovieStep step = MovieStep::Recorded;
        while (step == MovieStep::Recorded) step = recorder.step();
        if (step != MovieStep::Finished) {
            state.SkipWithError("the recording stopped");
            return;
        }
    }
    std::remove(file.c_str());
    // One item per frame, so items_per_second reads as frames per second.
    state.SetItemsProcessed(state.iterations() * kFrames);
}

void recordAvi(benchmark::State& state) {
    record(state, ".avi");
}
void recordMp4(benchmark::State& state) {
    // An empty message means an H.264 encoder is available; any text skips the benchmark.
    if (!movieMp4Unavailable().empty()) {
        state.SkipWithError("no H.264 encoder");
        return;
    }
    record(state, ".mp4");
}

} // namespace

// Wall time, since rendering and encoding need not be spent on this thread's CPU alone.
BENCHMARK(bareRender)->Name("BareRender/640x480/300frames")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(recordAvi)->Name("RecordAvi/640x480/300frames")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(recordMp4)->Name("RecordMp4/640x480/300frames")->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
