/*
 * Converts light units to and from their text form. Writing formats the sun setting as '#' lines
 * and each light as one LIGHT line. Parsing splits the text into lines, sends '#' lines to the sun
 * keys and light-looking lines to `parseLightUnitLine`, and collects incomplete lights in a
 * report. The file functions wrap these with platform reads and writes and show messages.
 */
#include "animation/walk/light_unit.h"

#include "env/config/message_catalogue.h"
#include "platform/files.h"
#include "platform/ui.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// "%g" when it gives the float back, else the shortest text that does.
std::string floatText(float v) {
    // "%g" keeps six significant digits: 12345.678f prints as "12345.7", which reads back as a
    // different float, so to_chars writes the shortest text that reads back, "12345.678".
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    if (std::strtof(buf, nullptr) == v) return buf;
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general);
    return std::string(buf, r.ptr);
}

std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// Takes the leading number and ignores any text after it; when there are no digits, `out` is left
// as it was, so the setting keeps its earlier value.
bool readInt(const std::string& text, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str()) return false;
    out = static_cast<int>(v);
    return true;
}

bool readFloat(const std::string& text, float& out) {
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    if (end == text.c_str()) return false;
    out = v;
    return true;
}

void readSunLine(const std::string& line, SunSetting& sun) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) return;
    // The key starts after the '#': "#MONTH:5" gives the key "MONTH" and the value "5". Unknown
    // keys are ignored.
    const std::string key = line.substr(1, colon - 1);
    const std::string value = line.substr(colon + 1);
    if (key == "IDO") readFloat(value, sun.latitude);
    else if (key == "KEIDO") readFloat(value, sun.longitude);
    else if (key == "MONTH") readInt(value, sun.month);
    else if (key == "DAY") readInt(value, sun.day);
    else if (key == "HOUR") readInt(value, sun.hour);
    else if (key == "MINUTE") readInt(value, sun.minute);
    else if (key == "MODE") readInt(value, sun.mode);
}

} // namespace

std::string lightUnitText(const LightUnit& unit) {
    char buf[256];
    std::string out;
    // Sun angles are written with six decimals.
    std::snprintf(buf, sizeof buf, "#IDO:%f\n#KEIDO:%f\n#MONTH:%d\n#DAY:%d\n#HOUR:%d\n#MINUTE:%d\n#MODE:%d\n",
                  static_cast<double>(unit.sun.latitude), static_cast<double>(unit.sun.longitude), unit.sun.month,
                  unit.sun.day, unit.sun.hour, unit.sun.minute, unit.sun.mode);
    out += buf;
    for (const LightUnitLight& l : unit.lights) {
        // The kind, four position values and three colour values: the eight numbers the parser
        // requires.
        out += "\t" + l.name + "=LIGHT(" + std::to_string(l.kind);
        for (float v : l.position) out += "," + floatText(v);
        for (float v : l.colour) out += "," + floatText(v);
        out += ");\n";
    }
    return out;
}

bool parseLightUnitLine(const std::string& line, LightUnitLight& out, bool& isLight) {
    const auto eq = line.find('=');
    const auto open = line.find("LIGHT(");
    // A light line needs an '=' before "LIGHT(" and a ')' after it.
    isLight = eq != std::string::npos && open != std::string::npos && open > eq &&
              line.find(')', open) != std::string::npos;
    if (!isLight) return false;
    // The text between "LIGHT(" (6 characters) and the first ')'.
    const std::string inner = line.substr(open + 6, line.find(')', open) - open - 6);
    LightUnitLight l;
    l.name = trim(line.substr(0, eq));
    int fields = std::sscanf(inner.c_str(), "%d,%f,%f,%f,%f,%f,%f,%f", &l.kind, &l.position[0], &l.position[1],
                             &l.position[2], &l.position[3], &l.colour[0], &l.colour[1], &l.colour[2]);
    // `isLight` stays true here, so the caller can report the line; `out` is left untouched.
    if (fields < 8 || l.name.empty()) return false;
    out = l;
    return true;
}

LightUnit parseLightUnit(const std::string& text, LightUnitReadReport& report) {
    LightUnit unit;
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto nl = text.find('\n', pos);
        // A last line without a newline is still read.
        if (nl == std::string::npos) nl = text.size();
        std::string line = text.substr(pos, nl - pos);
        pos = nl + 1;
        // A trailing CR is removed, so files with CRLF line endings parse the same.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '#') {
            readSunLine(line, unit.sun);
            continue;
        }
        LightUnitLight light;
        bool isLight = false;
        if (parseLightUnitLine(line, light, isLight))
            unit.lights.push_back(light);
        else if (isLight)
            report.shortLines.push_back(line);
    }
    // Judged on the mode after all lines have been read, so a later #MODE line replaces an earlier
    // one.
    report.unknownMode = unit.sun.mode < 1 || unit.sun.mode > 3;
    return unit;
}

bool saveLightUnitFile(const std::string& path, const LightUnit& unit) {
    if (!platform::writeFileAtomic(path, lightUnitText(unit))) {
        z3Message(1001);
        return false;
    }
    return true;
}

bool loadLightUnitFile(const std::string& path, LightUnit& out) {
    const std::optional<std::string> text = platform::readFile(path);
    if (!text) {
        z3Message(1364);
        return false;
    }
    LightUnitReadReport report;
    out = parseLightUnit(*text, report);
    // A box for each incomplete light line; the file still counts as loaded with the lights that
    // were read.
    for (const std::string& line : report.shortLines) uiMessageBox(line, "パラメータ不足");
    if (report.unknownMode) uiMessageBox("臭っ", "");
    return true;
}
