// Building and walking a large model: 1,000,000 triangles in 10,000 groups under 100 branch groups
// below one root, every link carrying a transform.

#include "geometry/geometry.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <malloc.h>

namespace {

constexpr int kBranches = 100;
constexpr int kGroupsPerBranch = 100;
constexpr int kFacesPerGroup = 100;
constexpr long kFaces = long(kBranches) * kGroupsPerBranch * kFacesPerGroup;

D3Group* buildModel() {
    D3Group* root = d3CreateGroup("root", D3_GROUP_ORDINARY, "unknown");
    D3FaceRecord tri;
    tri.points.resize(3);
    tri.flags = D3_FACE_NORMAL;
    tri.normal = {0, 0, 1};
    for (int b = 0; b < kBranches; ++b) {
        D3Group* branch = d3CreateGroup("b" + std::to_string(b), D3_GROUP_ORDINARY, "unknown");
        d3SetLinkMatrix(d3CreateLink(root, branch), d3MatrixRotation(b * 3.6, 0, 0, 1), D3_LOAD);
        for (int g = 0; g < kGroupsPerBranch; ++g) {
            D3Group* leaf = d3CreateGroup("g" + std::to_string(b) + "_" + std::to_string(g), 0, "unknown");
            d3SetLinkMatrix(d3CreateLink(branch, leaf), d3MatrixTranslation(g * 10.0, 0, 0), D3_LOAD);
            for (int f = 0; f < kFacesPerGroup; ++f) {
                const double x = f % 10, y = f / 10;
                tri.points[0].x = x;
                tri.points[0].y = y;
                tri.points[1].x = x + 1;
                tri.points[1].y = y;
                tri.points[2].x = x;
                tri.points[2].y = y + 1;
                d3AddFace(leaf, tri);
            }
        }
    }
    return root;
}

using Clock = std::chrono::steady_clock;

// Nanoseconds per face of the timed work, measured here because the set-up is paused out.
void perFace(benchmark::State& state, Clock::duration elapsed) {
    const double ns = std::chrono::duration<double, std::nano>(elapsed).count();
    state.counters["ns_per_face"] = ns / (double(kFaces) * double(state.iterations()));
}

std::size_t heapInUse() {
    return mallinfo2().uordblks;
}

void BM_BuildModel(benchmark::State& state) {
    std::size_t bytes = 0;
    Clock::duration elapsed{};
    for (auto _ : state) {
        state.PauseTiming();
        d3Initialize();
        const std::size_t before = heapInUse();
        state.ResumeTiming();
        const auto start = Clock::now();
        benchmark::DoNotOptimize(buildModel());
        elapsed += Clock::now() - start;
        state.PauseTiming();
        bytes = heapInUse() - before;
        d3Initialize();
        state.ResumeTiming();
    }
    perFace(state, elapsed);
    // Everything the model holds, divided over its points; a point record alone is 64 bytes.
    state.counters["bytes_per_point"] = double(bytes) / double(kFaces * 3);
}
BENCHMARK(BM_BuildModel)->Unit(benchmark::kMillisecond)->Iterations(3);

// Visits every group with its world matrix and every face of it.
void BM_TraverseFaces(benchmark::State& state) {
    d3Initialize();
    D3Group* root = buildModel();
    const auto start = Clock::now();
    for (auto _ : state) {
        long faces = 0;
        d3TraverseGroup(root, [&](D3Group* g, const D3Matrix&) {
            for (const D3Face& f : g->faces)
                faces += f.count() > 0;
            return 1;
        });
        benchmark::DoNotOptimize(faces);
    }
    const auto elapsed = Clock::now() - start;
    perFace(state, elapsed);
    d3Initialize();
}
BENCHMARK(BM_TraverseFaces)->Unit(benchmark::kMillisecond);

// The same, carrying every point into world space as a renderer or exporter would.
void BM_TraverseTransformPoints(benchmark::State& state) {
    d3Initialize();
    D3Group* root = buildModel();
    const auto start = Clock::now();
    for (auto _ : state) {
        double sum = 0;
        d3TraverseGroup(root, [&](D3Group* g, const D3Matrix& m) {
            for (const D3Face& f : g->faces)
                for (const D3Point& p : f.points)
                    sum += d3TransformPoint({p.x, p.y, p.z}, m).x;
            return 1;
        });
        benchmark::DoNotOptimize(sum);
    }
    const auto elapsed = Clock::now() - start;
    perFace(state, elapsed);
    d3Initialize();
}
BENCHMARK(BM_TraverseTransformPoints)->Unit(benchmark::kMillisecond);

// Deleting the whole model through the deletion functions.
void BM_DeleteModel(benchmark::State& state) {
    Clock::duration elapsed{};
    for (auto _ : state) {
        state.PauseTiming();
        d3Initialize();
        D3Group* root = buildModel();
        state.ResumeTiming();
        const auto start = Clock::now();
        d3DeleteGroupAll(root);
        elapsed += Clock::now() - start;
    }
    perFace(state, elapsed);
}
BENCHMARK(BM_DeleteModel)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
