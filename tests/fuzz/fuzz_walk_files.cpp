// Any path file or light-unit file: read without crashing; what is read writes out and reads back
// the same.
#include "animation/walk/light_unit.h"
#include "animation/walk/path_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    WalkPath path;
    if (walkParsePath(text, path) == WalkPathRead::Read) {
        WalkPath again;
        if (walkParsePath(walkPathText(path), again) != WalkPathRead::Read ||
            walkPathText(again) != walkPathText(path))
            std::abort();
        path.divisions = 3;
        path.showCurve = true;
        (void)path.frames();
    }
    LightUnitReadReport report;
    const LightUnit unit = parseLightUnit(text, report);
    LightUnitReadReport again;
    if (lightUnitText(parseLightUnit(lightUnitText(unit), again)) != lightUnitText(unit)) std::abort();
    return 0;
}
