// vistra-tool solid: a primitive solid added to a document as the desktop program's solid dialogs add
// it (the same checks, statement and generator program), then the document saved as the window saves.
#include "session.h"
#include "tool.h"
#include "tool_document.h"

#include "app/core/document.h"
#include "generators/creation.h"
#include "generators/solids.h"
#include "geometry/model.h"
#include "platform/paths.h"
#include "render/drawarea.h"
#include "scene/scene.h"
#include "scenefile/document.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>

namespace {

// Accepts a number only if strtod consumes the whole text and the value is finite, so "1.5x", "",
// "inf" and "nan" all give nullopt.
std::optional<double> parseNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (*end != '\0' || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Needs exactly three comma-separated numbers, filled into x, y and z in that order; any field
// that fails parseNumber rejects the whole point.
std::optional<D3Vector> parsePoint(const std::string& text) {
    D3Vector v;
    double* slots[] = {&v.x, &v.y, &v.z};
    std::size_t from = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t comma = text.find(',', from);
        // The first two fields must end at a comma and the third must not; for example "1,2" fails
        // at the third field because no comma is found, and "1,2,3,4" fails because the third
        // field still finds one.
        if ((i < 2) == (comma == std::string::npos)) return std::nullopt;
        const std::optional<double> n = parseNumber(text.substr(from, i < 2 ? comma - from : std::string::npos));
        if (!n) return std::nullopt;
        *slots[i] = *n;
        from = comma + 1;
    }
    return v;
}

// Maps each --kind word to its solid constant; the match is exact, so an empty or missing --kind
// is not found and gives a usage error later.
const std::map<std::string, int>& kinds() {
    static const std::map<std::string, int> k = {{"box", SOLID_BOX},       {"sphere", SOLID_SPHERE},
                                                 {"cylinder", SOLID_CYLINDER}, {"cone", SOLID_CONE},
                                                 {"prism", SOLID_PRISM},     {"pyramid", SOLID_PYRAMID}};
    return k;
}

} // namespace

