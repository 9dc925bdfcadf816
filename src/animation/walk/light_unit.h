#pragma once
// Light units: named lights saved together with the place and time the sun was computed for, as a
// small text file ("*.s"):
//   #IDO:%f  #KEIDO:%f  #MONTH:%d  #DAY:%d  #HOUR:%d  #MINUTE:%d  #MODE:%d   (one per line)
//   <TAB>name=LIGHT(kind,x,y,z,w,r,g,b);                                     (one line per light)
// The light lines are LIGHT statements of the scene language.

#include "animation/walk/sun.h"

#include <array>
#include <string>
#include <vector>

struct LightUnitLight {
    std::string name;
    int kind = 0;
    std::array<float, 4> position{};
    std::array<float, 3> colour{};
};

struct LightUnit {
    SunSetting sun;
    std::vector<LightUnitLight> lights;
};

// The file text. Light values are written as "%g" writes them when that keeps the value, with more
// digits when it would not: a point light at survey coordinates keeps its centimetres.
std::string lightUnitText(const LightUnit& unit);

// What reading found besides the lights.
struct LightUnitReadReport {
    std::vector<std::string> shortLines; // light lines with fewer than eight values (skipped)
    bool unknownMode = false;            // #MODE other than 1, 2 or 3 (the lights are still used)
};

// Reads the file text: '#' lines set the sun setting by their key, every other line that looks like
// a light ("=", "LIGHT(" and ")") is parsed; the name is the trimmed text before "=".
LightUnit parseLightUnit(const std::string& text, LightUnitReadReport& report);

// One line as the light parser sees it: true with the light when the line is a complete light.
// `isLight` tells a light line with missing values apart from a line that is no light at all.
bool parseLightUnitLine(const std::string& line, LightUnitLight& out, bool& isLight);

// Writes the file atomically; false after message 1001 when it cannot be written.
bool saveLightUnitFile(const std::string& path, const LightUnit& unit);
// Reads a file; false after message 1364 when it cannot be read. Lines with missing values show the
// box "パラメータ不足" with the line, an unknown mode the box "臭っ"; the rest is read all the same.
bool loadLightUnitFile(const std::string& path, LightUnit& out);
