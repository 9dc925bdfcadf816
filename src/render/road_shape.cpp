// The road body's shape: offset lines of the centre line, the working line led to the ground at both
// ends, and the strips of the deck, the slopes and the berms.
#include "render/road.h"

#include "road_body.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr double kTiny = 1e-12;

// The plan normal of the segment a -> b (to the left of travel), or nothing for a segment without
// plan length.
std::optional<D3Vector> planNormal(const D3Vector& a, const D3Vector& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = std::hypot(dx, dy);
    if (!(len > kTiny)) return std::nullopt;
    return D3Vector{-dy / len, dx / len, 0};
}

} // namespace

std::vector<D3Vector> g3OffsetLine(std::span<const D3Vector> line, int side, double h, double dz) {
    const std::size_t n = line.size();
    std::vector<D3Vector> out(line.begin(), line.end());
    if (n == 0) return out;
    const double s = side < 0 ? -1.0 : 1.0;
    // Segment normals; a segment without a direction borrows the nearest one that has one.
    std::vector<std::optional<D3Vector>> normals(n > 1 ? n - 1 : 0);
    for (std::size_t i = 0; i + 1 < n; ++i)
        normals[i] = planNormal(line[i], line[i + 1]);
    std::vector<D3Vector> segment(normals.size(), D3Vector{1, 0, 0});
    for (std::size_t i = 0; i < normals.size(); ++i) {
        for (std::size_t d = 0; d < normals.size(); ++d) {
            if (i >= d && normals[i - d]) {
                segment[i] = *normals[i - d];
                break;
            }
            if (i + d < normals.size() && normals[i + d]) {
                segment[i] = *normals[i + d];
                break;
            }
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        D3Vector m{1, 0, 0};
        double scale = 1;
        if (n > 1) {
            if (i == 0) {
                m = segment.front();
            } else if (i == n - 1) {
                m = segment.back();
            } else {
                const D3Vector& n1 = segment[i - 1];
                const D3Vector& n2 = segment[i];
                D3Vector sum{n1.x + n2.x, n1.y + n2.y, 0};
                const double len = std::hypot(sum.x, sum.y);
                if (len > 1e-9) {
                    m = {sum.x / len, sum.y / len, 0};
                    // Lengthened so that the offset keeps its distance from both segments; a very
                    // sharp turn would send the point far away.
                    scale = 1.0 / std::max(m.x * n1.x + m.y * n1.y, 0.05);
                } else {
                    m = n1; // a turn-back: the bisector has no direction
                }
            }
        }
        out[i].x += s * h * scale * m.x;
        out[i].y += s * h * scale * m.y;
        out[i].z += dz;
    }
    return out;
}

namespace g3detail {

std::vector<D3Vector> extendToGround(std::span<const D3Vector> centre, const G3GroundPixel& ground,
                                     double cutSlopeRatio) {
    std::vector<D3Vector> line;
    line.reserve(centre.size() + 2);
    // One end: the point beyond centre[end], away from the first point after it (in the order of
    // `step`) that lies elsewhere in plan, at the distance where the cut slope meets the ground, at the
    // ground's height there.
    auto beyond = [&](std::size_t endIndex, int step) {
        const D3Vector& end = centre[endIndex];
        D3Vector u{step > 0 ? -1.0 : 1.0, 0, 0};
        double segmentLength = 0.1; // a segment without length counts as this long
        for (std::size_t i = endIndex + step; i < centre.size(); i += step) {
            const double dx = end.x - centre[i].x, dy = end.y - centre[i].y;
            const double len = std::hypot(dx, dy);
            if (len > kTiny) {
                u = {dx / len, dy / len, 0};
                if (i == endIndex + step) segmentLength = len;
                break;
            }
        }
        const double h = g3GetGroundHeight(ground, end.x, end.y).value_or(end.z) - end.z;
        // A slope ratio of 0 would put the end at infinity; the run of a stage is then its height.
        const double run = cutSlopeRatio > 0 ? std::fabs(h / cutSlopeRatio) : std::fabs(h);
        const double d = std::max(run, 0.01 * segmentLength);
        D3Vector p{end.x + d * u.x, end.y + d * u.y, end.z};
        p.z = g3GetGroundHeight(ground, p.x, p.y).value_or(end.z + h);
        return p;
    };
    line.push_back(beyond(0, 1));
    line.insert(line.end(), centre.begin(), centre.end());
    line.push_back(beyond(centre.size() - 1, -1));
    return line;
}

bool createRoadShape(std::span<const D3Vector> line, const G3RoadSettings& settings,
                     std::vector<RoadStrip>& strips) {
    strips.clear();
    const double half = std::max(settings.width, 0.0) / 2;
    auto add = [&](StripKind kind, int stage, int side, double offIn, double dzIn, double offOut,
                   double dzOut) {
        RoadStrip strip;
        strip.kind = kind;
        strip.stage = stage;
        strip.side = side;
        strip.inner = g3OffsetLine(line, side == 0 ? -1 : side, offIn, dzIn);
        strip.outer = g3OffsetLine(line, side == 0 ? 1 : side, offOut, dzOut);
        strip.dropped.assign(line.size() > 0 ? line.size() - 1 : 0, false);
        strips.push_back(std::move(strip));
    };
    add(StripKind::Deck, 0, 0, half, 0, half, 0);
    for (int cut = 1; cut >= 0; --cut) {
        const G3RoadSide& s = cut ? settings.cut : settings.fill;
        const double sign = cut ? 1.0 : -1.0;
        const double H = std::max(s.stepHeight, 0.0);
        const double r = s.slopeRatio > 0 ? H / s.slopeRatio : H;
        const double B = std::max(s.berm, 0.0);
        for (int k = 0; k < s.steps; ++k) {
            const double a = half + k * (B + r), b = half + k * B + (k + 1) * r, c = half + (k + 1) * (B + r);
            const double z0 = sign * k * H, z1 = sign * (k + 1) * H;
            for (int side : {-1, 1}) {
                add(cut ? StripKind::CutSlope : StripKind::FillSlope, k, side, a, z0, b, z1);
                add(cut ? StripKind::CutBerm : StripKind::FillBerm, k, side, b, z1, c, z1);
            }
        }
    }
    for (const RoadStrip& strip : strips)
        for (const auto* points : {&strip.inner, &strip.outer})
            for (const D3Vector& p : *points)
                if (!d3IsFinite(p)) return false;
    return true;
}

} // namespace g3detail