// Returns 0 after saving and printing the solid's group name, 1 on a read, scene, check, create or
// save failure, or usageError's result for bad options.
int toolSolid(const ToolArgs& rawArgs) {
    ToolArgs args = rawArgs;
    if (!takeEnvOption(args)) return usageError("--env needs a file");
    const bool keepGoing = takeFlag(args, "--keep-going");
    std::string file, out, kindName, name;
    std::optional<D3Vector> at, size, top;
    std::optional<double> radius, topRadius, corners;
    int sceneIndex = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Options in this list take the next argument, and checking for it first turns a trailing
        // "--at" into a usage error instead of an out-of-range read.
        const bool valued = a == "-o" || a == "--kind" || a == "--at" || a == "--size" || a == "--top" ||
                            a == "--radius" || a == "--top-radius" || a == "--corners" || a == "--name" ||
                            a == "--scene";
        if (valued && i + 1 >= args.size()) return usageError(a + " needs a value");
        if (a == "-o") {
            out = args[++i];
        } else if (a == "--kind") {
            kindName = args[++i];
        } else if (a == "--name") {
            name = args[++i];
        } else if (a == "--at" || a == "--size" || a == "--top") {
            const std::optional<D3Vector> p = parsePoint(args[++i]);
            if (!p) return usageError(a + " needs X,Y,Z");
            (a == "--at" ? at : a == "--size" ? size : top) = p;
        } else if (a == "--radius" || a == "--top-radius" || a == "--corners") {
            const std::optional<double> n = parseNumber(args[++i]);
            if (!n) return usageError(a + " needs a number");
            (a == "--radius" ? radius : a == "--top-radius" ? topRadius : corners) = n;
        } else if (a == "--scene") {
            const std::optional<double> n = parseNumber(args[++i]);
            // The scene must be a whole number from 0 to 1e6, so "2.5" and "-1" are refused and
            // the cast to int cannot overflow.
            if (!n || *n < 0 || *n != std::floor(*n) || *n > 1e6) return usageError("--scene needs a scene number");
            sceneIndex = static_cast<int>(*n);
        } else if (!a.empty() && a[0] == '-') {
            return usageError("unknown option '" + a + "'");
        } else if (file.empty()) {
            file = a;
        } else {
            return usageError("solid takes one document");
        }
    }
    if (file.empty() || out.empty()) return usageError("solid needs a document and -o OUT");
    const auto kind = kinds().find(kindName);
    if (kind == kinds().end()) return usageError("--kind needs box, sphere, cylinder, cone, prism or pyramid");
    if (!at) return usageError("solid needs --at X,Y,Z");
    // A box takes only --at and --size, and a sphere never takes --top; --top-radius and --corners
    // are limited to the kinds that use them.
    const bool box = kind->second == SOLID_BOX, sphere = kind->second == SOLID_SPHERE;
    if (size && !box) return usageError("--size is for a box");
    if ((top || radius) && box) return usageError("a box takes --at and --size");
    if (top && sphere) return usageError("a sphere has no --top");
    if (topRadius && kind->second != SOLID_CONE && kind->second != SOLID_PYRAMID)
        return usageError("--top-radius is for a cone or a pyramid");
    if (corners && kind->second != SOLID_PRISM && kind->second != SOLID_PYRAMID)
        return usageError("--corners is for a prism or a pyramid");
    // The input and output must both be scene files or both be geometry files, so a save never
    // changes the document's kind.
    const bool scene = documentKindOf(file) == DOCUMENT_SCENE;
    if (scene != (documentKindOf(out) == DOCUMENT_SCENE))
        return usageError("a scene file is written as a scene file (.scn), a geometry file as geometry");
    // Checked before a session starts, so a missing input fails without starting one.
    if (!platform::isReadableFile(file)) {
        std::fprintf(stderr, "vistra-tool: cannot read %s\n", file.c_str());
        return 1;
    }

    ToolSession session;
    if (!session.start()) return 1;
    if (!toolOpenDocument(file)) {
        std::fprintf(stderr, "vistra-tool: cannot read %s\n", file.c_str());
        return 1;
    }
    // With --keep-going, acceptReading receives true, and it decides whether problems found while
    // reading still let the tool continue.
    if (!session.acceptReading(file, keepGoing)) return 1;
    // The draw area holds the root group the solid goes under, as the window's does.
    if (g3GetCurrentDrawarea() < 0) g3CreateDrawarea();
    // For a scene, the solid goes under the model groups of the chosen scene (scene 0 unless
    // --scene is given); an absent scene stops the tool.
    if (scene) {
        const S3Scene* s = s3GetScene(sceneIndex);
        if (!s) {
            std::fprintf(stderr, "vistra-tool: %s has no scene %d\n", file.c_str(), sceneIndex);
            return 1;
        }
        g3SetGroups(s3GetModelGroups(s->model));
    } else {
        g3SetGroups(d3GetRootGroups());
    }

    // solidDefaults supplies every field that the options below leave unset.
    SolidForm form = solidDefaults(kind->second);
    form.first = *at;
    if (size) form.second = *size;
    // For a cylinder, cone, prism or pyramid, second is the top point: --top if given, otherwise
    // straight above --at by the default's z; for example, --at 1,2,3 with a default z of 5 gives
    // 1,2,8.
    if (!box && !sphere) form.second = top.value_or(D3Vector{at->x, at->y, at->z + form.second.z});
    if (radius) form.length1 = *radius;
    if (topRadius) form.length2 = *topRadius;
    if (corners) form.corners = *corners;
    // Without --name, d3NewGroupName supplies the name.
    form.name = name.empty() ? d3NewGroupName() : name;
    // An invalid form is reported and the tool exits before anything is created.
    if (const std::optional<SolidProblem> problem = checkSolidForm(form)) {
        reportSolidProblem(*problem);
        return 1;
    }
    GeneratorRequest request;
    fillGeneratorRequest(request, form);
    CreateOptions options;
    // Only a geometry document may receive a solid without a root group.
    options.rootlessAllowed = !scene;
    if (createSolid(request, options) != CreateResult::Created) return 1;
    Document& doc = toolDocument();
    doc.markChanged(true);
    if (!doc.saveTo(out)) {
        std::fprintf(stderr, "vistra-tool: %s was not written\n", out.c_str());
        return 1;
    }
    // Prints the name carried by the request, which is the generated name when --name was not
    // given.
    std::printf("%s\n", request.name.c_str());
    return 0;
}
