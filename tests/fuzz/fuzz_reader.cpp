// Any statement text, through the whole reader: extraction, parse, keyword checks and every statement
// handler against the geometry and scene models, with a small data store whose files FILE can
// include. Nothing may crash, hang or leak, and the model must stay walkable. Everything runs in a
// private temporary directory (removed at exit), and the files OUTPUT writes go into a fresh
// sub-directory that is removed after each input.
#include "env/store/datastore.h"
#include "geometry/model.h"
#include "geometry/transform.h"
#include "fuzz_support.h"
#include "scene/scene.h"
#include "scenefile/file_reference.h"
#include "scenefile/geometry_file.h"
#include "scenefile/reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::string g_dir;
int g_startDir = -1; // where libFuzzer was started: its corpus paths may be relative to it

void writeFile(const std::string& path, const char* text) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) std::abort();
    std::fputs(text, f);
    std::fclose(f);
}

int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }
void removeTree(const std::string& path) { ::nftw(path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS); }

void removeDirectory() {
    if (::chdir("/") == 0 && !g_dir.empty()) removeTree(g_dir);
}

void setUp() {
    char dir[] = "/tmp/vistra-fuzz-reader-XXXXXX";
    if (!::mkdtemp(dir)) std::abort();
    g_dir = dir;
    g_startDir = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (g_startDir < 0) std::abort();
    std::atexit(removeDirectory);
    ::mkdir((g_dir + "/temp").c_str(), 0755);
    ::mkdir((g_dir + "/odb").c_str(), 0755);
    ::mkdir((g_dir + "/odb/geometry").c_str(), 0755);
    writeFile(g_dir + "/odbms.set", ("HOME_PATH=" + g_dir + "\nTEMP_PATH=temp\n").c_str());
    writeFile(g_dir + "/odb/geometry/a.geo", "V=COORD(0,0,0);P=VERTEX(V);F=FACE(P,P,P);G=GROUP($1);GROUP_FACE(G,F);");
    writeFile(g_dir + "/odb/geometry/b.geo", "X=FILE(a.geo,1);Y=FILE(b.geo);");
    ::setenv("ORVEN_ENV", (g_dir + "/odbms.set").c_str(), 1);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool ready = (setUp(), true);
    (void)ready;
    const std::string work = g_dir + "/out";
    if (::mkdir(work.c_str(), 0755) != 0 || ::chdir(work.c_str()) != 0) std::abort();
    installSilentUi();
    i3SetErrorMode(0);
    d3Initialize();
    s3Initialize();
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
    // Back to a clean process, so that whatever is still held after an input is a leak.
    i3ResetReader();
    s3Initialize();
    d3Terminate();
    dbReset();
    removeTree(work);
    if (::fchdir(g_startDir) != 0) std::abort();
    return 0;
}
