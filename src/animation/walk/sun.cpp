/*
 * Holds two separate sun computations. sunDirection reproduces the light dialog's formula on a
 * fixed 365-day calendar, and sunLightPosition scales that result to the dialog's position fields.
 * sunPositionAccurate computes the position from a full Gregorian date, a time zone and a place.
 * Both first reject invalid dates through sunDateValid; the accurate one also refuses 29 February
 * of a non-leap year and any non-finite or out-of-range place.
 */
#include "animation/walk/sun.h"

#include <cmath>

namespace {

// Month lengths of a common year, used to count days in sunDirection; sunDateValid allows February
// 29 separately.
constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Gregorian rule: 1900 is not a leap year, but 2000 is.
bool leapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

constexpr double kPi = 3.14159265358979323846;
double rad(double degrees) {
    return degrees * kPi / 180.0;
}
double deg(double radians) {
    return radians * 180.0 / kPi;
}

// Julian day number of a Gregorian calendar date at 0:00 UTC.
double julianDay(int year, int month, int day) {
    // January and February count as months 13 and 14 of the previous year, so the leap day falls
    // at the end of the counted year.
    if (month <= 2) {
        year -= 1;
        month += 12;
    }
    // Example, 2000-01-01: year 1999, month 13, a = 19, b = -13, giving 2452653 + 428 + 1 - 13 -
    // 1524.5 = 2451544.5.
    const int a = year / 100;
    const int b = 2 - a + a / 4;
    return std::floor(365.25 * (year + 4716)) + std::floor(30.6001 * (month + 1)) + day + b - 1524.5;
}

} // namespace

bool sunDateValid(int month, int day, int hour, int minute) {
    if (month < 1 || month > 12 || day < 1) return false;
    // February takes 29 days because no year is given.
    const int last = month == 2 ? 29 : kMonthDays[month - 1];
    return day <= last && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59;
}

std::optional<SunDirection> sunDirection(const SunSetting& s) {
    if (!sunDateValid(s.month, s.day, s.hour, s.minute)) return std::nullopt;
    // Adds the lengths of the preceding months to the day: 1 March gives 1 + 9 + 31 + 28 = 69.
    int n = s.day + 9;
    for (int m = 1; m < s.month; ++m) n += kMonthDays[m - 1];
    // The constants are those the stored light units were computed with (23.7 degrees, 6.28 / 365,
    // 3.14 / 180); the declination here has the opposite sign of the usual one.
    const double delta = std::asin(std::sin(0.4134333333333333) * std::cos(n * 0.017205479452054796));
    // At 12:00 on the 135-degree meridian, h = 180 × 0.01744… ≈ 3.14, so sin h ≈ 0 and cos h ≈ -1.
    // That makes east ≈ 0 and up ≈ cos(p + delta) below.
    const double h = (15.0 * s.hour + 0.25 * s.minute + (static_cast<double>(s.longitude) - 135.0)) *
                     0.017444444444444446;
    const double p = static_cast<double>(s.latitude) * 0.017444444444444446;
    SunDirection d;
    d.east = std::cos(delta) * std::sin(h);
    d.north = std::cos(delta) * std::cos(h) * std::sin(p) - std::sin(delta) * std::cos(p);
    d.up = -std::cos(delta) * std::cos(h) * std::cos(p) - std::sin(delta) * std::sin(p);
    return d;
}

std::array<double, 3> sunLightPosition(const SunDirection& d) {
    // Multiplies by 3,000,000,000, rounds half up, then divides by 1000, keeping three decimals of
    // component × 3,000,000: 0.5 gives 1500000.000.
    auto scale = [](double c) { return std::floor(c * 3000000.0 * 1000.0 + 0.5) * 0.001; };
    return {scale(d.east), scale(d.north), scale(d.up)};
}

