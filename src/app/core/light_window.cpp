/*
 * Turns the light dialog's typed fields into checked values and back. Each reader parses a field,
 * checks its range through field() and stops at the first bad one after a message box, so the
 * order of the checks decides which field is named. lightComputeSun reads through
 * lightReadSunFields and then asks either the program's formula or the accurate sun.
 * lightApplyUnit builds scene lights or a draw-area light record from a unit and then sets the
 * scene date.
 */
#include "app/core/light_window.h"

#include "env/config/message_catalogue.h"
#include "platform/ui.h"
#include "render/scene_draw.h"
#include "scene/scene.h"
#include "scene/scene_date.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

namespace {

const char* const kCaption = "光源設定";

void refuse(const std::string& text) {
    uiMessageBox(text, kCaption, MbButtons::Ok, MbIcon::Exclamation);
}

// Only spaces and tabs are stripped, so "  12 " gives "12" and an all-blank text gives an empty
// string.
std::string trimmed(const std::string& text) {
    const auto b = text.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return text.substr(b, text.find_last_not_of(" \t") - b + 1);
}

// The whole trimmed text must be a number: "12abc" leaves end on 'a' and is refused, as are values
// out of range, infinities and NaN.
std::optional<double> realOf(const std::string& text) {
    const std::string t = trimmed(text);
    if (t.empty()) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(t.c_str(), &end);
    if (errno == ERANGE || *end || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<int> integerOf(const std::string& text) {
    const std::string t = trimmed(text);
    if (t.empty()) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(t.c_str(), &end, 10);
    // The bound of one million keeps the cast to int exact; the callers' ranges are all narrower.
    if (errno == ERANGE || *end || v < -1000000 || v > 1000000) return std::nullopt;
    return static_cast<int>(v);
}

// A value of a field within [low, high], or a message naming the field, what was typed and the range.
template <typename T>
bool field(const std::optional<T>& value, const std::string& typed, const char* name, T low, T high,
           const char* unit, T& out) {
    // An unreadable value and one out of range get the same message, which shows the text as
    // typed; out is left as it was.
    if (!value || *value < low || *value > high) {
        char range[96];
        if constexpr (std::is_integral_v<T>)
            std::snprintf(range, sizeof range, "%d から %d まで", static_cast<int>(low), static_cast<int>(high));
        else
            std::snprintf(range, sizeof range, "%g から %g まで", static_cast<double>(low), static_cast<double>(high));
        refuse(std::string(name) + "「" + typed + "」は" + range + "の" + unit + "で指定して下さい。");
        return false;
    }
    out = *value;
    return true;
}

int daysInMonth(int month) {
    // February has 29 days here; whether the year has a 29 February is checked only for the
    // accurate sun. The month must already be 1..12.
    static const int days[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return days[month - 1];
}

} // namespace

std::optional<LightSunInput> lightReadSunFields(const LightSunFields& f) {
    LightSunInput in;
    double latitude = 0, longitude = 0;
    SunSetting& s = in.setting;
    if (!field(realOf(f.latitude), f.latitude, "緯度", -90.0, 90.0, "度", latitude)) return std::nullopt;
    if (!field(realOf(f.longitude), f.longitude, "経度", -180.0, 180.0, "度", longitude)) return std::nullopt;
    if (!field(integerOf(f.month), f.month, "月", 1, 12, "整数", s.month)) return std::nullopt;
    // The day's range comes from the month read just before: month 4 allows 1..30, so "31" is
    // refused.
    if (!field(integerOf(f.day), f.day, "日", 1, daysInMonth(s.month), "整数", s.day)) return std::nullopt;
    if (!field(integerOf(f.hour), f.hour, "時", 0, 23, "整数", s.hour)) return std::nullopt;
    if (!field(integerOf(f.minute), f.minute, "分", 0, 59, "整数", s.minute)) return std::nullopt;
    s.latitude = static_cast<float>(latitude);
    s.longitude = static_cast<float>(longitude);
    if (f.accurate) {
        if (!field(integerOf(f.year), f.year, "年", 1900, 2100, "整数", in.year)) return std::nullopt;
        if (!field(realOf(f.zone), f.zone, "時差", -12.0, 14.0, "時間", in.zone)) return std::nullopt;
        // The formula has no leap years; a real 29 February needs one.
        const bool leap = (in.year % 4 == 0 && in.year % 100 != 0) || in.year % 400 == 0;
        // For example, 1900 is not a leap year (divisible by 100 but not by 400), so its 29
        // February is refused; 2000 and 2024 pass.
        if (s.month == 2 && s.day == 29 && !leap) {
            refuse(std::to_string(in.year) + "年の2月に29日はありません。");
            return std::nullopt;
        }
    }
    return in;
}

std::optional<std::array<double, 3>> lightComputeSun(const LightSunFields& fields) {
    const std::optional<LightSunInput> in = lightReadSunFields(fields);
    if (!in) return std::nullopt;
    const SunSetting& s = in->setting;
    std::optional<SunDirection> direction;
    if (fields.accurate) {
        // The fields' values, not their single-precision copies: the accurate sun is good to 0.01 degree.
        const double latitude = *realOf(fields.latitude), longitude = *realOf(fields.longitude);
        if (auto p = sunPositionAccurate(latitude, longitude, in->year, s.month, s.day, s.hour, s.minute, in->zone))
            direction = p->direction;
    } else {
        direction = sunDirection(s);
    }
    if (!direction) return std::nullopt; // checked above; kept for a date the library refuses
    return sunLightPosition(*direction);
}

LightSunFields lightSunFieldsOf(const SunSetting& s) {
    LightSunFields f;
    char text[64];
    // %g keeps six significant digits, so 139.69171 comes back as "139.692". Year, zone and the
    // accurate option keep their defaults.
    std::snprintf(text, sizeof text, "%g", static_cast<double>(s.latitude));
    f.latitude = text;
    std::snprintf(text, sizeof text, "%g", static_cast<double>(s.longitude));
    f.longitude = text;
    f.month = std::to_string(s.month);
    f.day = std::to_string(s.day);
    f.hour = std::to_string(s.hour);
    f.minute = std::to_string(s.minute);
    return f;
}

std::optional<LightUnitLight> lightReadEditFields(const LightEditFields& f) {
    LightUnitLight light;
    light.name = trimmed(f.name);
    if (light.name.empty() || light.name.find_first_of("=();\t\n") != std::string::npos) {
        refuse("光源名を入力して下さい (「=」「(」「)」「;」は使えません)。");
        return std::nullopt;
    }
    // Any kind other than 2 becomes 1, parallel.
    light.kind = f.kind == 2 ? 2 : 1;
    static const char* const axes[3] = {"X", "Y", "Z"};
    static const char* const colours[3] = {"R", "G", "B"};
    for (std::size_t i = 0; i < 3; ++i) {
        double v = 0;
        // X is checked, then R, then Y and G, then Z and B, so a bad R is named before a bad Y.
        if (!field(realOf(f.position[i]), f.position[i], axes[i], -1e9, 1e9, "数", v)) return std::nullopt;
        light.position[i] = static_cast<float>(v);
        if (!field(realOf(f.colour[i]), f.colour[i], colours[i], 0.0, 1.0, "数", v)) return std::nullopt;
        light.colour[i] = static_cast<float>(v);
    }
    // A parallel light is a direction (w = 0), a point light a place (w = 1).
    light.position[3] = light.kind == 2 ? 1.0f : 0.0f;
    return light;
}

LightEditFields lightEditFieldsOf(const LightUnitLight& light) {
    LightEditFields f;
    f.name = light.name;
    f.kind = light.kind == 2 ? 2 : 1;
    char text[64];
    for (std::size_t i = 0; i < 3; ++i) {
        // Positions show three decimals (1.23456 as "1.235"), colours six significant digits.
        std::snprintf(text, sizeof text, "%.3f", static_cast<double>(light.position[i]));
        f.position[i] = text;
        std::snprintf(text, sizeof text, "%g", static_cast<double>(light.colour[i]));
        f.colour[i] = text;
    }
    return f;
}

bool lightApplyUnit(S3Scene* scene, const LightUnit& unit) {
    if (unit.lights.empty()) return false;
    // More than S3_MAX_LIGHTS lights gives message 3397 with the limit, and only the first count
    // lights are used.
    const std::size_t count = std::min<std::size_t>(unit.lights.size(), S3_MAX_LIGHTS);
    if (unit.lights.size() > count) z3Message(3397, S3_MAX_LIGHTS);
    if (scene) {
        // With a scene, new light objects are made under fresh names, and the group is set on the
        // scene and passed to g3SetLightGroup.
        S3LightGroup* group = s3CreateLightGroup(s3NewLightGroupName());
        if (!group) return false;
        for (std::size_t i = 0; i < count; ++i) {
            const LightUnitLight& l = unit.lights[i];
            // Fresh names: a name of the unit may already name another light of the scene file.
            S3Light* light = s3CreateLight(s3NewLightName(), l.kind);
            if (!light) return false;
            s3SetLightPosition(light, l.position[0], l.position[1], l.position[2], l.position[3]);
            s3SetLightColor(light, l.colour[0], l.colour[1], l.colour[2]);
            s3S35LightGroupLight(group, light);
        }
        s3SetSceneLightGroup(scene, group);
        g3SetLightGroup(group);
    } else {
        // Without a scene only a draw-area record is set, keeping the unit's names and each
        // position's w as read.
        G3LightGroup group;
        group.name = "光源ユニット";
        for (std::size_t i = 0; i < count; ++i) {
            G3Light light;
            light.name = unit.lights[i].name;
            light.position = unit.lights[i].position;
            light.color = unit.lights[i].colour;
            group.lights.push_back(light);
        }
        g3SetLightGroupRecord(&group);
    }
    // The scene date is set only after the lights, so the early returns leave it unchanged.
    S3SceneDate date;
    date.latitude = unit.sun.latitude;
    date.longitude = unit.sun.longitude;
    date.month = unit.sun.month;
    date.day = unit.sun.day;
    date.hour = unit.sun.hour;
    date.minute = unit.sun.minute;
    s3SetSceneDate(date);
    return true;
}
