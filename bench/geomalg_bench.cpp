// Triangulating real-world outlines: the earcut@1.4.2 fixtures (tests/fixtures/earcut). triangulateFixture
// cuts the outline joined beforehand; joinFixture joins the holes one at a time (u2Lobang, with its
// checks), joinManyFixture all at once (u2LobangMany); joinAndTriangulate does what earcut does from the
// rings, holes included: compare it with bench/earcut_times.mjs run in the same session.

#include "geomalg/lobang.h"
#include "geomalg/triangulate.h"
#include "platform/ui.h"

#include "support/earcut_fixture.h"

#include <benchmark/benchmark.h>

#include <algorithm>

#include <cmath>
#include <string>
#include <vector>

namespace {

using testing_support::readEarcutRings;

// Ring 0 becomes the outer face and every later ring a hole face; rings.at(0) throws if the
// fixture has no rings.
std::pair<D3FaceRecord, std::vector<D3FaceRecord>> ringsAsFaces(const std::string& name) {
    const auto rings = readEarcutRings(name);
    std::pair<D3FaceRecord, std::vector<D3FaceRecord>> faces;
    faces.first.points = rings.at(0);
    for (std::size_t k = 1; k < rings.size(); ++k) {
        faces.second.emplace_back();
        faces.second.back().points = rings[k];
    }
    return faces;
}

D3FaceRecord joinedAtOnce(const D3FaceRecord& outer, const std::vector<D3FaceRecord>& holes, int& joined) {
    std::vector<U2JoinStatus> statuses;
    D3FaceRecord face = u2LobangMany(outer, holes, &statuses);
    // joined counts the statuses that came back as Joined, so refused holes are not counted.
    joined = static_cast<int>(std::count(statuses.begin(), statuses.end(), U2JoinStatus::Joined));
    return face;
}

// One hole at a time through u2Lobang: holes it refuses (the fixtures hold some that touch or cross
// the outline) are left out.
D3FaceRecord joinedOneByOne(const std::string& name, int& holes) {
    // For the rest of this function, UI output goes to the RecordingUi instead of the normal
    // backend.
    RecordingUi quiet;
    ScopedUiBackend scoped(&quiet);
    const auto rings = readEarcutRings(name);
    D3FaceRecord face;
    face.points = rings.at(0);
    holes = 0;
    for (std::size_t k = 1; k < rings.size(); ++k) {
        D3FaceRecord hole;
        hole.points = rings[k];
        U2JoinStatus status;
        // Each hole is joined to the face that already holds the earlier ones, so the fixture's
        // ring order decides what each later join sees.
        D3FaceRecord next = u2Lobang(face, hole, status);
        // On any other status the face keeps its previous points and the hole is dropped.
        if (status == U2JoinStatus::Joined) {
            face = std::move(next);
            ++holes;
        }
    }
    return face;
}

// The triangles' unsigned area over the rings' (outline less holes), as earcut's tests measure it.
double coverage(const std::string& name, const D3FaceRecord& face, const std::vector<std::array<int, 3>>& tris) {
    // Shoelace formula; fabs makes the winding irrelevant. For the unit square
    // (0,0),(1,0),(1,1),(0,1) the sum is 0+1+1+0 = 2, giving area 1.
    auto ringArea = [](const std::vector<D3Point>& r) {
        double s = 0;
        for (std::size_t i = 0; i < r.size(); ++i)
            s += r[i].x * r[(i + 1) % r.size()].y - r[(i + 1) % r.size()].x * r[i].y;
        return std::fabs(s) / 2;
    };
    const auto rings = readEarcutRings(name);
    // Every hole ring in the fixture is subtracted, whether or not it was joined.
    double expected = ringArea(rings[0]);
    for (std::size_t k = 1; k < rings.size(); ++k)
        expected -= ringArea(rings[k]);
    double area = 0;
    for (const auto& t : tris) {
        const D3Point &a = face.points[t[0]], &b = face.points[t[1]], &c = face.points[t[2]];
        // Half the cross product's magnitude: for a=(0,0), b=(1,0), c=(0,1) it is (1·1 − 0·0)/2 =
        // 0.5.
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
    }
    return area / expected;
}

void triangulateFixture(benchmark::State& state, const std::string& name) {
    int holes = 0;
    const auto [outer, holeFaces] = ringsAsFaces(name);
    // The join runs once before the loop, so only u2Triangulate is timed.
    const D3FaceRecord face = joinedAtOnce(outer, holeFaces, holes);
    std::vector<std::array<int, 3>> tris;
    U2TriangulateStatus status = U2TriangulateStatus::Done;
    for (auto _ : state) {
        // Clearing each pass leaves tris holding just the last pass's triangles, which the
        // counters after the loop read.
        tris.clear();
        status = u2Triangulate(face.points, tris);
        benchmark::DoNotOptimize(tris.data());
    }
    state.counters["points"] = face.count();
    state.counters["holes"] = holes;
    state.counters["triangles"] = static_cast<double>(tris.size());
    // Coverage is computed once, after timing, from the last triangulation.
    state.counters["coverage"] = coverage(name, face, tris);
    // done and mended reflect only the last iteration's status.
    state.counters["done"] = status == U2TriangulateStatus::Done ? 1 : 0;
    state.counters["mended"] = status == U2TriangulateStatus::Mended ? 1 : 0;
}

void joinManyFixture(benchmark::State& state, const std::string& name) {
    const auto [outer, holeFaces] = ringsAsFaces(name);
    int holes = 0;
    for (auto _ : state) {
        // The join is inside the loop here, so its full cost is timed and holes keeps the last
        // pass's count.
        D3FaceRecord face = joinedAtOnce(outer, holeFaces, holes);
        benchmark::DoNotOptimize(face.points.data());
    }
    state.counters["holes"] = holes;
}

void joinAndTriangulate(benchmark::State& state, const std::string& name) {
    const auto [outer, holeFaces] = ringsAsFaces(name);
    int holes = 0;
    std::vector<std::array<int, 3>> tris;
    U2TriangulateStatus status = U2TriangulateStatus::Done;
    for (auto _ : state) {
        const D3FaceRecord face = joinedAtOnce(outer, holeFaces, holes);
        tris.clear();
        status = u2Triangulate(face.points, tris);
        benchmark::DoNotOptimize(tris.data());
    }
    state.counters["holes"] = holes;
    state.counters["triangles"] = static_cast<double>(tris.size());
    // Both Done and Mended count as a complete triangulation.
    state.counters["complete"] =
        status == U2TriangulateStatus::Done || status == U2TriangulateStatus::Mended ? 1 : 0;
}

void joinFixture(benchmark::State& state, const std::string& name) {
    int holes = 0;
    for (auto _ : state) {
        // joinedOneByOne reads the fixture itself, so reading the rings is part of each timed
        // pass.
        D3FaceRecord face = joinedOneByOne(name, holes);
        benchmark::DoNotOptimize(face.points.data());
    }
    state.counters["holes"] = holes;
}

} // namespace

// The captured string is passed to the function as the fixture name; the second argument only
// names the benchmark.
BENCHMARK_CAPTURE(triangulateFixture, dude, std::string("dude"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(triangulateFixture, water, std::string("water"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(triangulateFixture, water_huge, std::string("water-huge"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(joinFixture, water, std::string("water"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(joinFixture, water_huge, std::string("water-huge"))->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(joinManyFixture, water, std::string("water"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(joinManyFixture, water_huge, std::string("water-huge"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(joinAndTriangulate, water, std::string("water"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(joinAndTriangulate, water_huge, std::string("water-huge"))->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
