// The generator programs as the reader runs them: a real process per solid, its exit code, and the
// geometry file it wrote read back with the statement reader. Every solid must be closed (each edge
// shared by exactly two faces, once in each direction), turned outward, and of the right size.
#include "geometry/model.h"
#include "platform/process.h"
#include "scenefile/geometry_file.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using testing_support::readWhole;
using testing_support::TempDir;

namespace {

struct Outcome {
    int status;
    std::string err;
};

// Runs the named generator from VISTRA_EXTERNAL_DIR with dir as its working directory and stderr
// in stderr.txt. A successful run exits with status 1, which the tests assert, while refusals use
// 2, 3 or 4.
Outcome generate(const std::string& name, const std::vector<std::string>& args, const TempDir& dir) {
    std::vector<std::string> argv = {std::string(VISTRA_EXTERNAL_DIR) + "/" + name};
    argv.insert(argv.end(), args.begin(), args.end());
    platform::Process p = platform::startProcess({.argv = argv, .workingDirectory = dir.path(),
                                                  .stderrFile = dir.file("stderr.txt")});
    EXPECT_TRUE(p.valid()) << name;
    EXPECT_EQ(p.wait(), platform::Process::State::Exited) << name;
    return {p.exitCode(), readWhole(dir.file("stderr.txt"))};
}

using P = std::array<double, 3>;

// faces[i] and normals[i] describe the same face; the normals are not necessarily unit length.
struct Solid {
    std::vector<std::vector<P>> faces;
    std::vector<P> normals; // as the reader computed them
};

// d3Initialize is called before every read. When the file cannot be read, the failure is recorded
// and an empty Solid is returned, so the later checks have no faces to work on.
Solid readSolid(const std::string& path) {
    d3Initialize();
    Solid s;
    const D3Group* g = i3ReadGeometryFile(path);
    EXPECT_NE(g, nullptr) << path;
    if (!g) return s;
    for (const D3Face& f : g->faces) {
        std::vector<P> pts;
        for (const D3Point& q : f.points) pts.push_back({q.x, q.y, q.z});
        s.faces.push_back(pts);
        s.normals.push_back({f.normal[0], f.normal[1], f.normal[2]});
    }
    return s;
}

P sub(const P& a, const P& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
P cross(const P& a, const P& b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
double dot(const P& a, const P& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Each directed edge once and its reverse once: closed and consistently turned.
void expectClosed(const Solid& s) {
    // Edges are keyed by exact coordinates, so neighbouring faces must share bit-identical
    // corners. A closed, consistently turned box has 24 directed edges, each counted once and each
    // with its reverse present.
    std::map<std::pair<P, P>, int> edges;
    for (const auto& f : s.faces)
        for (std::size_t i = 0; i < f.size(); ++i) ++edges[{f[i], f[(i + 1) % f.size()]}];
    int open = 0, doubled = 0;
    for (const auto& [e, n] : edges) {
        doubled += n != 1;
        open += !edges.count({e.second, e.first});
    }
    EXPECT_EQ(open, 0) << "edges without a neighbour";
    EXPECT_EQ(doubled, 0) << "edges used twice in one direction";
}

// Signed volume and area (faces cut into fans; they are planar and convex, or the steel caps, whose
// fan is still exact for the signed sums).
double volume(const Solid& s) {
    double v = 0;
    for (const auto& f : s.faces)
        for (std::size_t i = 1; i + 1 < f.size(); ++i) v += dot(f[0], cross(f[i], f[i + 1])) / 6;
    return v;
}
double area(const Solid& s) {
    double a = 0;
    for (const auto& f : s.faces) {
        P n{0, 0, 0};
        // Adds up the fan's cross products into the face's vector area times two; its length
        // halved is the area of a planar face, even a non-convex one.
        for (std::size_t i = 1; i + 1 < f.size(); ++i) {
            const P c = cross(sub(f[i], f[0]), sub(f[i + 1], f[0]));
            n = {n[0] + c[0], n[1] + c[1], n[2] + c[2]};
        }
        a += std::sqrt(dot(n, n)) / 2;
    }
    return a;
}

// For a convex solid: every face's normal (as read) points away from the solid's centre `c`.
void expectOutward(const Solid& s, const P& c) {
    // Uses each face's first corner, which suffices for a convex solid whose centre is inside.
    for (std::size_t i = 0; i < s.faces.size(); ++i)
        EXPECT_GT(dot(s.normals[i], sub(s.faces[i][0], c)), 0) << "face " << i << " turned inward";
}

// The smallest distance from `c` to a face's plane.
double inradius(const Solid& s, const P& c) {
    // The distance from c to a plane is |n·(p0 − c)| / |n|; the division allows normals that are
    // not unit length. The search starts at 1e300 so that the first face sets r.
    double r = 1e300;
    for (std::size_t i = 0; i < s.faces.size(); ++i)
        r = std::min(r, std::fabs(dot(s.normals[i], sub(s.faces[i][0], c))) /
                            std::sqrt(dot(s.normals[i], s.normals[i])));
    return r;
}

const double pi = std::acos(-1.0);

// Corner (10.5, -2, 3) and sizes 0.3, 0.6, 0.9 give the centre (10.65, -1.7, 3.45), the volume
// 0.162 and the area 2 × (0.18 + 0.54 + 0.27) = 1.98.
TEST(Generators, BoxIsExactClosedAndOutward) {
    TempDir dir;
    const Outcome r = generate("CUBE", {"10.5", "-2", "3", "0.3", "0.6", "0.9", dir.file("box.g")}, dir);
    ASSERT_EQ(r.status, 1) << r.err;
    const Solid s = readSolid(dir.file("box.g"));
    ASSERT_EQ(s.faces.size(), 6u);
    expectClosed(s);
    expectOutward(s, {10.65, -1.7, 3.45});
    EXPECT_NEAR(volume(s), 0.3 * 0.6 * 0.9, 1e-12);
    EXPECT_NEAR(area(s), 2 * (0.3 * 0.6 + 0.6 * 0.9 + 0.3 * 0.9), 1e-12);
}

TEST(Generators, CylindersAndPrismsHaveTheVolumeOfTheirPolygon) {
    TempDir dir;
    // args hold the axis end points. The radius follows them; FLATCYLI then takes its corner count
    // before the output path, while CYLINDER takes it after, and omitting it gives 16. The slanted
    // axis from (0,0,0) to (3,4,0) has length 5 and midpoint (1.5, 2, 0).
    struct Case {
        const char* name;
        std::vector<std::string> args; // before the output path
        std::vector<std::string> counts;
        int n;          // corners around
        double r, h;
        P centre;
    } cases[] = {
        {"CYLINDER", {"1", "2", "0", "1", "2", "5"}, {"16"}, 16, 0.5, 5, {1, 2, 2.5}},
        {"CYLINDER", {"0", "0", "0", "3", "4", "0"}, {"7"}, 7, 0.25, 5, {1.5, 2, 0}}, // lying, slanted axis
        {"CYLINDER", {"0", "0", "0", "0", "0", "2"}, {}, 16, 1, 2, {0, 0, 1}},       // the default division
        {"FLATCYLI", {"0", "0", "0", "0", "0", "0.6"}, {}, 5, 0.3, 0.6, {0, 0, 0.3}},
        {"FLATCYLI", {"0", "0", "1", "0", "0", "-1"}, {}, 3, 2, 2, {0, 0, 0}}, // upside down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.n));
        std::vector<std::string> args = c.args;
        args.push_back(std::to_string(c.r));
        if (std::string(c.name) == "FLATCYLI") args.push_back(std::to_string(c.n));
        args.push_back(dir.file("out.g"));
        args.insert(args.end(), c.counts.begin(), c.counts.end());
        const Outcome r = generate(c.name, args, dir);
        ASSERT_EQ(r.status, 1) << r.err;
        const Solid s = readSolid(dir.file("out.g"));
        // n side faces plus the two caps.
        EXPECT_EQ(s.faces.size(), static_cast<std::size_t>(c.n + 2));
        expectClosed(s);
        expectOutward(s, c.centre);
        // Area of the regular n-gon with corner distance r: n/2 · r² · sin(2π/n). For n = 16 and r
        // = 0.5 that is 8 · 0.25 · 0.3827 ≈ 0.765. Each side face is a rectangle 2r·sin(π/n) wide
        // and h long.
        const double polygon = c.n / 2.0 * c.r * c.r * std::sin(2 * pi / c.n);
        EXPECT_NEAR(volume(s), polygon * c.h, 1e-9);
        EXPECT_NEAR(area(s), 2 * polygon + c.n * 2 * c.r * std::sin(pi / c.n) * c.h, 1e-9);
    }
}

TEST(Generators, ConesAndPyramidsAreFrustaOfTheirPolygon) {
    TempDir dir;
    struct Case {
        const char* name;
        double r1, r2;
        int n;
    } cases[] = {{"CONE", 0.6, 0.3, 16}, {"CONE", 0.6, 0, 16}, {"FLATCONE", 0.6, 0.3, 5}, {"FLATCONE", 1, 0, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " r2 " + std::to_string(c.r2));
        const bool cone = std::string(c.name) == "CONE";
        // Axis from the origin up to z = 0.6, then the radii r1 and r2; FLATCONE takes its corner
        // count before the output path, CONE after it.
        std::vector<std::string> args = {"0", "0", "0", "0", "0", "0.6", std::to_string(c.r1), std::to_string(c.r2)};
        if (!cone) args.push_back(std::to_string(c.n));
        args.push_back(dir.file("out.g"));
        if (cone) args.push_back(std::to_string(c.n));
        const Outcome r = generate(c.name, args, dir);
        ASSERT_EQ(r.status, 1) << r.err;
        const Solid s = readSolid(dir.file("out.g"));
        // A zero r2 ends in an apex with no top cap, so there are n + 1 faces instead of n + 2.
        EXPECT_EQ(s.faces.size(), static_cast<std::size_t>(c.n + (c.r2 > 0 ? 2 : 1)));
        expectClosed(s);
        expectOutward(s, {0, 0, 0.2});
        const double k = c.n / 2.0 * std::sin(2 * pi / c.n); // polygon area per squared corner distance
        const double a1 = k * c.r1 * c.r1, a2 = k * c.r2 * c.r2;
        // Frustum volume h/3 · (a1 + a2 + √(a1·a2)); with a2 = 0 it becomes the pyramid's h·a1/3.
        // The centre at z = 0.2 is inside both shapes.
        EXPECT_NEAR(volume(s), 0.6 / 3 * (a1 + a2 + std::sqrt(a1 * a2)), 1e-9);
    }
}

TEST(Generators, SphereLiesBetweenItsInnerAndOuterBall) {
    TempDir dir;
    for (const auto& counts : std::vector<std::vector<std::string>>{{"8", "16"}, {"3", "5"}, {}}) {
        SCOPED_TRACE(counts.empty() ? "default" : counts[0] + " " + counts[1]);
        std::vector<std::string> args = {"5", "6", "7", "2", dir.file("ball.g")};
        args.insert(args.end(), counts.begin(), counts.end());
        const Outcome r = generate("SPHERE", args, dir);
        ASSERT_EQ(r.status, 1) << r.err;
        const Solid s = readSolid(dir.file("ball.g"));
        // Without counts the generator uses 8 rings by 16 around, and every ring-by-around cell,
        // including those at the poles, is one face.
        const int rings = counts.empty() ? 8 : std::stoi(counts[0]), around = counts.empty() ? 16 : std::stoi(counts[1]);
        EXPECT_EQ(s.faces.size(), static_cast<std::size_t>(rings * around));
        expectClosed(s);
        expectOutward(s, {5, 6, 7});
        // Its corners on the sphere, its faces no nearer the centre than the tessellation allows.
        const double inner = inradius(s, {5, 6, 7});
        // The corners lie on the radius-2 sphere, so a face plane is at least
        // 2·cos(π/rings)·cos(π/around) from the centre. For 8 by 16 that is 2 · 0.924 · 0.981 ≈
        // 1.81.
        EXPECT_GT(inner, 2 * std::cos(pi / rings) * std::cos(pi / around) - 1e-9);
        const double v = volume(s);
        // The volume must lie between the balls of radius 2 (4/3·π·8) and of the measured
        // inradius.
        EXPECT_LT(v, 4.0 / 3 * pi * 8);
        EXPECT_GT(v, 4.0 / 3 * pi * inner * inner * inner);
    }
}

TEST(Generators, SteelSectionsHaveTheirNominalArea) {
    TempDir dir;
    // A depth, B width, C web, D flange, H length: area times length is the volume.
    const double a = 0.4, b = 0.2, c = 0.013, d = 0.021, h = 6;
    // The H section has two flanges b·d plus the web between them: 0.0084 + 0.358 · 0.013 =
    // 0.013054. T and L have one flange: 0.0042 + 0.379 · 0.013 = 0.009127. Both LSTEEL variants
    // must give the same volume.
    struct Case {
        const char* name;
        double area;
        std::vector<std::string> extra;
    } cases[] = {
        {"HSTEEL", 2 * b * d + (a - 2 * d) * c, {}},
        {"CSTEEL", 2 * b * d + (a - 2 * d) * c, {}},
        {"TSTEEL", b * d + (a - d) * c, {}},
        {"LSTEEL", b * d + (a - d) * c, {"0.5", "1"}},
        {"LSTEEL", b * d + (a - d) * c, {"0", "0"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<std::string> args = {"0.4", "0.2", "0.013", "0.021", "6"};
        args.insert(args.end(), k.extra.begin(), k.extra.end());
        args.push_back(dir.file("member.g"));
        const Outcome r = generate(k.name, args, dir);
        ASSERT_EQ(r.status, 1) << r.err;
        const Solid s = readSolid(dir.file("member.g"));
        expectClosed(s);
        // The sections are straight prisms, so the volume must be exact to 1e-12.
        EXPECT_NEAR(volume(s), k.area * h, 1e-12);
    }
}

TEST(Generators, BadArgumentsAreRefusedWithAMessage) {
    TempDir dir;
    const std::string out = dir.file("bad.g");
    // Status 2 means refused arguments and 3 an output file that cannot be created; every message
    // must name the generator.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* says;
    } cases[] = {
        {"CUBE", {"0", "0", "0", "1", "1", out}, 2, "expected 6 numbers"},
        {"CUBE", {"0", "0", "zero", "1", "1", "1", out}, 2, "z is not a number"},
        {"CUBE", {"0", "0", "0", "1", "0", "1", out}, 2, "depth must be greater than 0"},
        {"CUBE", {"0", "0", "0", "1", "1", "nan", out}, 2, "not a number"},
        {"CUBE", {"0", "0", "0", "1", "1", "1", ""}, 2, "output file name is empty"},
        {"CUBE", {"0", "0", "0", "1", "1", "1", dir.file("no/such/dir/x.g")}, 3, "cannot create"},
        {"SPHERE", {"0", "0", "0", "1", out, "8", "x"}, 2, "division count"},
        {"SPHERE", {"0", "0", "0", "1", out, "1", "16"}, 2, "at least 2 divisions"},
        {"CYLINDER", {"0", "0", "0", "0", "0", "0", "1", out}, 2, "must differ"},
        {"CONE", {"0", "0", "0", "0", "0", "1", "0", "0.3", out}, 2, "R1 must be greater than 0"},
        {"CONE", {"0", "0", "0", "0", "0", "1", "0.6", "-1", out}, 2, "R2 must not be negative"},
        {"FLATCYLI", {"0", "0", "0", "0", "0", "1", "1", "2", out}, 2, "whole number from 3"},
        {"FLATCONE", {"0", "0", "0", "0", "0", "1", "1", "0.5", "4.5", out}, 2, "whole number from 3"},
        {"HSTEEL", {"0.4", "0.2", "0.3", "0.02", "6", out}, 2, "web (C) must be thinner"},
        {"TSTEEL", {"0.4", "0.2", "0.01", "0.02", "0", out}, 2, "length H must be greater than 0"},
        {"LSTEEL", {"0.4", "0.2", "0.01", "0.02", "6", out}, 2, "expected 7 numbers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.says);
        const Outcome r = generate(c.name, c.args, dir);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.name), std::string::npos) << "the message names the generator: " << r.err;
    }
    // Nothing half-written is left behind.
    EXPECT_FALSE(std::ifstream(out).good());
}

// Arguments reach the program as they are: a quote or a blank in one is part of that argument.
TEST(Generators, AnOutputNameWithQuotesAndBlanksIsOneArgument) {
    TempDir dir;
    // The name contains a blank and a double quote; a run that split or unquoted it would not
    // write this exact file.
    const std::string out = dir.file("a \" b.g");
    const Outcome r = generate("CUBE", {"0", "0", "0", "1", "1", "1", out}, dir);
    ASSERT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(readSolid(out).faces.size(), 6u);
}

// An outline as a geometry file: COORD, VERTEX, then one FACE or LINE through them.
std::string outlineFile(const TempDir& dir, const std::string& name, const std::vector<P>& points,
                        const char* kind = "FACE") {
    // Writes one COORD and one VERTEX per point, one FACE or LINE O through P0..Pn-1, and a group
    // holding O. With two points the result contains "O=LINE(P0,P1);". %.17g round-trips each
    // double, so the corners read back bit for bit.
    std::string text = "# outline\n", corners;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const std::string n = std::to_string(i);
        char coord[128];
        std::snprintf(coord, sizeof coord, "C%s=COORD(%.17g, %.17g, %.17g);", n.c_str(), points[i][0], points[i][1],
                      points[i][2]);
        text += coord + std::string("P") + n + "=VERTEX(C" + n + ");\n";
        corners += (i ? ",P" : "P") + n;
    }
    text += std::string("O=") + kind + "(" + corners + ");\nG=GROUP();\nGROUP_" + kind + "(G,O);\n";
    return dir.write(name, text);
}

// Corners run counter-clockwise seen from +z, around (cx, cy) at height z.
std::vector<P> square(double side, double z = 0, double cx = 0, double cy = 0) {
    const double h = side / 2;
    return {{cx - h, cy - h, z}, {cx + h, cy - h, z}, {cx + h, cy + h, z}, {cx - h, cy + h, z}};
}

TEST(Generators, ASweptSectionHasItsAreaTimesThePathLength) {
    TempDir dir;
    // Path lengths: √(1+4+4) = 3; 10 + 6 = 16; 4 + 3 + 4 = 11; 5 + √50; 4 + 0 + 3 = 7, the
    // repeated point adding nothing; and a perimeter of 40 round the closed face. Face counts are
    // four per path segment plus two caps, except the closed path, which has four segments and no
    // caps: 4 × 4 = 16.
    struct Case {
        const char* what;
        std::vector<P> section;
        std::vector<P> path;
        const char* pathKind;
        double length; // of the centre line
        std::size_t faces;
    } cases[] = {
        {"straight, slanted", square(1, 0, 0.5, 0.5), {{0, 0, 0}, {1, 2, 2}}, "LINE", 3, 6},
        {"straight, upright", square(2), {{1, 1, 0}, {1, 1, 5}}, "LINE", 5, 6},
        {"L, mitred", square(1), {{0, 0, 0}, {10, 0, 0}, {10, 6, 0}}, "LINE", 16, 10},
        {"up and over", square(0.5), {{0, 0, 0}, {0, 0, 4}, {3, 0, 4}, {3, 4, 4}}, "LINE", 11, 14},
        {"a 45 degree bend", square(1), {{0, 0, 0}, {5, 0, 0}, {10, 5, 0}}, "LINE", 5 + std::sqrt(50.0), 10},
        {"a repeated point", square(1), {{0, 0, 0}, {4, 0, 0}, {4, 0, 0}, {4, 3, 0}}, "LINE", 7, 10},
        {"round a face, no caps", square(1), {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, "FACE", 40, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string section = outlineFile(dir, "section.geo", c.section);
        const std::string path = outlineFile(dir, "path.geo", c.path, c.pathKind);
        const Outcome r = generate("SWEEP1", {section, path, dir.file("swept.g")}, dir);
        ASSERT_EQ(r.status, 1) << r.err;
        const Solid s = readSolid(dir.file("swept.g"));
        expectClosed(s);
        // The area comes from the first two edges of the axis-aligned square; square(1, 0, 0.5,
        // 0.5) gives 1 · 1. The tolerance grows with the path length.
        const double area = std::fabs(c.section[1][0] - c.section[0][0]) * std::fabs(c.section[2][1] - c.section[1][1]);
        // A consistently turned closed solid with a positive volume has its faces turned outward.
        EXPECT_NEAR(volume(s), area * c.length, 1e-9 * c.length);
        EXPECT_EQ(s.faces.size(), c.faces);
    }
    // The straight sweep is a box: every face turned away from its centre.
    const Outcome r = generate("SWEEP1", {outlineFile(dir, "s.geo", square(2)),
                                          outlineFile(dir, "p.geo", {{1, 1, 0}, {1, 1, 5}}, "LINE"), dir.file("box.g")},
                               dir);
    ASSERT_EQ(r.status, 1) << r.err;
    expectOutward(readSolid(dir.file("box.g")), {1, 1, 2.5});
}

TEST(Generators, TwoSectionsAreJoinedIntoOneSolid) {
    TempDir dir;
    std::vector<P> eight; // the unit square again, with a point on each edge
    // square(2, 3) has corners at ±1 at height 3; each inserted point is the midpoint of the edge
    // between its neighbours, so the outline is the same square with eight corners.
    for (const P& p : square(2, 3)) eight.push_back(p);
    eight = {eight[0], {0, -1, 3}, eight[1], {1, 0, 3}, eight[2], {0, 1, 3}, eight[3], {-1, 0, 3}};
    // The same top square with its corners in the opposite order.
    std::vector<P> clockwise = square(2, 3);
    std::reverse(clockwise.begin(), clockwise.end());
    struct Case {
        const char* what;
        std::vector<P> first, second;
        double volume;
    } cases[] = {
        {"a box", square(2), square(2, 3), 12},
        {"a box, the top drawn the other way round", square(2), clockwise, 12},
        {"a box, the top with twice the points", square(2), eight, 12},
        {"a box, from the top down", square(2, 3), square(2), 12},
        {"a frustum", square(2), square(1, 3), 3.0 / 3 * (4 + 1 + 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome r = generate("SWEEP2", {outlineFile(dir, "a.geo", c.first), outlineFile(dir, "b.geo", c.second),
                                              dir.file("joined.g")},
                                   dir);
        ASSERT_EQ(r.status, 1) << r.err;
        const Solid s = readSolid(dir.file("joined.g"));
        expectClosed(s);
        // The centre at mid-height is inside every case, including the one built from the top
        // down.
        expectOutward(s, {0, 0, 1.5});
        EXPECT_NEAR(volume(s), c.volume, 1e-9);
    }
}

TEST(Generators, SweepsRefuseWhatMakesNoSolid) {
    TempDir dir;
    const std::string out = dir.file("bad.g");
    const std::string sq = outlineFile(dir, "square.geo", square(1));
    const std::string line = outlineFile(dir, "line.geo", {{0, 0, 0}, {5, 0, 0}}, "LINE");
    const std::string back = outlineFile(dir, "back.geo", {{0, 0, 0}, {5, 0, 0}, {1, 0, 0}}, "LINE");
    const std::string two = outlineFile(dir, "two.geo", {{0, 0, 0}, {1, 0, 0}});
    const std::string side = outlineFile(dir, "side.geo", square(1, 0, 3, 0));
    const std::string loop = outlineFile(dir, "twisted.geo", {{0, 0, 0}, {4, 0, 0}, {4, 4, 3}, {1, 5, 0}});
    const std::string empty = dir.write("empty.geo", "# nothing drawn\nG=GROUP();\n");
    const std::string undefined = dir.write("undefined.geo", "F=FACE(P1,P2,P3);\n");
    // Status 2 means a wrong argument count, 3 an output file that cannot be created, and 4 an
    // input outline the sweep cannot use.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* says;
    } cases[] = {
        {"SWEEP1", {sq, line}, 2, "expected 3 arguments"},
        {"SWEEP1", {sq, "", out}, 2, "expected 3 arguments"},
        {"SWEEP1", {dir.file("missing.geo"), line, out}, 4, "cannot read"},
        {"SWEEP1", {sq, empty, out}, 4, "draws no FACE and no LINE"},
        {"SWEEP1", {undefined, line, out}, 4, "undefined vertex"},
        {"SWEEP1", {two, line, out}, 4, "at least 3 corners"},
        {"SWEEP1", {sq, back, out}, 4, "turns back"},
        {"SWEEP1", {sq, loop, out}, 4, "does not meet itself"},
        {"SWEEP1", {sq, line, dir.file("no/such/dir/x.g")}, 3, "cannot create"},
        {"SWEEP2", {sq, sq, out}, 4, "one after the other"},
        {"SWEEP2", {sq, side, out}, 4, "one after the other"},
        {"SWEEP2", {sq, two, out}, 4, "at least 3 corners"},
        {"SWEEP2", {sq}, 2, "expected 3 arguments"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.says);
        const Outcome r = generate(c.name, c.args, dir);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.name), std::string::npos) << r.err;
    }
    // No failed sweep may leave the output file behind.
    EXPECT_FALSE(std::ifstream(out).good());
}

} // namespace
