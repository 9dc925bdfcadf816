// vistra-tool road: a road or river swept from a section along a centre line (a path file as the road
// window writes it) into a document, with the cut and fill volumes its body would move on the
// document's ground.
#include "offscreen.h"
#include "session.h"
#include "tool.h"
#include "tool_document.h"

#include "animation/walk/path_file.h"
#include "app/core/document.h"
#include "env/config/environment.h"
#include "generators/road_sweep.h"
#include "generators/road_window.h"
#include "geometry/model.h"
#include "platform/paths.h"
#include "render/drawarea.h"
#include "render/road_batch.h"
#include "render/scene_draw.h"
#include "scene/scene.h"
#include "scenefile/document.h"
#include "scenefile/geometry_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

bool parseReal(const std::string& text, double& out) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || !end || *end || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// A section named as a file, or by its name in the master geometry directory (where the section
// lists name them).
std::optional<std::string> sectionPath(const std::string& name) {
    if (platform::isReadableFile(name)) return name;
    if (const std::optional<std::string> dir = e3GetEnvText(EnvKey::FILE_PATH_MASTER_GEOMETRY))
        if (auto found = platform::findFileIgnoreCase(platform::joinPath(*dir, name)); found && platform::isReadableFile(*found))
            return found;
    return std::nullopt;
}

// The section as the road will be built from it (scaled like the road window scales it): its width
// and the mean height of its two outer points, where the body's slopes start.
struct SectionEdges {
    double width = 0;
    double lift = 0;
};

SectionEdges sectionEdges(const std::string& path, double width, double height) {
    // Measured on a copy read beside the document's groups, and removed again.
    std::vector<D3Group*> roots;
    i3ReadGeometryFile(path, &roots);
    D3Group* section = d3CreateGroup(d3NewGroupName(), D3_GROUP_ORDINARY, "unknown");
    for (D3Group* g : roots) d3CreateLink(section, g);
    roadScaleSection(section, width, height);
    const D3Point* left = nullptr;
    const D3Point* right = nullptr;
    for (const D3Face* f : roadSectionLines(section))
        for (const D3Point& p : f->points) {
            if (!left || p.x < left->x) left = &p;
            if (!right || p.x > right->x) right = &p;
        }
    SectionEdges edges;
    if (left && right && right->x > left->x) {
        edges.width = right->x - left->x;
        edges.lift = (left->z + right->z) / 2;
    }
    d3DeleteGroupAll(section);
    return edges;
}

} // namespace

