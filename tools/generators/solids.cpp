#include "solids.h"

#include <cmath>

namespace gen {

Mesh box(const Vec3& o, double w, double d, double h) {
    Mesh m;
    int c[8];
    for (int k = 0; k < 8; ++k)
        c[k] = m.add({o[0] + (k & 1 ? w : 0), o[1] + (k & 2 ? d : 0), o[2] + (k & 4 ? h : 0)});
    // Corner k has x from bit 0, y from bit 1, z from bit 2.
    m.face({c[0], c[2], c[3], c[1]}); // bottom, seen from below
    m.face({c[4], c[5], c[7], c[6]}); // top
    m.face({c[0], c[1], c[5], c[4]}); // y = 0
    m.face({c[2], c[6], c[7], c[3]}); // y = d
    m.face({c[0], c[4], c[6], c[2]}); // x = 0
    m.face({c[1], c[3], c[7], c[5]}); // x = w
    return m;
}

Mesh sphere(const Vec3& centre, double radius, int rings, int segments) {
    Mesh m;
    const double pi = std::acos(-1.0);
    const int south = m.add(centre + Vec3{0, 0, -radius}, Vec3{0, 0, -1});
    std::vector<std::vector<int>> ring;
    for (int i = 1; i < rings; ++i) {
        const double polar = pi * i / rings; // from the south pole
        std::vector<int> row;
        for (int j = 0; j < segments; ++j) {
            const double a = 2 * pi * j / segments;
            const Vec3 n{std::sin(polar) * std::cos(a), std::sin(polar) * std::sin(a), -std::cos(polar)};
            row.push_back(m.add(centre + n * radius, n));
        }
        ring.push_back(row);
    }
    const int north = m.add(centre + Vec3{0, 0, radius}, Vec3{0, 0, 1});
    for (int j = 0; j < segments; ++j) {
        const int k = (j + 1) % segments;
        m.face({south, ring.front()[k], ring.front()[j]});
        for (std::size_t i = 0; i + 1 < ring.size(); ++i)
            m.face({ring[i][j], ring[i][k], ring[i + 1][k], ring[i + 1][j]});
        m.face({ring.back()[j], ring.back()[k], north});
    }
    return m;
}

Mesh frustum(const Vec3& bottom, const Vec3& top, double r1, double r2, int segments, bool smooth) {
    Mesh m;
    const double pi = std::acos(-1.0);
    const Vec3 axis = top - bottom;
    const double height = length(axis);
    const Vec3 w = unit(axis);
    // u and v complete the axis to a right-handed frame; u lies in the xy plane (along x for an
    // upright axis, so that a prism's first corner points along x).
    const Vec3 u = unit(cross(std::fabs(w[2]) < 0.999 ? Vec3{0, 0, 1} : Vec3{0, 1, 0}, w));
    const Vec3 v = cross(w, u);
    // The side's normal leans by the slope of the side.
    const double slope = (r1 - r2) / height;
    std::vector<int> lower, upper, lowerCap, upperCap;
    for (int j = 0; j < segments; ++j) {
        const double a = 2 * pi * j / segments;
        const Vec3 radial = u * std::cos(a) + v * std::sin(a);
        const std::optional<Vec3> n = smooth ? std::optional<Vec3>(unit(radial + w * slope)) : std::nullopt;
        lower.push_back(m.add(bottom + radial * r1, n));
        if (r2 > 0) upper.push_back(m.add(top + radial * r2, n));
        if (smooth) { // the end faces are flat: points of their own, without the side's normal
            lowerCap.push_back(m.add(bottom + radial * r1));
            if (r2 > 0) upperCap.push_back(m.add(top + radial * r2));
        }
    }
    if (!smooth) {
        lowerCap = lower;
        upperCap = upper;
    }
    const int apex = r2 > 0 ? -1 : m.add(top, smooth ? std::optional<Vec3>(w) : std::nullopt);
    for (int j = 0; j < segments; ++j) {
        const int k = (j + 1) % segments;
        if (r2 > 0)
            m.face({lower[j], lower[k], upper[k], upper[j]});
        else
            m.face({lower[j], lower[k], apex});
    }
    m.face(std::vector<int>(lowerCap.rbegin(), lowerCap.rend())); // seen from below: clockwise in (u, v)
    if (r2 > 0) m.face(upperCap);
    return m;
}

Mesh extrusion(const std::vector<std::array<double, 2>>& profile, double length, const Vec3& offset) {
    Mesh m;
    std::vector<int> front, back;
    // (u, v) counter-clockwise seen from -y (looking along +y) is (x, z); the face at y = 0 looks
    // towards -y, so its order is the profile's own.
    for (const auto& p : profile) {
        front.push_back(m.add(offset + Vec3{p[0], 0, p[1]}));
        back.push_back(m.add(offset + Vec3{p[0], length, p[1]}));
    }
    const std::size_t n = profile.size();
    m.face(front);
    m.face(std::vector<int>(back.rbegin(), back.rend()));
    for (std::size_t j = 0; j < n; ++j) {
        const std::size_t k = (j + 1) % n;
        m.face({front[k], front[j], back[j], back[k]});
    }
    return m;
}

} // namespace gen
