// Loading a large geometry file: a terrain of 1,000,000 quads on a shared 1001 x 1001 grid of
// coordinates (about 142 MB of text), read with the statement reader into the model.
// Reports MB/s and the peak memory, against the points' raw data (64-byte point records) and against
// the file's size.
#include "geometry/model.h"
#include "scenefile/geometry_file.h"
#include "scenefile/reader.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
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
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    const double rawPoints = 4.0 * kCells * kCells * sizeof(D3Point);
    state.counters["peak_MB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
    state.counters["peak/raw"] = static_cast<double>(ru.ru_maxrss) * 1024.0 / rawPoints;
    state.counters["peak/file"] = static_cast<double>(ru.ru_maxrss) * 1024.0 / static_cast<double>(st.st_size);
    state.counters["file_MB"] = static_cast<double>(st.st_size) / 1e6;
}
BENCHMARK(BM_LoadTerrain)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
