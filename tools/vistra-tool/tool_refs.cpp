// vistra-tool refs: the files and generator programs a document refers to, as the program lists them.
#include "session.h"
#include "tool.h"
#include "tool_document.h"

#include "platform/paths.h"
#include "scenefile/generators.h"

#include <cstdio>

// Takes exactly one document; after --env and --keep-going are taken out, any other dash argument
// is rejected.
int toolRefs(const ToolArgs& rawArgs) {
    ToolArgs args = rawArgs;
    if (!takeEnvOption(args)) return usageError("--env needs a file");
    const bool keepGoing = takeFlag(args, "--keep-going");
    std::string file;
    for (const std::string& a : args) {
        if (!a.empty() && a[0] == '-') return usageError("unknown option '" + a + "'");
        if (!file.empty()) return usageError("refs takes one file");
        file = a;
    }
    if (file.empty()) return usageError("refs needs a file");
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
    // The list goes to stdout before acceptReading decides the exit code, so it is printed even
    // when reading errors make the command return 1.
    i3ListReferencedFiles(stdout);
    return session.acceptReading(file, keepGoing) ? 0 : 1;
}
