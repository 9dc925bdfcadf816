// Any hand-over file: read without crashing, giving either a record or the error sentinels.
#include "env/config/environment.h"
#include "env/config/handover.h"
#include "fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {
std::string setUp() {
    char dir[] = "/tmp/vistra-fuzz-XXXXXX";
    if (!::mkdtemp(dir)) std::abort();
    std::string env = std::string(dir) + "/odbms.set";
    FILE* f = std::fopen(env.c_str(), "w");
    std::fprintf(f, "HOME_PATH=%s\nTEMP_PATH=%s\n", dir, dir);
    std::fclose(f);
    ::setenv("ORVEN_ENV", env.c_str(), 1);
    return std::string(dir) + "/tmp002.txt";
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    installSilentUi();
    static const std::string path = setUp();
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    SetTempFileName("tmp002.txt");
    int collection = 0, kind = 0;
    std::string name;
    ReadFromFile(collection, kind, name);
    if (name.empty()) std::abort(); // a record always has a name, the sentinel's at least
    return 0;
}
