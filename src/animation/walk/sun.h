#pragma once
// The sun from place and time: the direction the light dialog computes, the distant light position
// made from it, and a more accurate solar position for users who want the sun of a real day.

#include <array>
#include <optional>

// Place and clock time of one light unit. Latitude and longitude in degrees, north and east positive;
// the clock is the standard time of the meridian 135 degrees east. `mode` selects one of the three
// option buttons of the light-unit window (1, 2 or 3).
struct SunSetting {
    float latitude = 35.0f;
    float longitude = 135.0f;
    int month = 1;
    int day = 1;
    int hour = 12;
    int minute = 0;
    int mode = 1;
};

// A unit vector from the scene towards the sun: east (x), north (y), up (z). Kept in doubles: the
// light position is scaled from the unrounded values (single precision would move it by up to 0.2).
struct SunDirection {
    double east = 0;
    double north = 0;
    double up = 0;
};

// Whether the month is 1..12 and the day lies in that month (29 February counts: the date has no
// year), the hour 0..23 and the minute 0..59. The computations below refuse other dates, which would
// otherwise give the sun of some other day without a word.
bool sunDateValid(int month, int day, int hour, int minute);

// The sun direction of the light dialog: a 365-day year without leap days, the declination from a
// cosine, the hour angle from the clock time. Kept as the program has always computed it, so that
// stored light units keep their light. Empty for an invalid date (see sunDateValid).
std::optional<SunDirection> sunDirection(const SunSetting& setting);

// The position fields of the dialog: each component times 3,000,000, rounded to three decimals.
std::array<double, 3> sunLightPosition(const SunDirection& direction);

// A standard solar position (the equation of time, the declination and the Earth's orbit of the
// given day and year; no refraction): azimuth clockwise from north and elevation above the horizon,
// both in degrees, and the same direction as a unit vector. `zoneHours` is the offset of the clock
// from UTC (9 for the clock of the meridian 135 degrees east).
struct SolarPosition {
    double azimuth = 0;
    double elevation = 0;
    SunDirection direction;
};
std::optional<SolarPosition> sunPositionAccurate(double latitude, double longitude, int year, int month, int day,
                                                 int hour, int minute, double zoneHours);