int toolRoad(const ToolArgs& rawArgs) {
    ToolArgs args = rawArgs;
    if (!takeEnvOption(args)) return usageError("--env needs a file");
    const bool keepGoing = takeFlag(args, "--keep-going");
    const bool earthwork = takeFlag(args, "--earthwork");
    std::string file, centreFile, section, out;
    double width = 0, height = 0;
    int sceneNumber = 1;
    G3RoadSection slopes;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-o" || a == "--centre" || a == "--section" || a == "--width" || a == "--height" || a == "--scene" ||
            a == "--cut-slope" || a == "--fill-slope" || a == "--step-height" || a == "--berm") {
            if (i + 1 >= args.size()) return usageError(a + " needs a value");
            const std::string& v = args[++i];
            if (a == "-o") {
                out = v;
            } else if (a == "--centre") {
                centreFile = v;
            } else if (a == "--section") {
                section = v;
            } else if (a == "--scene") {
                if (!toolParseNumber(v, 1, 100000, sceneNumber)) return usageError("--scene takes a scene number from 1");
            } else {
                double value = 0;
                if (!parseReal(v, value) || value < 0) return usageError(a + " takes a number of 0 or more");
                if (a == "--width") width = value;
                if (a == "--height") height = value;
                if (a == "--cut-slope") slopes.cutSlopeRatio = value;
                if (a == "--fill-slope") slopes.fillSlopeRatio = value;
                if (a == "--step-height") slopes.stepHeight = value;
                if (a == "--berm") slopes.berm = value;
            }
        } else if (!a.empty() && a[0] == '-') {
            return usageError("unknown option '" + a + "'");
        } else if (file.empty()) {
            file = a;
        } else {
            return usageError("road takes one document");
        }
    }
    if (file.empty() || centreFile.empty() || section.empty() || out.empty())
        return usageError("road needs a document, --centre PATHFILE, --section NAME and -o OUT");
    const bool scene = documentKindOf(file) == DOCUMENT_SCENE;
    if (scene != (documentKindOf(out) == DOCUMENT_SCENE))
        return usageError("a scene file is written as a scene file (.scn), a geometry file as geometry");
    for (const std::string& f : {file, centreFile}) {
        if (!platform::isReadableFile(f)) {
            std::fprintf(stderr, "vistra-tool: cannot read %s\n", f.c_str());
            return 1;
        }
    }

    ToolSession session;
    if (!session.start()) return 1;
    const std::optional<std::string> sectionFile = sectionPath(section);
    if (!sectionFile) {
        std::fprintf(stderr, "vistra-tool: no section %s (neither a file nor in the master geometry directory)\n",
                     section.c_str());
        return 1;
    }
    WalkPath path;
    if (!walkLoadPath(centreFile, path)) return 1;
    // The ground is measured in a drawing of its own; the size of the window does not matter.
    OffscreenDocument document(256, 256);
    if (!document.open(session, file, sceneNumber, keepGoing)) return 1;
    g3ShowDocument(document.scene());

    RoadWindow road;
    road.sectionName = platform::fileNamePart(*sectionFile);
    road.width = width;
    road.height = height;
    roadLoadCentreLine(road, path.controls, path.showCurve ? ROAD_PATH_SPLINE : ROAD_PATH_POLYLINE, {});
    const std::vector<D3Vector> centre = roadCentreLine(road);
    if (centre.size() < 2) {
        std::fprintf(stderr, "vistra-tool: the centre line in %s has fewer than two points\n", centreFile.c_str());
        return 1;
    }

    // Where the road goes, found before anything new stands among the root groups.
    D3Group* root = nullptr;
    if (scene) {
        const std::vector<D3Group*> groups = s3GetModelGroups(document.scene()->model);
        if (!groups.empty()) root = groups.front();
    } else if (!d3GetRootGroups().empty()) {
        root = d3GetRootGroups().front();
    }
    // The body stands on the section's outer edges, where its slopes meet the swept surface. With
    // --earthwork it is built: the ground is cut before the road is swept, since the road is ground
    // too and would otherwise be cut out of itself.
    const SectionEdges edges = sectionEdges(*sectionFile, width, height);
    if (edges.width <= 0) {
        std::fprintf(stderr, "vistra-tool: the section %s has no width\n", sectionFile->c_str());
        return 1;
    }
    slopes.width = edges.width;
    G3RoadSettings settings = g3RoadSettingsOf(slopes);
    settings.changeModel = earthwork;
    settings.deckAlongCentre = false;
    std::vector<D3Vector> bodyLine = centre;
    for (D3Vector& p : bodyLine) p.z += edges.lift;
    Document& doc = toolDocument();
    G3RoadResult volumes;
    // One change, as the road window's execute is one.
    doc.beginChange();
    const int measured = g3RoadOffscreen(bodyLine, settings, volumes);
    if (!measured) {
        doc.endChange("道路");
        std::fprintf(stderr, "vistra-tool: the cut and fill could not be measured (does the document have ground?)\n");
        return 1;
    }

    if (volumes.body) {
        if (root) {
            // The slopes are ground now: later roads and the walkthrough stand on them.
            d3AppendGroupString(volumes.body, "&GROUND");
            d3AppendGroupString(volumes.body, "切盛土");
            d3CreateLink(root, volumes.body);
        } else {
            d3DeleteGroupAll(volumes.body);
        }
    }
    D3Group* built = roadExecute(road, *sectionFile, root);
    doc.endChange("道路");
    if (!built) return 1;
    doc.markChanged(true);
    if (!doc.saveTo(out)) {
        std::fprintf(stderr, "vistra-tool: %s was not written\n", out.c_str());
        return 1;
    }
    std::printf("cut %.2f\nfill %.2f\n", volumes.cutVolume, volumes.fillVolume);
    return 0;
}
