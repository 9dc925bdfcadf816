// Whole-file writing: OUTPUT and OUTPUT_SCENE, i3WriteGroups and i3WriteScenes, and the save of a
// document by its file name.
#include "writer_state.h"

#include "scenefile/geometry_file.h"

#include "env/config/message_catalogue.h"
#include "geometry/model.h"
#include "platform/paths.h"
#include "platform/ui.h"
#include "scene/scene.h"

#include "output_target.h"
#include "statements.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace {


I3Exporter g_vrmlExporter;
I3Exporter g_dxfExporter;

int countRoots() {
    int n = 0;
    d3ForEachRootGroup([&](D3Group*) {
        ++n;
        return 1;
    });
    return n;
}

} // namespace

int i3_output(I3Context& ctx, I3Statement& st, const std::string& scope) {
    const bool scenes = st.code == I3_OUTPUT_SCENE;
    // A document writes only beside itself, and only when reading may write at all.
    if (!i3OutputAllowed()) return i3Error(ctx, I3_ERR_OUTPUT_NOT_ALLOWED, st.label);
    if (!i3IsPlainOutputName(st.label)) return i3Error(ctx, I3_ERR_OUTPUT_NAME, st.label);
    I3OutputPtr out = i3OpenMemoryOutput();
    bool ok = true;
    for (const I3Argument& a : st.args) {
        if (scenes) {
            const int e = ctx.symbols.find(I3K_SCENE, a.text);
            const S3Scene* scene = e >= 0 ? ctx.symbols.sceneObject<S3Scene>(e) : nullptr;
            // The file is abandoned: a name that is not there must not leave half a file behind.
            if (!scene) return i3Error(ctx, I3_ERR_UNDEFINED_NAME, a.text);
            ok = i3WriteScene(*out, scene) && ok;
        } else {
            const std::string name = i3ScopedName(scope, a.text);
            const int e = ctx.symbols.find(I3K_GROUP, name);
            const D3Group* group = e >= 0 ? ctx.symbols.group(e) : nullptr;
            if (!group) group = d3FindGroup(name);
            if (!group) return i3Error(ctx, I3_ERR_UNDEFINED_NAME, a.text);
            ok = i3WriteGroup(*out, group) && ok;
        }
    }
    if (!ok) return i3Error(ctx, I3_ERR_OUTPUT_FAILED, st.label);
    std::string written;
    if (const int refused = i3WriteOutputFile(ctx, st.label, *out->memory, written))
        return i3Error(ctx, refused, st.label);
    // Writing a file is not what reading is expected to do: say so.
    z3Message(3393, written);
    return 1;
}

int i3WriteGroups(const std::string& path, const std::vector<D3Group*>& groups, int mode,
                  const D3Group* document) {
    I3OutputPtr out = i3OpenOutput(path);
    if (!out) return 0;
    out->document = document;
    i3SetOutputStripping(mode < 0);
    int result = 1;
    for (const D3Group* g : groups) {
        // With the switch off a file group keeps its full name.
        i3SetOutputScope(!i3GetOutputStripping() && g && g->type == D3_GROUP_FILE ? g->name
                                                                                  : i3ProcessScope());
        if (!i3WriteGroup(*out, g)) result = 0;
    }
    i3ResetWriter();
    if (!i3CloseOutput(std::move(out))) result = 0;
    return result;
}

int i3WriteScenes(const std::string& path, const std::vector<S3Scene*>& scenes) {
    I3OutputPtr out = i3OpenOutput(path);
    if (!out) return 0;
    for (const S3Scene* s : scenes)
        i3WriteScene(*out, s);
    return i3CloseOutput(std::move(out)) ? 1 : 0;
}

void i3SetExporters(I3Exporter vrml, I3Exporter dxf) {
    g_vrmlExporter = std::move(vrml);
    g_dxfExporter = std::move(dxf);
}

int i3SaveFile(const std::string& rawPath, const std::vector<D3Group*>& roots, int mode,
               const D3Group* document) {
    const std::string path = platform::toSlashes(rawPath);
    const std::string ext = platform::extensionOf(path);
    // A document that could not be read has no groups: saving it would replace a good file with an
    // empty one. An existing file is never replaced by nothing (a new empty file is harmless).
    const bool nothing =
        std::none_of(roots.begin(), roots.end(), [](const D3Group* g) { return g != nullptr; });
    if (nothing && ::access(path.c_str(), F_OK) == 0) {
        uiMessageBox(path + " は書き換えていません: 保存する形状がありません。" +
                         "文書が正しく読み込めたか確かめてください。",
                     "i3SaveFile");
        return 0;
    }
    if (platform::equalsIgnoreCase(ext, ".dxf") || platform::equalsIgnoreCase(ext, ".wrl")) {
        const bool dxf = platform::equalsIgnoreCase(ext, ".dxf");
        const I3Exporter& exporter = dxf ? g_dxfExporter : g_vrmlExporter;
        if (!exporter) {
            uiMessageBox(std::string(dxf ? "DXF" : "VRML") + " 形式の出力はこの版ではまだ使えません。",
                         "i3SaveFile");
            return 0;
        }
        const int ok = exporter(path, roots) ? 1 : 0;
        if (!ok) ReportError(-2, path.c_str());
        return ok;
    }
    // Writing over a file that another part of the model was read from would change that part's
    // meaning behind its back.
    const std::string target = platform::canonicalPath(path);
    bool clash = false;
    d3ForEachGroup([&](D3Group* g) {
        if (g == document || g->type != D3_GROUP_FILE) return 1;
        const std::string from = i3FileGroupPath(g);
        if (!from.empty() && platform::canonicalPath(from) == target) {
            clash = true;
            return 0;
        }
        return 1;
    });
    if (clash) {
        z3Message(3334);
        return 0;
    }
    const int expected = countRoots();
    const int ok = i3WriteGroups(path, roots, mode, document);
    if (!ok) ReportError(-2, path.c_str());
    if (countRoots() != expected) ReportError(-10, "Bad Root Group Count");
    return ok;
}
