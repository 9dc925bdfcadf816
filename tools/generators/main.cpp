// The generator programs: one executable that is installed under each generator's name (CUBE,
// SPHERE, ...) and does what its name says, or is called as `vistra-generator NAME ARGS...`.
// A generator takes its parameters, then the output path, then (for CYLINDER, CONE and SPHERE) the
// division counts; it writes a geometry file whose root group is the solid and ends with exit code 1,
// which the program reading the file takes as success. Bad arguments: a message on standard error
// and exit code 2; an output that cannot be written: exit code 3. The sweeps (SWEEP1, SWEEP2) take
// geometry files instead of numbers; one that cannot be read or draws no usable outline: exit code 4.
#include "geo_input.h"
#include "mesh.h"
#include "sections.h"
#include "solids.h"
#include "sweep.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using gen::operator-;

// Codes returned by run, runSweep and main. The help listing in main returns a plain 0 for an
// explicit request, so 0 never reports a built solid.
constexpr int kSuccess = 1, kBadArguments = 2, kWriteFailed = 3, kBadInput = 4;

// One row of the generator table. run parses exactly parameters.size() numbers before the output
// path and passes them to build, in that order. The division counts given on the command line
// overwrite defaultCounts from the front. build refuses by returning a Mesh with no faces, setting
// why.
struct Generator {
    const char* name;
    std::vector<const char*> parameters; // what each number means, for the usage line
    int counts;                          // division counts after the output path
    std::vector<int> defaultCounts;
    std::function<gen::Mesh(const std::vector<double>&, const std::vector<int>&, std::string& why)> build;
};

bool positive(double v, const char* what, std::string& why) {
    if (v > 0) return true;
    why = std::string(what) + " must be greater than 0";
    return false;
}

// Three consecutive values as a point; for example, at(v, 3) on CYLINDER's numbers is the top x, y
// and z. The caller must have at least i + 3 values.
gen::Vec3 at(const std::vector<double>& v, std::size_t i) { return {v[i], v[i + 1], v[i + 2]}; }

// Compares the point at v[0..2] with the one at v[3..5]. A zero-length axis between them is
// refused before any solid is built.
bool distinctEnds(const std::vector<double>& v, std::string& why) {
    if (gen::length(at(v, 3) - at(v, 0)) > 0) return true;
    why = "the bottom and the top centre must differ";
    return false;
}

// v[0..3] go to the section function and v[4] is the length. The section function reports its own
// refusal through why and an empty profile, which is passed on here as an empty Mesh. With B =
// 100, HSTEEL and TSTEEL pass the offset (-50, 0, 0).
gen::Mesh steel(gen::Profile (*section)(double, double, double, double, std::string&), const std::vector<double>& v,
                gen::Vec3 offset, std::string& why) {
    if (!positive(v[4], "the length H", why)) return {};
    const gen::Profile profile = section(v[0], v[1], v[2], v[3], why);
    if (profile.empty()) return {};
    return gen::extrusion(profile, v[4], offset);
}