std::optional<SolarPosition> sunPositionAccurate(double latitude, double longitude, int year, int month, int day,
                                                 int hour, int minute, double zoneHours) {
    if (!sunDateValid(month, day, hour, minute) || (month == 2 && day == 29 && !leapYear(year))) return std::nullopt;
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || !std::isfinite(zoneHours) ||
        std::fabs(latitude) > 90)
        return std::nullopt;
    // Can be negative or exceed a day; adding it to the Julian day as a fraction still lands on
    // the right UTC instant. For example, 9:00 with zone 9 gives 0.
    const double minutesUtc = hour * 60.0 + minute - zoneHours * 60.0;
    const double jd = julianDay(year, month, day) + minutesUtc / 1440.0;
    const double t = (jd - 2451545.0) / 36525.0; // Julian centuries since J2000.0

    // Mean longitude (reduced to 0..360), mean anomaly, orbital eccentricity and equation of
    // centre, each as a polynomial in t.
    const double l0 = std::fmod(280.46646 + t * (36000.76983 + t * 0.0003032), 360.0);
    const double m = 357.52911 + t * (35999.05029 - 0.0001537 * t);
    const double e = 0.016708634 - t * (0.000042037 + 0.0000001267 * t);
    const double c = std::sin(rad(m)) * (1.914602 - t * (0.004817 + 0.000014 * t)) +
                     std::sin(rad(2 * m)) * (0.019993 - 0.000101 * t) + std::sin(rad(3 * m)) * 0.000289;
    const double omega = 125.04 - 1934.136 * t;
    const double apparentLong = l0 + c - 0.00569 - 0.00478 * std::sin(rad(omega));
    const double meanObliquity = 23.0 + (26.0 + (21.448 - t * (46.815 + t * (0.00059 - t * 0.001813))) / 60.0) / 60.0;
    const double obliquity = meanObliquity + 0.00256 * std::cos(rad(omega));
    const double declination = std::asin(std::sin(rad(obliquity)) * std::sin(rad(apparentLong)));

    // y = tan²(obliquity / 2), used by the equation-of-time series below.
    const double y = std::pow(std::tan(rad(obliquity) / 2), 2);
    const double equationOfTime =
        4.0 * deg(y * std::sin(2 * rad(l0)) - 2 * e * std::sin(rad(m)) +
                  4 * e * y * std::sin(rad(m)) * std::cos(2 * rad(l0)) - 0.5 * y * y * std::sin(4 * rad(l0)) -
                  1.25 * e * e * std::sin(2 * rad(m))); // minutes

    // Clock minutes converted to UTC, plus the equation of time, plus 4 minutes per degree of east
    // longitude, then wrapped into 0..1440 even when the sum is negative.
    double trueSolarTime = std::fmod(minutesUtc + equationOfTime + 4.0 * longitude, 1440.0);
    if (trueSolarTime < 0) trueSolarTime += 1440.0;
    const double hourAngle = trueSolarTime / 4.0 - 180.0; // degrees, 0 at true noon, positive afternoon

    const double phi = rad(latitude);
    double cosZenith = std::sin(phi) * std::sin(declination) +
                       std::cos(phi) * std::cos(declination) * std::cos(rad(hourAngle));
    // Clamped so that rounding just past ±1 cannot make acos return NaN.
    cosZenith = std::fmax(-1.0, std::fmin(1.0, cosZenith));
    const double zenith = std::acos(cosZenith);

    SolarPosition out;
    out.elevation = 90.0 - deg(zenith);
    // Azimuth from the east and north components of the direction, clockwise from north.
    const double east = -std::cos(declination) * std::sin(rad(hourAngle));
    const double north = std::cos(phi) * std::sin(declination) -
                         std::sin(phi) * std::cos(declination) * std::cos(rad(hourAngle));
    // atan2 gives -180..180; adding 360 and taking fmod maps this to 0..360, so due east (north =
    // 0, east > 0) gives 90.
    out.azimuth = std::fmod(deg(std::atan2(east, north)) + 360.0, 360.0);
    // The unit vector is rebuilt from the final azimuth and elevation rather than from the
    // intermediate east and north.
    const double ce = std::cos(rad(out.elevation));
    out.direction.east = ce * std::sin(rad(out.azimuth));
    out.direction.north = ce * std::cos(rad(out.azimuth));
    out.direction.up = std::sin(rad(out.elevation));
    return out;
}
