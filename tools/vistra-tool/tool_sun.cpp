// vistra-tool sun: the sun direction and light position of a place and time, and a light unit with it.
#include "tool.h"

#include "platform/paths.h"
#include "animation/walk/light_unit.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Succeeds only if the whole text is a finite number within [low, high], bounds included; out is
// left unchanged on failure.
bool parseReal(const std::string& text, double low, double high, double& out) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || !end || *end || !std::isfinite(v) || v < low || v > high) return false;
    out = v;
    return true;
}

// Splits at the first separator, and both sides must be non-empty base-10 integers, so "6-21"
// gives 6 and 21; range checks are left to the caller.
bool parsePair(const std::string& text, char sep, int& a, int& b) {
    const auto at = text.find(sep);
    if (at == std::string::npos) return false;
    char* end = nullptr;
    const std::string first = text.substr(0, at), second = text.substr(at + 1);
    a = static_cast<int>(std::strtol(first.c_str(), &end, 10));
    if (first.empty() || *end) return false;
    b = static_cast<int>(std::strtol(second.c_str(), &end, 10));
    return !second.empty() && !*end;
}

} // namespace

int toolSun(const ToolArgs& args) {
    SunSetting sun;
    bool haveDate = false, haveTime = false, accurate = false;
    // Latitude and longitude start from SunSetting's defaults, while year and zone (default 9) are
    // read only on the --accurate path.
    double lat = sun.latitude, lon = sun.longitude, year = 0, zone = 9;
    std::string out, name = "SUN";
    double colour[3] = {1, 1, 1};
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Every option takes a value, so a trailing or bare word is reported here.
        if (i + 1 >= args.size()) return usageError(a + " needs a value (or is unknown)");
        const std::string& v = args[++i];
        if (a == "--lat") {
            if (!parseReal(v, -90, 90, lat)) return usageError("--lat takes degrees, -90 to 90 (north positive)");
        } else if (a == "--lon") {
            if (!parseReal(v, -180, 360, lon)) return usageError("--lon takes degrees (east positive)");
        } else if (a == "--date") {
            if (!parsePair(v, '-', sun.month, sun.day)) return usageError("--date takes MONTH-DAY, e.g. 6-21");
            haveDate = true;
        } else if (a == "--time") {
            if (!parsePair(v, ':', sun.hour, sun.minute)) return usageError("--time takes HOUR:MINUTE, e.g. 12:00");
            haveTime = true;
        } else if (a == "--accurate") {
            if (!parseReal(v, 1, 9999, year)) return usageError("--accurate takes a year");
            accurate = true;
        } else if (a == "--zone") {
            if (!parseReal(v, -14, 14, zone)) return usageError("--zone takes the clock's hours from UTC");
        } else if (a == "-o") {
            out = v;
        } else if (a == "--name") {
            if (v.empty() || v.find_first_of("=();\n\r") != std::string::npos)
                return usageError("--name takes a light name without = ( ) ;");
            name = v;
        } else if (a == "--colour") {
            // The negated range test also refuses NaN, because every comparison with NaN is false.
            if (std::sscanf(v.c_str(), "%lf,%lf,%lf", &colour[0], &colour[1], &colour[2]) != 3 ||
                !(colour[0] >= 0 && colour[0] <= 1 && colour[1] >= 0 && colour[1] <= 1 && colour[2] >= 0 &&
                  colour[2] <= 1))
                return usageError("--colour takes R,G,B from 0 to 1");
        } else {
            return usageError("unknown option '" + a + "'");
        }
    }
    if (!haveDate || !haveTime) return usageError("sun needs --date MONTH-DAY and --time HOUR:MINUTE");
    if (!sunDateValid(sun.month, sun.day, sun.hour, sun.minute))
        return usageError("there is no " + std::to_string(sun.month) + "-" + std::to_string(sun.day) + " " +
                          std::to_string(sun.hour) + ":" + std::to_string(sun.minute) +
                          " (month 1-12, a day of that month, hour 0-23, minute 0-59)");
    sun.latitude = static_cast<float>(lat);
    sun.longitude = static_cast<float>(lon);
    SunDirection d;
    // The accurate path also uses the year and zone, prints azimuth and elevation, and can reject
    // a date that the year does not have.
    if (accurate) {
        const auto p = sunPositionAccurate(lat, lon, static_cast<int>(year), sun.month, sun.day, sun.hour, sun.minute,
                                           zone);
        if (!p) return usageError("there is no such day in that year");
        d = p->direction;
        std::printf("azimuth %.2f\nelevation %.2f\n", p->azimuth, p->elevation);
    } else {
        d = *sunDirection(sun);
    }
    // The light position is derived from the direction, whichever path produced it.
    const std::array<double, 3> position = sunLightPosition(d);
    std::printf("direction %.6f %.6f %.6f\nposition %.3f %.3f %.3f\n", d.east, d.north, d.up, position[0],
                position[1], position[2]);
    if (out.empty()) return 0;

    // An existing unit keeps its other lights; the light of this name takes the new sun.
    LightUnit unit;
    // An existing file is loaded first, and a failed load exits without writing; the sun mode
    // already stored in the file is kept.
    if (platform::isReadableFile(out)) {
        if (!loadLightUnitFile(out, unit)) return 1;
        sun.mode = unit.sun.mode;
    }
    unit.sun = sun;
    LightUnitLight light{name, 1, {static_cast<float>(position[0]), static_cast<float>(position[1]),
                                   static_cast<float>(position[2]), 0},
                         {static_cast<float>(colour[0]), static_cast<float>(colour[1]), static_cast<float>(colour[2])}};
    bool replaced = false;
    // Every light with this name is overwritten, not just the first; if none matches, the light is
    // appended.
    for (LightUnitLight& l : unit.lights)
        if (l.name == name) {
            l = light;
            replaced = true;
        }
    if (!replaced) unit.lights.push_back(light);
    return saveLightUnitFile(out, unit) ? 0 : 1;
}
