// Seam marking of one face of 100,000 points (a terrain outline with a hole), with the plain search
// over every earlier edge that faces were built with before, and with d3MarkSeams, in the same run.
#include "geometry/seams.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kPoints = 100000;

// An outline of vertices 0 .. n-1, a cut from vertex 0 into a hole of 100 vertices and back.
std::vector<int> outlineWithHole() {
    std::vector<int> v;
    const int hole = 100;
    for (int i = 0; v.size() + hole + 3 < std::size_t(kPoints); ++i)
        v.push_back(i);
    v.push_back(0);
    for (int i = 0; i <= hole; ++i)
        v.push_back(1000000 + (hole - i) % hole);
    return v;
}

std::uint32_t plainSearch(const std::vector<int>& v, std::vector<D3Point>& points) {
    const std::size_t n = v.size();
    std::uint32_t flags = 0;
    for (std::size_t m = 4; m < n; ++m) {
        const std::size_t k = m + 1 == n ? 0 : m + 1;
        for (std::size_t j = 0; j + 4 <= m; ++j)
            if (v[j] == v[k] && v[j + 1] == v[m]) {
                points[m].flags |= D3_POINT_SEAM;
                points[j].flags |= D3_POINT_SEAM;
                flags |= D3_POINT_SEAM;
            }
    }
    return flags;
}

void BM_SeamsPlainSearch(benchmark::State& state) {
    const std::vector<int> v = outlineWithHole();
    std::vector<D3Point> points(v.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(plainSearch(v, points));
    state.counters["points"] = double(v.size());
}
BENCHMARK(BM_SeamsPlainSearch)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SeamsHashed(benchmark::State& state) {
    const std::vector<int> v = outlineWithHole();
    std::vector<D3Point> points(v.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(d3MarkSeams(v, points));
    state.counters["points"] = double(v.size());
}
BENCHMARK(BM_SeamsHashed)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
