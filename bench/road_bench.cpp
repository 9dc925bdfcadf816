// g3Road on the benchmark terrain (the 1,400 m landscape of render_bench: 49 ground tiles of 100 x 100
// quads of 2 m, 980,000 triangles) along a winding centre line of 1,000 points at a steady grade, so
// that the road runs in cut and in fill. Measured: the volumes alone (three depth images and their
// comparison, the footprint traced), and the whole operation with the ground cut and the body made.
// The depth images are 1024 x 1024 (the default) unless VISTRA_BENCH_GROUND_PIXELS says otherwise.

#include "geometry/geometry.h"
#include "render/binding.h"
#include "render/context_osmesa.h"
#include "render/drawarea.h"
#include "render/ground.h"
#include "render/road.h"

#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace {

constexpr int kTiles = 7;
constexpr int kTileCells = 100;
constexpr double kCell = 2.0;
constexpr double kExtent = kTiles * kTileCells * kCell;

double height(double x, double y) {
    return 6 * std::sin(x / 90.0) * std::cos(y / 130.0) + 3 * std::sin((x + y) / 170.0);
}

D3Group* buildTerrain() {
    D3Group* root = d3CreateGroup("landscape", D3_GROUP_ORDINARY, "unknown");
    for (int ty = 0; ty < kTiles; ++ty)
        for (int tx = 0; tx < kTiles; ++tx) {
            D3Group* tile = d3CreateGroup("tile", D3_GROUP_ORDINARY, "unknown");
            d3AppendGroupString(tile, "&GROUND");
            d3CreateLink(root, tile);
            for (int j = 0; j < kTileCells; ++j)
                for (int i = 0; i < kTileCells; ++i) {
                    const double x0 = (tx * kTileCells + i) * kCell, y0 = (ty * kTileCells + j) * kCell;
                    D3FaceRecord f;
                    f.flags = D3_FACE_NORMAL;
                    f.normal = {0, 0, 1};
                    for (auto [x, y] :
                         {std::pair{x0, y0}, {x0 + kCell, y0}, {x0 + kCell, y0 + kCell}, {x0, y0 + kCell}}) {
                        D3Point p;
                        p.x = x, p.y = y, p.z = height(x, y);
                        f.points.push_back(p);
                    }
                    d3AddFace(tile, std::move(f));
                }
        }
    return root;
}

// 1,000 points winding across the terrain, from height 0 rising at 0.2 % (the terrain swings about 9 m either
// side).
std::vector<D3Vector> centreLine() {
    std::vector<D3Vector> line;
    const double z0 = 0;
    for (int i = 0; i < 1000; ++i) {
        const double t = i / 999.0;
        const double x = 150 + t * (kExtent - 300);
        const double y = 200 + 0.4 * t * (kExtent - 400) + 120 * std::sin(t * 9);
        line.push_back({x, y, z0 + 0.002 * t * (kExtent - 300)});
    }
    return line;
}

G3RoadSettings section(bool changeModel) {
    G3RoadSettings s;
    s.width = 8;
    s.cut = {2, 3, 1, 1};
    s.fill = {2, 3, 0.67, 1};
    s.changeModel = changeModel;
    return s;
}

struct Setup {
    std::unique_ptr<OsmesaSurface> surface;
    D3Group* root = nullptr;
    void start() {
        const std::string dir = "/tmp/vistra-road-bench";
        ::mkdir(dir.c_str(), 0700);
        std::ofstream(dir + "/odbms.set") << "HOME_PATH=" << dir << "\nTEMP_PATH=.\n";
        ::setenv("ORVEN_ENV", (dir + "/odbms.set").c_str(), 1);
        wg3PrepareEnvironment();
        d3Initialize();
        g3Initialize();
        surface = std::make_unique<OsmesaSurface>(64, 64);
        wg3CreateWindowDrawing(*surface);
        if (const char* pixels = std::getenv("VISTRA_BENCH_GROUND_PIXELS"))
            g3SetGroundPixelResolution(std::atoi(pixels));
        fresh();
    }
    void fresh() {
        if (root) d3DeleteGroupAll(root);
        root = buildTerrain();
        g3SetGroups(std::vector<D3Group*>{root});
    }
};

Setup& setup() {
    static Setup* s = [] {
        auto* made = new Setup;
        made->start();
        return made;
    }();
    return *s;
}

void BM_RoadVolumes(benchmark::State& state) {
    setup();
    const std::vector<D3Vector> line = centreLine();
    G3RoadResult r;
    for (auto _ : state)
        benchmark::DoNotOptimize(g3Road(line, section(false), r));
    state.counters["cut_m3"] = r.cutVolume;
    state.counters["fill_m3"] = r.fillVolume;
    state.counters["pixels"] = static_cast<double>(r.ground.width) * r.ground.height;
}

void BM_RoadWhole(benchmark::State& state) {
    Setup& s = setup();
    const std::vector<D3Vector> line = centreLine();
    G3RoadResult r;
    for (auto _ : state) {
        state.PauseTiming();
        s.fresh();
        state.ResumeTiming();
        benchmark::DoNotOptimize(g3Road(line, section(true), r));
        state.PauseTiming();
        if (r.body) d3DeleteGroupAll(r.body);
        state.ResumeTiming();
    }
    state.counters["outline_points"] = r.outlinePoints;
    state.counters["ground_faces_changed"] = r.groundFacesChanged;
}

BENCHMARK(BM_RoadVolumes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RoadWhole)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
