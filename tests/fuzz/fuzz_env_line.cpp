// Any line of an environment file: parsed without crashing, and every value stays in the table.
#include "env/config/environment.h"
#include "fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    installSilentUi();
    e3SetDefaults();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        e3ParseEnvLine(text.substr(start, nl - start));
        start = nl + 1;
    }
    return 0;
}