const std::vector<Generator>& generators() {
    // Built once on first use. Rows appear in this order in the help listing, and names are
    // matched against the upper-cased program name.
    static const std::vector<Generator> list = {
        {"CUBE", {"x", "y", "z", "width", "depth", "height"}, 0, {},
         [](const auto& v, const auto&, std::string& why) {
             if (!positive(v[3], "the width", why) || !positive(v[4], "the depth", why) ||
                 !positive(v[5], "the height", why))
                 return gen::Mesh{};
             return gen::box(at(v, 0), v[3], v[4], v[5]);
         }},
        {"SPHERE", {"x", "y", "z", "radius"}, 2, {8, 16},
         [](const auto& v, const auto& n, std::string& why) {
             if (!positive(v[3], "the radius", why)) return gen::Mesh{};
             // n[0] counts divisions from pole to pole and n[1] around; they default to 8 and 16
             // when not given.
             if (n[0] < 2 || n[1] < 3) {
                 why = "a sphere needs at least 2 divisions from pole to pole and 3 around";
                 return gen::Mesh{};
             }
             return gen::sphere(at(v, 0), v[3], n[0], n[1]);
         }},
        {"CYLINDER", {"bottom x", "bottom y", "bottom z", "top x", "top y", "top z", "radius"}, 1, {16},
         [](const auto& v, const auto& n, std::string& why) {
             if (!distinctEnds(v, why) || !positive(v[6], "the radius", why)) return gen::Mesh{};
             if (n[0] < 3) {
                 why = "a cylinder needs at least 3 divisions around";
                 return gen::Mesh{};
             }
             // Both ends get the same radius. The last argument is true for CYLINDER and CONE and
             // false for FLATCYLI and FLATCONE.
             return gen::frustum(at(v, 0), at(v, 3), v[6], v[6], n[0], true);
         }},
        {"CONE", {"bottom x", "bottom y", "bottom z", "top x", "top y", "top z", "bottom radius R1", "top radius R2"},
         1, {16},
         [](const auto& v, const auto& n, std::string& why) {
             if (!distinctEnds(v, why) || !positive(v[6], "the bottom radius R1", why)) return gen::Mesh{};
             // Only R2 may be 0; R1 was already required to be greater than 0.
             if (v[7] < 0) {
                 why = "the top radius R2 must not be negative";
                 return gen::Mesh{};
             }
             if (n[0] < 3) {
                 why = "a cone needs at least 3 divisions around";
                 return gen::Mesh{};
             }
             return gen::frustum(at(v, 0), at(v, 3), v[6], v[7], n[0], true);
         }},
        {"FLATCYLI", {"bottom x", "bottom y", "bottom z", "top x", "top y", "top z", "corner distance L", "corners N"},
         0, {},
         [](const auto& v, const auto&, std::string& why) {
             if (!distinctEnds(v, why) || !positive(v[6], "the corner distance L", why)) return gen::Mesh{};
             // N arrives as a double, so it must be whole and from 3 to 100000 before the cast to
             // int. For example, 6 is taken and 6.5 or 2 is refused. The upper bound matches
             // parseCount's cap.
             if (v[7] < 3 || v[7] != std::floor(v[7]) || v[7] > 100000) {
                 why = "the number of corners N must be a whole number from 3";
                 return gen::Mesh{};
             }
             return gen::frustum(at(v, 0), at(v, 3), v[6], v[6], static_cast<int>(v[7]), false);
         }},
        {"FLATCONE",
         {"bottom x", "bottom y", "bottom z", "top x", "top y", "top z", "bottom corner distance L1",
          "top corner distance L2", "corners N"},
         0, {},
         [](const auto& v, const auto&, std::string& why) {
             if (!distinctEnds(v, why) || !positive(v[6], "the bottom corner distance L1", why)) return gen::Mesh{};
             if (v[7] < 0) {
                 why = "the top corner distance L2 must not be negative";
                 return gen::Mesh{};
             }
             // Same rule as FLATCYLI's N, applied to the ninth number.
             if (v[8] < 3 || v[8] != std::floor(v[8]) || v[8] > 100000) {
                 why = "the number of corners N must be a whole number from 3";
                 return gen::Mesh{};
             }
             return gen::frustum(at(v, 0), at(v, 3), v[6], v[7], static_cast<int>(v[8]), false);
         }},
        {"HSTEEL", {"depth A", "width B", "web C", "flange D", "length H"}, 0, {},
         [](const auto& v, const auto&, std::string& why) { return steel(gen::hSection, v, {-v[1] / 2, 0, 0}, why); }},
        {"CSTEEL", {"depth A", "width B", "web C", "flange D", "length H"}, 0, {},
         [](const auto& v, const auto&, std::string& why) { return steel(gen::channelSection, v, {0, 0, 0}, why); }},
        {"TSTEEL", {"depth A", "width B", "web C", "flange D", "length H"}, 0, {},
         [](const auto& v, const auto&, std::string& why) { return steel(gen::tSection, v, {-v[1] / 2, 0, 0}, why); }},
        {"LSTEEL", {"leg A", "leg B", "thickness C", "thickness D", "length H", "offset x", "offset z"}, 0, {},
         [](const auto& v, const auto&, std::string& why) { return steel(gen::lSection, v, {v[5], 0, v[6]}, why); }},
    };
    return list;
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Accepts an optional leading '+', which from_chars would reject, and requires the whole text to
// be read as a finite value.
bool parseNumber(const std::string& text, double& value) {
    const char* end = text.data() + text.size();
    const char* begin = text.data();
    if (begin != end && *begin == '+') ++begin;
    const auto result = std::from_chars(begin, end, value);
    return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

// Only an upper bound is kept here: zero or negative counts pass, and each generator refuses them
// with its own message. A leading '+' is refused because from_chars does not accept it.
bool parseCount(const std::string& text, int& value) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && value <= 100000;
}

void usage(const Generator& g) {
    std::fprintf(stderr, "usage: %s", g.name);
    for (const char* p : g.parameters) std::fprintf(stderr, " <%s>", p);
    std::fprintf(stderr, " <output.geo>");
    // Division counts are shown in brackets because each may be left out and then takes its
    // default.
    for (int i = 0; i < g.counts; ++i) std::fprintf(stderr, " [<divisions %d>]", i + 1);
    std::fprintf(stderr, "\n");
}

int run(const Generator& g, const std::vector<std::string>& args) {
    const std::size_t np = g.parameters.size();
    // Accepts np numbers, the output path, and up to `counts` division counts. For SPHERE (4
    // numbers, 2 counts), 5 to 7 arguments pass.
    if (args.size() < np + 1 || args.size() > np + 1 + static_cast<std::size_t>(g.counts)) {
        std::fprintf(stderr, "%s: expected %zu numbers and the output file, got %zu arguments\n", g.name, np,
                     args.size());
        usage(g);
        return kBadArguments;
    }
    std::vector<double> values(np);
    for (std::size_t i = 0; i < np; ++i)
        if (!parseNumber(args[i], values[i])) {
            std::fprintf(stderr, "%s: %s is not a number: \"%s\"\n", g.name, g.parameters[i], args[i].c_str());
            usage(g);
            return kBadArguments;
        }
    const std::string& output = args[np];
    if (output.empty()) {
        std::fprintf(stderr, "%s: the output file name is empty\n", g.name);
        return kBadArguments;
    }
    std::vector<int> counts = g.defaultCounts;
    // Given counts replace the defaults in order: SPHERE with the single count "12" builds with
    // {12, 16}.
    for (std::size_t i = np + 1; i < args.size(); ++i)
        if (!parseCount(args[i], counts[i - np - 1])) {
            std::fprintf(stderr, "%s: the division count is not a whole number: \"%s\"\n", g.name, args[i].c_str());
            return kBadArguments;
        }
    std::string why;
    const gen::Mesh mesh = g.build(values, counts, why);
    // A Mesh with no faces is the refusal signal. A generator that sets no reason gets the generic
    // message.
    if (mesh.faces.empty()) {
        std::fprintf(stderr, "%s: %s\n", g.name, why.empty() ? "nothing to make" : why.c_str());
        return kBadArguments;
    }
    // An empty string means the file was written; anything else is the message to print.
    if (const std::string failed = gen::writeGeometryFile(mesh, g.name, output); !failed.empty()) {
        std::fprintf(stderr, "%s: %s\n", g.name, failed.c_str());
        return kWriteFailed;
    }
    return kSuccess;
}

// SWEEP1 SECTION PATH OUT: the section's first face (or line) in its xy plane, swept along the path's
// first line (or round its first face). SWEEP2 FIRST SECOND OUT: two outlines joined.
int runSweep(const std::string& name, const std::vector<std::string>& args) {
    const bool along = name == "SWEEP1";
    if (args.size() != 3 || args[0].empty() || args[1].empty() || args[2].empty()) {
        std::fprintf(stderr, "%s: expected 3 arguments, got %zu\n", name.c_str(), args.size());
        std::fprintf(stderr, along ? "usage: SWEEP1 <section.geo> <path.geo> <output.geo>\n"
                                   : "usage: SWEEP2 <first section.geo> <second section.geo> <output.geo>\n");
        return kBadArguments;
    }
    std::string why;
    // The second file is read only when the first gave an outline, so why holds the message of
    // whichever file failed. SWEEP1's path prefers a LINE, while both SWEEP2 inputs prefer a FACE.
    const gen::Outline first = gen::readOutline(args[0], gen::Prefer::Face, why);
    const gen::Outline second =
        first.points.empty() ? gen::Outline{} : gen::readOutline(args[1], along ? gen::Prefer::Line : gen::Prefer::Face, why);
    if (first.points.empty() || second.points.empty()) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), why.c_str());
        return kBadInput;
    }
    gen::Mesh mesh;
    if (along) {
        std::vector<std::array<double, 2>> section;
        // The section is used in its xy plane: each point's z is dropped.
        for (const gen::Vec3& p : first.points) section.push_back({p[0], p[1]});
        // second.face tells sweepAlong whether the path came from a FACE or a LINE.
        mesh = gen::sweepAlong(section, second.points, second.face, why);
    } else {
        mesh = gen::joinSections(first.points, second.points, why);
    }
    if (mesh.faces.empty()) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), why.empty() ? "nothing to make" : why.c_str());
        return kBadInput;
    }
    if (const std::string failed = gen::writeGeometryFile(mesh, name, args[2]); !failed.empty()) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), failed.c_str());
        return kWriteFailed;
    }
    return kSuccess;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string self = argc > 0 ? argv[0] : "";
    // With no '/', find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    self = self.substr(self.find_last_of('/') + 1);
    // Matched without regard to case, so "Vistra-Generator" also selects dispatch by the first
    // argument.
    if (upper(self) == "VISTRA-GENERATOR") {
        if (args.empty() || args[0] == "--help" || args[0] == "-h") {
            std::fprintf(stderr, "usage: vistra-generator NAME ARGS...   (or run the program under a generator's name)\n"
                                 "generators:\n");
            for (const Generator& g : generators()) {
                std::fprintf(stderr, "  ");
                usage(g);
            }
            std::fprintf(stderr, "  usage: SWEEP1 <section.geo> <path.geo> <output.geo>\n"
                                 "  usage: SWEEP2 <first section.geo> <second section.geo> <output.geo>\n");
            // Running with no arguments is a usage error (2); an explicit --help or -h returns 0.
            return args.empty() ? kBadArguments : 0;
        }
        // The first argument becomes the generator name, and the rest are passed on as that
        // generator's arguments.
        self = args[0];
        args.erase(args.begin());
    }
    const std::string name = upper(self);
    // The sweeps are matched before the table because they take file paths, not numbers.
    if (name == "SWEEP1" || name == "SWEEP2") return runSweep(name, args);
    for (const Generator& g : generators())
        if (name == g.name) return run(g, args);
    // The name is reported as given, not upper-cased.
    std::fprintf(stderr, "vistra-generator: no generator is named \"%s\"\n", self.c_str());
    return kBadArguments;
}
