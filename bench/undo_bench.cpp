// Undo of a move on a scene of 1,000,000 triangles: the memory that one hundred moves keep in the
// history, and the time of one undo (and redo). A move records the link's two matrices, never a copy
// of the model, so neither grows with the scene.
#include "app/core/document.h"
#include "geometry/model.h"
#include "geometry/transform.h"

#include <benchmark/benchmark.h>

namespace {

struct Scene {
    D3Group* root = nullptr;
    D3Group* terrain = nullptr;
    D3Group* building = nullptr;
    D3Link* placement = nullptr;
};

// A terrain of 1000 x 500 quads cut into 1,000,000 triangles, and one building placed on it.
Scene build() {
    d3Initialize();
    Scene s;
    s.root = d3CreateGroup("root", D3_GROUP_ORDINARY, "unknown");
    s.terrain = d3CreateGroup("terrain", D3_GROUP_ORDINARY, "unknown");
    s.building = d3CreateGroup("building", D3_GROUP_ORDINARY, "unknown");
    D3FaceRecord tri;
    tri.points.resize(3);
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 1000; ++x) {
            for (int half = 0; half < 2; ++half) {
                tri.points[0].x = x, tri.points[0].y = y;
                tri.points[1].x = x + 1, tri.points[1].y = y + half;
                tri.points[2].x = x + half, tri.points[2].y = y + 1;
                d3AddFace(s.terrain, tri);
            }
        }
    for (int i = 0; i < 6; ++i)
        d3AddFace(s.building, tri);
    d3CreateLink(s.root, s.terrain);
    s.placement = d3CreateLink(s.root, s.building);
    return s;
}

Scene& scene() {
    static Scene s = build();
    return s;
}

void move(Document& doc, const Scene& s, double step) {
    doc.beginChange();
    const D3Path path = {{nullptr, s.root}, {s.placement, s.building}};
    d3AddTravMatrixToTailLink(path, {step, 0, 0}, {0, 0, 5}, {1, 1, 1}, {0, 0, 0});
    doc.endChange("移動");
}

void BM_HundredMovesKeep(benchmark::State& state) {
    const Scene& s = scene();
    std::size_t bytes = 0;
    for (auto _ : state) {
        Document doc;
        for (int i = 0; i < 100; ++i)
            move(doc, s, 0.5);
        bytes = doc.history().bytes();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["history_bytes"] = static_cast<double>(bytes);
    state.counters["bytes_per_move"] = static_cast<double>(bytes) / 100.0;
}
BENCHMARK(BM_HundredMovesKeep)->Unit(benchmark::kMillisecond);

void BM_UndoOneMove(benchmark::State& state) {
    const Scene& s = scene();
    Document doc;
    for (int i = 0; i < 100; ++i)
        move(doc, s, 0.5);
    for (auto _ : state) {
        doc.undo();
        state.PauseTiming();
        doc.redo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UndoOneMove)->Unit(benchmark::kMicrosecond);

void BM_UndoAndRedoOneMove(benchmark::State& state) {
    const Scene& s = scene();
    Document doc;
    move(doc, s, 0.5);
    for (auto _ : state) {
        doc.undo();
        doc.redo();
    }
}
BENCHMARK(BM_UndoAndRedoOneMove)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
