// Reading a file of 100 FILE statements that name generator programs: each is a process start, a
// solid written and read back. Aim: the whole under one second.
#include "env/config/environment.h"
#include "env/config/module.h"
#include "env/store/module.h"
#include "geometry/model.h"
#include "geometry/module.h"
#include "platform/lifecycle.h"
#include "scenefile/geometry_file.h"
#include "scenefile/module.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Builds a scratch environment in a fixed /tmp directory and returns the path of the geometry
// file. The settings file puts the bin and temp paths below that directory. EXT.TAB declares the
// two generators, CUBE with six doubles and CYLINDER with seven.
std::string prepare() {
    const std::string dir = "/tmp/vistra_generator_bench";
    // The earlier directory is deleted first, so files left by a previous run cannot change the
    // result; the command goes through the shell, so the path must stay free of spaces.
    std::system(("rm -rf " + dir + " && mkdir -p " + dir + "/bin " + dir + "/temp").c_str());
    std::ofstream(dir + "/odbms.set") << "HOME_PATH=" << dir << "\nBIN_PATH=bin\nTEMP_PATH=temp\nEXTERNAL_PATH="
                                      << VISTRA_EXTERNAL_DIR << "\nSEGS=16\nSPHERE=8 16\n";
    std::ofstream(dir + "/bin/EXT.TAB") << "EXT(CUBE, DOUBLE, DOUBLE, DOUBLE, DOUBLE, DOUBLE, DOUBLE);\n"
                                           "EXT(CYLINDER, DOUBLE, DOUBLE, DOUBLE, DOUBLE, DOUBLE, DOUBLE, DOUBLE);\n";
    std::ofstream doc(dir + "/solids.geo");
    for (int i = 0; i < 100; ++i) {
        // Odd i writes CUBE and even i writes CYLINDER, 50 of each; for i = 3 the line is
        // "S3=FILE(CUBE, 3, 0, 0, 1, 2, 3);", six arguments as EXT.TAB declares.
        if (i % 2)
            doc << "S" << i << "=FILE(CUBE, " << i << ", 0, 0, 1, 2, 3);\n";
        else
            doc << "S" << i << "=FILE(CYLINDER, " << i << ", 5, 0, " << i << ", 5, 4, 0.5);\n";
    }
    ::setenv("ORVEN_ENV", (dir + "/odbms.set").c_str(), 1);
    return dir + "/solids.geo";
}

void BM_Read100GeneratedSolids(benchmark::State& state) {
    const std::string path = prepare();
    // Registration and the reset run once, outside the timed loop.
    e3RegisterModule();
    d3RegisterModule();
    dbRegisterModule();
    i3RegisterModule();
    lifecycle::resetAllModules();
    std::size_t groups = 0;
    for (auto _ : state) {
        // d3Initialize sits inside the loop, so its cost is part of each measured read.
        d3Initialize();
        std::vector<D3Group*> roots;
        benchmark::DoNotOptimize(i3ReadGeometryFile(path, &roots));
        // Only the last iteration's count survives, reported as the "roots" counter.
        groups = roots.size();
    }
    state.counters["roots"] = static_cast<double>(groups);
}

} // namespace

// Wall time is measured because the generators run as separate processes, whose work this
// process's CPU time would miss; only the mean, median and spread of the three repetitions are
// printed.
BENCHMARK(BM_Read100GeneratedSolids)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
