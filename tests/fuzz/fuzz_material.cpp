// Any material file: the entry named by its first line is looked up at a few scene times, then every
// line is read as a texture catalogue line. Nothing may crash, and a record that comes back keeps its
// transparency inside 0 to 1 and its colours finite.
#include "env/store/material_file.h"
#include "env/config/message_catalogue.h"
#include "env/store/texture_catalogue.h"
#include "platform/encoding.h"
#include "fuzz_support.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
void checkFinite(const std::array<float, 4>& v) {
    for (float f : v)
        if (!std::isfinite(f)) std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool loaded = false;
    if (!loaded) {
        installSilentUi();
        z3LoadMessageText("W 3338 範囲(%s)\nW 3342 (%s)(%s)\nW 3343 読めない\\n%s\nW 3345 (%s)(%s)\n"
                          "W 3346 (%s)(%s)\nC 7314 白く?\n");
        loaded = true;
    }
    std::vector<std::string> lines;
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\n') {
            if (!current.empty() && current.back() == '\r') current.pop_back();
            lines.push_back(platform::textToUtf8(current));
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty()) lines.push_back(platform::textToUtf8(current));
    if (lines.empty()) return 0;

    std::string name = lines[0];
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
        name.pop_back();
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t'))
        name.erase(0, 1);
    for (float time : {0.0f, 5.0f, 1.0e30f}) {
        D3Material record;
        if (dbReadMaterialEntry(lines, "fuzz.mtl", name, time, record) != MaterialEntryResult::Found)
            continue;
        if (record.diffuse[3] < 0.0f || record.diffuse[3] > 1.0f) std::abort();
        checkFinite(record.ambient);
        checkFinite(record.diffuse);
        checkFinite(record.specular);
        checkFinite(record.emission);
    }
    TextureCatalogue catalogue;
    for (const std::string& line : lines)
        dbParseTextureCatalogueLine(catalogue, line);
    return 0;
}
