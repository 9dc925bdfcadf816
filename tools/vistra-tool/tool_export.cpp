// vistra-tool export: a document read as the window opens it, written as the window saves it
// (geometry, scenes, or through the exporters for .wrl and .dxf names).
#include "session.h"
#include "tool.h"
#include "tool_document.h"

#include "env/store/datastore.h"
#include "geometry/model.h"
#include "platform/paths.h"
#include "scene/scene.h"
#include "scenefile/writer.h"

#include <cstdio>

int toolExport(const ToolArgs& rawArgs) {
    ToolArgs args = rawArgs;
    if (!takeEnvOption(args)) return usageError("--env needs a file");
    const bool keepGoing = takeFlag(args, "--keep-going");
    std::string file, out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-o") {
            if (i + 1 >= args.size()) return usageError("-o needs a file");
            out = args[++i];
        } else if (!a.empty() && a[0] == '-') {
            return usageError("unknown option '" + a + "'");
        } else if (file.empty()) {
            file = a;
        } else {
            return usageError("export takes one file");
        }
    }
    if (file.empty() || out.empty()) return usageError("export needs a file and -o OUT");
    // The file is checked before the session starts, so a missing file fails without starting the
    // core's libraries.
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
    // Without --keep-going, any reader error stops the command here, before a file is written.
    if (!session.acceptReading(file, keepGoing)) return 1;
    // The extension is compared without regard to case, so OUT.SCN also writes scenes. Every other
    // name is left to i3SaveFile, which chooses by the name.
    if (platform::equalsIgnoreCase(platform::extensionOf(out), ".scn")) {
        std::vector<S3Scene*> scenes;
        // Every scene in the model is written, in index order.
        for (int i = 0; i < s3GetSceneCount(); ++i)
            scenes.push_back(s3GetScene(i));
        if (scenes.empty()) {
            std::fprintf(stderr, "vistra-tool: %s holds no scene to write\n", file.c_str());
            return 1;
        }
        if (!i3WriteScenes(out, scenes)) {
            std::fprintf(stderr, "vistra-tool: cannot write %s\n", out.c_str());
            return 1;
        }
        return 0;
    }
    const std::vector<D3Group*> roots = d3GetRootGroups();
    // A file with neither scenes nor root groups gives exit 1 and writes nothing.
    if (roots.empty()) {
        std::fprintf(stderr, "vistra-tool: %s holds no group to write\n", file.c_str());
        return 1;
    }
    // The exporters write the materials at the time set, as the window shows the document: the first
    // scene's time, else 0.
    const S3Scene* first = s3GetSceneCount() > 0 ? s3GetScene(0) : nullptr;
    // The first scene's time is used only when that scene has a time; otherwise, and for a
    // geometry file, it is 0.
    dbSetSceneTime(first && first->time ? first->time->value : 0.0f);
    if (!i3SaveFile(out, roots, 0)) {
        std::fprintf(stderr, "vistra-tool: %s was not written\n", out.c_str());
        return 1;
    }
    return 0;
}
