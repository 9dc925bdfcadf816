/*
 * Turns numbers into text for exported files, checking that fixed-point text reads back to the
 * same float.
 */
#include "export_numbers.h"

#include "scenefile/numbers.h"

#include <cstdio>
#include <cstdlib>

namespace {
bool keepsFloat(const char* text, double value) {
    return static_cast<float>(std::strtod(text, nullptr)) == static_cast<float>(value);
}
} // namespace

std::string exportGeneral(double value) {
    return i3FormatFloat(static_cast<float>(value));
}

std::string exportCoordinate(double value) {
    return i3FormatDouble(value);
}

float exportColourComponent(float value) {
    // Clamps to 0..1: 1.4 gives 1, -0.2 gives 0.
    if (!(value > 0)) return 0; // NaN too
    return value < 1 ? value : 1;
}

std::string exportFixed(double value) {
    char buf[400]; // "%f" of the largest double has 309 digits before the point
    std::snprintf(buf, sizeof buf, "%f", value);
    // 35123.456 gives "35123.456000", which reads back to the same float and is kept; 1e-7 gives
    // "0.000000", which does not, so shortest-float text is used instead.
    if (keepsFloat(buf, value)) return buf;
    return i3FormatFloat(static_cast<float>(value));
}

std::string exportFixedDouble(double value) {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%f", value);
    return buf;
}

std::string exportInt(long long value) {
    return std::to_string(value);
}
