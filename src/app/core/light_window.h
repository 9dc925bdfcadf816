#pragma once
// The light dialog ("光源設定") without its widgets: the place and time the sun is computed for (the
// program's own formula, or the accurate sun of a real day), the light being edited, the list of the
// light unit with its file, and applying the unit as the scene's lights. The date and time typed here
// become the scene's date (scene/scene_date.h).

#include "animation/walk/light_unit.h"

#include <array>
#include <optional>
#include <string>

struct S3Scene;

// The sun fields as typed.
struct LightSunFields {
    std::string latitude = "35.0";
    std::string longitude = "135.0";
    std::string month = "1";
    std::string day = "1";
    std::string hour = "12";
    std::string minute = "0";
    bool accurate = false;       // the sun of a real day instead of the program's formula
    std::string year = "2024";   // accurate sun only
    std::string zone = "9";      // accurate sun only: the clock's offset from UTC in hours
};

// The fields read and checked: latitude -90..90, longitude -180..180, a month of 1..12, a day of that
// month, hours 0..23, minutes 0..59 (and for the accurate sun a year 1900..2100 and an offset of
// -12..14 hours). The first field that is not right is named in a message box with its range (empty).
struct LightSunInput {
    SunSetting setting;
    int year = 2024;
    double zone = 9;
};
std::optional<LightSunInput> lightReadSunFields(const LightSunFields& fields);

// "計算実行": the position of a light 3,000,000 m towards the sun (three decimals); empty after the
// message of lightReadSunFields. A sun below the horizon is given all the same.
std::optional<std::array<double, 3>> lightComputeSun(const LightSunFields& fields);

// The fields of a setting read from a file (the accurate option off).
LightSunFields lightSunFieldsOf(const SunSetting& setting);

// The light being edited, as typed: name, parallel or point, position, colour 0..1.
struct LightEditFields {
    std::string name;
    int kind = 1; // 1 parallel ("平行光源"), 2 point ("点光源")
    std::array<std::string, 3> position{"0", "0", "0"};
    std::array<std::string, 3> colour{"1", "1", "1"};
};
// The light of the fields; empty after a message naming the field that is not a number (a colour
// outside 0..1, an empty name).
std::optional<LightUnitLight> lightReadEditFields(const LightEditFields& fields);
LightEditFields lightEditFieldsOf(const LightUnitLight& light);

// Applies the unit: a scene gets a new light group of its lights (at most eight; message 3397 names
// the limit and the first eight are used), a geometry document shows them without saving them; the
// scene date takes the unit's place and time. False when the unit has no light (nothing changes).
bool lightApplyUnit(S3Scene* scene, const LightUnit& unit);
