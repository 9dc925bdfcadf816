/*
 * Reports what a read document holds, either as one JSON object or as a text table with a summary
 * line. toolInfo parses its arguments, starts a ToolSession and opens the document into the shared
 * model. The two writers then read that global state: every group (collected by allGroups and
 * tallied by countFaces), the material and texture lists, the scenes, and the session's errors and
 * messages. The report is printed before acceptReading decides the exit code, so a document read
 * with errors is still described.
 */
#include "json.h"
#include "session.h"
#include "tool.h"
#include "tool_document.h"

#include "geometry/model.h"
#include "platform/paths.h"

#include <cstdio>

namespace {

// Per-group tallies: polylines go to lines and every other shape to faces, while concave is an
// extra count drawn from faces, not a third kind; points is a long long because it sums every
// face's point count.
struct FaceCounts {
    int faces = 0, lines = 0, concave = 0;
    long long points = 0;
};

FaceCounts countFaces(const D3Group* g) {
    FaceCounts c;
    for (const D3Face& f : g->faces) {
        if (f.shape == D3_SHAPE_POLYLINE)
            ++c.lines;
        else
            ++c.faces;
        // A concave or self-intersecting face has already been counted in faces above, so concave
        // never exceeds faces.
        if (f.shape == D3_SHAPE_CONCAVE || f.shape == D3_SHAPE_SELF_INTERSECTING) ++c.concave;
        c.points += f.count();
    }
    return c;
}

// Rebuilt on each call from d3ForEachGroup, in the order it visits groups; writeJson calls it
// twice, once for the groups and once for the roots.
std::vector<D3Group*> allGroups() {
    std::vector<D3Group*> groups;
    d3ForEachGroup([&](D3Group* g) {
        groups.push_back(g);
        return 1;
    });
    return groups;
}

void writeJson(const ToolSession& session) {
    JsonWriter w;
    w.beginObject();
    w.key("groups").beginArray();
    for (D3Group* g : allGroups()) {
        const FaceCounts c = countFaces(g);
        w.beginObject();
        w.key("index").value(g->index);
        w.key("name").value(g->name);
        w.key("type").value(g->type);
        w.key("source").value(g->source);
        w.key("args").beginArray();
        if (const D3StringList* s = d3GetGroupStrings(g))
            for (const std::string& a : s->strings) w.value(a);
        w.endArray();
        w.key("faces").value(c.faces);
        w.key("lines").value(c.lines);
        w.key("concave").value(c.concave);
        w.key("points").value(c.points);
        // An index of 0 or below names no material, so the key gets nullptr instead of a name; the
        // texture line follows the same rule.
        w.key("material").value(g->material > 0 ? d3GetMaterialName(g->material) : nullptr);
        w.key("texture").value(g->texture > 0 ? d3GetTextureName(g->texture) : nullptr);
        w.key("bbox");
        // An invalid box is written as null; a valid one as six numbers: the three minima, then
        // the three maxima.
        if (g->box.valid) {
            w.beginArray();
            for (double v : {g->box.xmin, g->box.ymin, g->box.zmin, g->box.xmax, g->box.ymax, g->box.zmax}) w.value(v);
            w.endArray();
        } else {
            w.null();
        }
        w.key("children").beginArray();
        for (const auto& link : g->children) {
            w.beginObject().key("child").value(link->child->name).key("matrix").beginArray();
            for (double v : link->matrix) w.value(v);
            w.endArray().endObject();
        }
        w.endArray();
        w.endObject();
    }
    w.endArray();
    w.key("roots").beginArray();
    for (D3Group* g : allGroups())
        if (g->isRoot()) w.value(g->name);
    w.endArray();
    w.key("materials").beginArray();
    // This list starts at index 0, so entry 0 appears here, whereas the text summary subtracts one
    // from both counts.
    for (int i = 0; i < d3GetMaterialCount(); ++i) w.value(d3GetMaterialName(i));
    w.endArray();
    w.key("textures").beginArray();
    for (int i = 0; i < d3GetTextureCount(); ++i) w.value(d3GetTextureName(i));
    w.endArray();
    w.key("scenes");
    writeScenesJson(w);
    w.key("errors").beginArray();
    for (const auto& e : session.errors)
        w.beginObject().key("code").value(e.code).key("detail").value(e.detail).key("location").value(e.location).endObject();
    w.endArray();
    w.key("messages").beginArray();
    for (const auto& m : session.messages) {
        w.beginObject();
        // A message carries either its number or its caption, never both.
        if (m.number)
            w.key("number").value(*m.number);
        else
            w.key("caption").value(m.caption);
        w.key("text").value(m.text).endObject();
    }
    w.endArray();
    w.endObject();
    std::printf("%s\n", w.text().c_str());
}

void writeText(const ToolSession& session) {
    long long faces = 0, points = 0;
    for (D3Group* g : allGroups()) {
        const FaceCounts c = countFaces(g);
        // The text total adds faces and polylines together; the per-group line shows them apart.
        faces += c.faces + c.lines;
        points += c.points;
        std::printf("%-24s type %d  faces %d  lines %d  points %lld  children %d%s\n", g->name.c_str(), g->type,
                    c.faces, c.lines, c.points, g->childCount(), g->isRoot() ? "  (root)" : "");
    }
    // Material and texture counts are reduced by one, leaving out entry 0, which groups use as
    // "none".
    std::printf("%d groups, %lld faces and lines, %lld points, %d materials, %d textures, %zu errors\n",
                d3CountGroups(), faces, points, d3GetMaterialCount() - 1, d3GetTextureCount() - 1,
                session.errors.size());
}

} // namespace

int toolInfo(const ToolArgs& rawArgs) {
    ToolArgs args = rawArgs;
    if (!takeEnvOption(args)) return usageError("--env needs a file");
    // --keep-going is taken out first, because the loop below rejects every dash argument except
    // --json.
    const bool keepGoing = takeFlag(args, "--keep-going");
    bool json = false;
    std::string file;
    for (const std::string& a : args) {
        if (a == "--json") {
            json = true;
        } else if (!a.empty() && a[0] == '-') {
            return usageError("unknown option '" + a + "'");
        } else if (file.empty()) {
            file = a;
        } else {
            return usageError("info takes one file");
        }
    }
    if (file.empty()) return usageError("info needs a file");
    // A missing file fails here with exit 1, before any session is started.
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
    // The report is printed either way: it shows what could be read, and the errors.
    if (json) {
        writeJson(session);
    } else {
        writeText(session);
        writeScenesText();
    }
    return session.acceptReading(file, keepGoing) ? 0 : 1;
}
