/*
 * Builds the four steel section outlines as fixed corner lists, counter-clockwise in the (u, v)
 * plane within the box from (0, 0) to (B, A). A shared positivity test and a per-shape thickness
 * test run first. A failed test sets why and returns an empty profile. profileArea sums the
 * shoelace terms over the closed polygon.
 */
#include "sections.h"

namespace gen {

namespace {

// NaN also fails here, since every comparison with it is false.
bool positive(double a, double b, double c, double d, std::string& why) {
    if (a > 0 && b > 0 && c > 0 && d > 0) return true;
    why = "the dimensions A, B, C and D must be greater than 0";
    return false;
}

} // namespace

Profile hSection(double a, double b, double c, double d, std::string& why) {
    if (!positive(a, b, c, d, why)) return {};
    // With two flanges the web's height is A - 2 D, so 2 D must stay below A.
    if (c >= b || 2 * d >= a) {
        why = "the web (C) must be thinner than the width (B) and two flanges (2 D) thinner than the depth (A)";
        return {};
    }
    // The web is centred: B = 100 and C = 10 give l = 45 and r = 55.
    const double l = (b - c) / 2, r = (b + c) / 2;
    // Twelve corners: along the bottom flange, up the web's right side, round the top flange, and
    // down the web's left side.
    return {{0, 0}, {b, 0}, {b, d}, {r, d}, {r, a - d}, {b, a - d}, {b, a}, {0, a}, {0, a - d}, {l, a - d}, {l, d}, {0, d}};
}

Profile channelSection(double a, double b, double c, double d, std::string& why) {
    if (!positive(a, b, c, d, why)) return {};
    if (c >= b || 2 * d >= a) {
        why = "the web (C) must be thinner than the width (B) and two flanges (2 D) thinner than the depth (A)";
        return {};
    }
    // The web fills u from 0 to C; the flanges reach from there to B.
    return {{0, 0}, {b, 0}, {b, d}, {c, d}, {c, a - d}, {b, a - d}, {b, a}, {0, a}};
}

Profile tSection(double a, double b, double c, double d, std::string& why) {
    if (!positive(a, b, c, d, why)) return {};
    // A T has a single flange, so D only needs to stay below A.
    if (c >= b || d >= a) {
        why = "the web (C) must be thinner than the width (B) and the flange (D) thinner than the depth (A)";
        return {};
    }
    const double l = (b - c) / 2, r = (b + c) / 2;
    // The web's foot runs from l to r at v = 0, and the flange spans v from A - D to A.
    return {{l, 0}, {r, 0}, {r, a - d}, {b, a - d}, {b, a}, {0, a}, {0, a - d}, {l, a - d}};
}

Profile lSection(double a, double b, double c, double d, std::string& why) {
    if (!positive(a, b, c, d, why)) return {};
    if (c >= b || d >= a) {
        why = "the leg thicknesses must be smaller than the legs (C below B, D below A)";
        return {};
    }
    // Six corners, the inner corner at (C, D).
    return {{0, 0}, {b, 0}, {b, d}, {c, d}, {c, a}, {0, a}};
}

double profileArea(const Profile& p) {
    double twice = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const auto& q = p[i];
        // The modulo closes the polygon with the last-to-first edge. The unit square
        // (0,0),(1,0),(1,1),(0,1) gives twice = 0 + 1 + 1 + 0 = 2, so the area is 1. An empty
        // profile gives 0.
        const auto& r = p[(i + 1) % p.size()];
        twice += q[0] * r[1] - r[0] * q[1];
    }
    return twice / 2;
}

} // namespace gen
