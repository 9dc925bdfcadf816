// g3Road on the benchmark terrain (the 1,400 m landscape of render_bench: 49 ground tiles of 100 x 100
// quads of 2 m, 980,000 triangles) along a winding centre line at a steady grade, so that the road
// runs in cut and in fill: a 2 km line of 200 points (the case the road tool meets), and a line of
// 1,000 points across the whole terrain. Measured: the volumes alone (three depth images and their
// comparison, the footprint traced), and the whole operation with the ground cut and the body made.
// Times are medians of 3 runs, wall and process CPU (the software renderer draws on threads of its
// own); the whole operation also reports its phases (seconds of wall time, where the library keeps
// them). The depth images are 1024 x 1024 (the default) unless VISTRA_BENCH_GROUND_PIXELS says
// otherwise.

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
std::vector<D3Vector> longLine() {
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

double planLength(const std::vector<D3Vector>& line) {
    double length = 0;
    for (std::size_t i = 0; i + 1 < line.size(); ++i)
        length += std::hypot(line[i + 1].x - line[i].x, line[i + 1].y - line[i].y);
    return length;
}

// 200 points on one and a half waves across the middle of the terrain, their amplitude chosen so that
// the line is 2,000 m long in plan; rising at 0.2 % from height 0.
std::vector<D3Vector> twoKmLine() {
    auto wave = [](double amplitude) {
        std::vector<D3Vector> line;
        for (int i = 0; i < 200; ++i) {
            const double t = i / 199.0;
            line.push_back({200 + 1000 * t, 700 + amplitude * std::sin(t * 3 * M_PI), 0});
        }
        return line;
    };
    double lo = 0, hi = 600;
    for (int k = 0; k < 60; ++k) {
        const double mid = (lo + hi) / 2;
        (planLength(wave(mid)) < 2000 ? lo : hi) = mid;
    }
    std::vector<D3Vector> line = wave(lo);
    double run = 0;
    for (std::size_t i = 1; i < line.size(); ++i) {
        run += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
        line[i].z = 0.002 * run;
    }
    return line;
}

std::vector<D3Vector> lineOf(int points) {
    return points == 200 ? twoKmLine() : longLine();
}

// The library's own phase times, where it keeps them (the bench builds against older trees too).
template <class Result> void phaseCounters(benchmark::State& state, const Result& r) {
    if constexpr (requires { r.phases; }) {
        const auto& p = r.phases;
        state.counters["t_ground_image"] = p.groundImage;
        state.counters["t_shape"] = p.shape;
        state.counters["t_body_images"] = p.bodyImages;
        state.counters["t_volumes"] = p.volumes;
        state.counters["t_outline"] = p.outline;
        state.counters["t_cut_or_fill"] = p.cutOrFill;
        state.counters["t_ground_select"] = p.groundSelect;
        state.counters["t_ground_clip"] = p.groundClip;
        state.counters["t_ground_model"] = p.groundModel;
        state.counters["t_body_faces"] = p.bodyFaces;
    }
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

// The ground's faces and their plan area (the tiles sit unmoved under the root; seam edges cancel).
struct GroundTally {
    int faces = 0;
    double area = 0;
};
GroundTally tally(const D3Group* root) {
    GroundTally t;
    for (const auto& link : root->children)
        for (const D3Face& f : link->child->faces) {
            ++t.faces;
            const std::size_t n = f.points.size();
            double twice = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const D3Point &a = f.points[i], &b = f.points[(i + 1) % n];
                twice += a.x * b.y - b.x * a.y;
            }
            t.area += twice / 2;
        }
    return t;
}

Setup*& setupMade() {
    static Setup* s = nullptr;
    return s;
}

Setup& setup() {
    if (!setupMade()) {
        setupMade() = new Setup;
        setupMade()->start();
    }
    return *setupMade();
}

void BM_RoadVolumes(benchmark::State& state) {
    setup();
    const std::vector<D3Vector> line = lineOf(static_cast<int>(state.range(0)));
    G3RoadResult r;
    for (auto _ : state)
        benchmark::DoNotOptimize(g3Road(line, section(false), r));
    state.counters["cut_m3"] = r.cutVolume;
    state.counters["fill_m3"] = r.fillVolume;
    state.counters["pixels"] = static_cast<double>(r.ground.width) * r.ground.height;
}

void BM_RoadWhole(benchmark::State& state) {
    Setup& s = setup();
    const std::vector<D3Vector> line = lineOf(static_cast<int>(state.range(0)));
    G3RoadResult r;
    int bodyFaces = 0;
    GroundTally ground;
    for (auto _ : state) {
        state.PauseTiming();
        s.fresh();
        state.ResumeTiming();
        benchmark::DoNotOptimize(g3Road(line, section(true), r));
        state.PauseTiming();
        bodyFaces = r.body ? r.body->faces.size() : 0;
        if (r.body) d3DeleteGroupAll(r.body);
        ground = tally(s.root);
        state.ResumeTiming();
    }
    state.counters["outline_points"] = r.outlinePoints;
    state.counters["ground_faces_changed"] = r.groundFacesChanged;
    state.counters["cut_m3"] = r.cutVolume;
    state.counters["fill_m3"] = r.fillVolume;
    state.counters["body_faces"] = bodyFaces;
    state.counters["ground_faces"] = ground.faces;
    // The plan area the cut took out of the ground, to compare builds by.
    state.counters["ground_removed_m2"] = kExtent * kExtent - ground.area;
    state.counters["line_m"] = planLength(line);
    phaseCounters(state, r);
}

// One run per repetition (the whole operation needs a fresh terrain each time), three repetitions.
BENCHMARK(BM_RoadVolumes)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_RoadWhole)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)
    ->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The draw area goes before its surface, and both before the renderer's own state at exit.
    if (Setup* s = setupMade()) {
        wg3RemoveDrawarea(s->surface.get());
        s->surface.reset();
    }
    return 0;
}
