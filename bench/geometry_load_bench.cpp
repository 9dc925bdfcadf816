// Loading a large geometry file: a terrain of 1,000,000 quads on a shared 1001 x 1001 grid of
// coordinates (about 142 MB of text), read with the statement reader into the model.
// Reports MB/s, and the peak memory of one load in a fresh process against the file's size and
// against the raw coordinates (three doubles per point).
#include "geometry/model.h"
#include "scenefile/geometry_file.h"
#include "scenefile/reader.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kCells = 1000;

std::string makeFile() {
    const std::string path = "/tmp/vistra-bench-terrain.geo";
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && st.st_size > 0) return path;
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return path;
    std::fprintf(f, "T=GROUP(&GROUND);\n");
    for (int j = 0; j <= kCells; ++j) {
        for (int i = 0; i <= kCells; ++i) {
            const double x = 35000.0 + i * 0.5, y = 12000.0 + j * 0.5;
            const double z = 10.0 + 0.001 * ((i * 7919 + j * 104729) % 5000);
            std::fprintf(f, "C%d_%d=COORD(%.3f,%.3f,%.3f);P%d_%d=VERTEX(C%d_%d);", i, j, x, y, z, i, j, i, j);
        }
        std::fputc('\n', f);
        if (j == 0) continue;
        for (int i = 0; i < kCells; ++i)
            std::fprintf(f, "F%d_%d=FACE(P%d_%d,P%d_%d,P%d_%d,P%d_%d);GROUP_FACE(T,F%d_%d);\n", i, j, i, j - 1,
                         i + 1, j - 1, i + 1, j, i, j, i, j);
    }
    std::fclose(f);
    return path;
}

// The peak of one load, as a user's first load sees it: a child process loads the file once and its
// peak resident size is read when it ends (a second load in one process would count what the first
// one freed but the allocator kept).
void BM_LoadTerrainPeak(benchmark::State& state) {
    const std::string path = makeFile();
    struct stat st;
    ::stat(path.c_str(), &st);
    double peakKiB = 0;
    for (auto _ : state) {
        ::malloc_trim(0); // what this process freed is not the child's
        const pid_t child = ::fork();
        if (child == 0) {
            d3Initialize();
            D3Group* g = i3ReadGeometryFile(path);
            ::_exit(g ? 0 : 1);
        }
        int status = 0;
        struct rusage ru {};
        if (child < 0 || ::wait4(child, &status, 0, &ru) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            state.SkipWithError("the loading child failed");
            return;
        }
        peakKiB = std::max(peakKiB, static_cast<double>(ru.ru_maxrss));
    }
    const double rawCoordinates = 4.0 * kCells * kCells * 3 * sizeof(double);
    state.counters["peak_MB"] = peakKiB * 1024.0 / 1e6;
    state.counters["peak/file"] = peakKiB * 1024.0 / static_cast<double>(st.st_size);
    state.counters["peak/coords"] = peakKiB * 1024.0 / rawCoordinates;
}
BENCHMARK(BM_LoadTerrainPeak)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LoadTerrain(benchmark::State& state) {
    const std::string path = makeFile();
    struct stat st;
    ::stat(path.c_str(), &st);
    double bytes = 0;
    for (auto _ : state) {
        d3Initialize();
        D3Group* g = i3ReadGeometryFile(path);
        benchmark::DoNotOptimize(g);
        bytes += static_cast<double>(st.st_size);
        state.PauseTiming();
        d3Initialize();
        state.ResumeTiming();
    }
    state.counters["MB/s"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
    state.counters["file_MB"] = static_cast<double>(st.st_size) / 1e6;
}
BENCHMARK(BM_LoadTerrain)->Unit(benchmark::kMillisecond)->Iterations(2);


} // namespace

BENCHMARK_MAIN();
