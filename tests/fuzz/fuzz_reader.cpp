// Any statement text, through the whole reader: extraction, parse, keyword checks and every statement
// handler against the geometry model, with a small data store whose files FILE can include. Nothing
// may crash, hang or leak, and the model must stay walkable.
#include "env/datastore.h"
#include "geometry/model.h"
#include "geometry/transform.h"
#include "fuzz_support.h"
#include "scenefile/file_reference.h"
#include "scenefile/geometry_file.h"
#include "scenefile/reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
void writeFile(const std::string& path, const char* text) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) std::abort();
    std::fputs(text, f);
    std::fclose(f);
}

void setUp() {
    char dir[] = "/tmp/vistra-fuzz-reader-XXXXXX";
    if (!::mkdtemp(dir)) std::abort();
    const std::string d = dir;
    ::mkdir((d + "/temp").c_str(), 0755);
    ::mkdir((d + "/odb").c_str(), 0755);
    ::mkdir((d + "/odb/geometry").c_str(), 0755);
    writeFile(d + "/odbms.set", ("HOME_PATH=" + d + "\nTEMP_PATH=temp\n").c_str());
    writeFile(d + "/odb/geometry/a.geo", "V=COORD(0,0,0);P=VERTEX(V);F=FACE(P,P,P);G=GROUP($1);GROUP_FACE(G,F);");
    writeFile(d + "/odb/geometry/b.geo", "X=FILE(a.geo,1);Y=FILE(b.geo);");
    ::setenv("ORVEN_ENV", (d + "/odbms.set").c_str(), 1);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool ready = (setUp(), true);
    (void)ready;
    installSilentUi();
    i3SetErrorMode(0);
    d3Initialize();
    {
        I3Context ctx;
        const std::string text(reinterpret_cast<const char*>(data), size);
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t nl = text.find('\n', start);
            if (nl == std::string::npos) nl = text.size();
            ++ctx.lineNo;
            if (!i3Interpret(ctx, text.substr(start, nl - start), "S")) break;
            start = nl + 1;
        }
        // Every root must be walkable after whatever the text did.
        d3ForEachRootGroup([](D3Group* g) {
            d3TraverseGroup(g, [](D3Group*, const D3Matrix&) { return 1; });
            return 1;
        });
    }
    i3ResetFileGroups();
    d3Initialize();
    return 0;
}
