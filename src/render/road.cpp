// g3Road: the road body on the ground, its cut and fill volumes, and the ground cut to fit it.
#include "render/road.h"

#include "env/config/message_catalogue.h"
#include "geomalg/trace.h"
#include "platform/ui.h"

#include "road_body.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>

namespace {

using g3detail::RoadStrip;

// The body's footprint: where the cut body lies at or below the ground or the fill body at or above
// it (the deck is in both). Only the largest connected region is kept, so that a stray pixel cannot
// stand for the outline.
std::vector<unsigned char> footprint(const G3GroundPixel& ground, const G3GroundPixel& cut,
                                     const G3GroundPixel& fill) {
    const int w = ground.width, h = ground.height;
    // Depth values of a surface drawn twice differ by rounding only.
    const float eps = 1e-5f;
    // The mask is row-major, index j * w + i, one byte per ground pixel.
    std::vector<unsigned char> mask(static_cast<std::size_t>(w) * h, 0);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const float g = ground.at(i, j), c = cut.at(i, j), f = fill.at(i, j);
            // A depth of 1.0 is the far plane. A pixel where the ground was not drawn never joins
            // the footprint.
            if (g >= 1.0f) continue;
            // A larger depth is a lower point. The cut body counts where c >= g and the fill body
            // where f <= g, each within eps. A body depth of 1.0 means that body was not drawn
            // there. Example: g 0.5 and c 0.499996 passes, because 0.499996 + 0.00001 >= 0.5.
            if ((c < 1.0f && c + eps >= g) || (f < 1.0f && f <= g + eps))
                mask[static_cast<std::size_t>(j) * w + i] = 1;
        }
    // Breadth-first labelling of 4-connected regions. Labels start at 1, and 0 means unlabelled. A
    // pixel is labelled when it is queued, so it enters the queue only once.
    std::vector<int> label(mask.size(), 0);
    int best = 0, bestSize = 0, next = 0;
    std::deque<std::size_t> queue;
    for (std::size_t start = 0; start < mask.size(); ++start) {
        if (!mask[start] || label[start]) continue;
        int size = 0;
        label[start] = ++next;
        queue.push_back(start);
        while (!queue.empty()) {
            const std::size_t k = queue.front();
            queue.pop_front();
            ++size;
            const int i = static_cast<int>(k % w), j = static_cast<int>(k / w);
            const int di[4] = {1, -1, 0, 0}, dj[4] = {0, 0, 1, -1};
            for (int d = 0; d < 4; ++d) {
                const int x = i + di[d], y = j + dj[d];
                if (x < 0 || y < 0 || x >= w || y >= h) continue;
                const std::size_t q = static_cast<std::size_t>(y) * w + x;
                if (mask[q] && !label[q]) {
                    label[q] = next;
                    queue.push_back(q);
                }
            }
        }
        // The strict > means that of two regions of equal size, the one found first in row order
        // is kept.
        if (size > bestSize) best = next, bestSize = size;
    }
    // The best test is needed: when the mask is empty, best stays 0, and without the test every
    // unlabelled pixel (label 0) would match it.
    for (std::size_t k = 0; k < mask.size(); ++k)
        mask[k] = label[k] == best && best ? 1 : 0;
    return mask;
}

// Drops corners that lie on the straight line through their neighbours (the traced outline has one
// at every pixel it passes).
std::vector<U3Point> dropStraightCorners(std::vector<U3Point> p) {
    // Whole passes repeat until one removes nothing, because removing a corner makes its
    // neighbours adjacent and can make them collinear in turn. A corner is straight when the cross
    // product is below 1e-9 times the product of its two edge lengths, which is a sine below 1e-9.
    // A zero-length edge also counts as straight. Within a pass, every corner is judged against
    // the previous pass's list.
    bool removed = true;
    while (removed && p.size() > 3) {
        removed = false;
        std::vector<U3Point> kept;
        const std::size_t n = p.size();
        for (std::size_t i = 0; i < n; ++i) {
            const U3Point& a = p[(i + n - 1) % n];
            const U3Point& b = p[i];
            const U3Point& c = p[(i + 1) % n];
            const double cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
            const double scale = std::hypot(b.x - a.x, b.y - a.y) * std::hypot(c.x - b.x, c.y - b.y);
            if (std::fabs(cross) <= 1e-9 * scale || scale == 0)
                removed = true;
            else
                kept.push_back(b);
        }
        // A pass that would leave fewer than three corners is discarded, and the polygon from
        // before that pass is returned.
        if (kept.size() < 3) break;
        p = std::move(kept);
    }
    return p;
}

// Reports catalogue message 7272 with the name of the failing step and returns g3Road's failure
// value.
int fail(const char* step) {
    z3Message(7272, step);
    return 0;
}

} // namespace

namespace g3detail {

// Readings are steady_clock seconds held as doubles, so laps are not affected by changes to the
// wall clock.
PhaseClock::PhaseClock()
    : last_(std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count()) {}

// Returns the seconds since construction or since the previous lap, then restarts from now.
double PhaseClock::lap() {
    const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    const double elapsed = now - last_;
    last_ = now;
    return elapsed;
}

} // namespace g3detail

// The order of steps is fixed. The ground depth image must exist before the line is led to the
// ground and before the body images are made. The body images take the ground's rectangle and
// near/far, so each of their pixels compares with the same ground pixel.
int g3Road(std::span<const D3Vector> centre, const G3RoadSettings& settings, G3RoadResult& result) {
    result = G3RoadResult{};
    if (centre.size() < 2) return 0;
    for (const D3Vector& p : centre)
        if (!d3IsFinite(p)) return fail("l_CreateRoadShape()");
    double zmin = centre[0].z, zmax = centre[0].z;
    for (const D3Vector& p : centre)
        zmin = std::min(zmin, p.z), zmax = std::max(zmax, p.z);
    // The depth range reaches below the lowest point by the fill stages' total height and above
    // the highest by the cut stages', so that every stage fits between near and far. Negative
    // counts or heights count as 0. Example: z from 10 to 20, two fill stages of 5 m and one cut
    // stage of 5 m give low 0 and high 25.
    const double low = zmin - std::max(settings.fill.steps, 0) * std::max(settings.fill.stepHeight, 0.0);
    const double high = zmax + std::max(settings.cut.steps, 0) * std::max(settings.cut.stepHeight, 0.0);
    G3GroundPixel& ground = result.ground;
    G3RoadPhases& phases = result.phases;
    g3detail::PhaseClock clock;
    if (!g3AplGroundDepthNearFar(ground, low, high)) return fail("g3AplGroundDepthNearFar()");
    phases.groundImage = clock.lap();

    const std::vector<D3Vector> line = g3detail::extendToGround(centre, ground, settings.cut.slopeRatio);
    std::vector<RoadStrip> strips;
    if (!g3detail::createRoadShape(line, settings, strips)) return fail("l_CreateRoadShape()");
    phases.shape = clock.lap();

    G3GroundPixel cutImage, fillImage;
    if (!g3detail::getDepth(strips, true, ground, cutImage) ||
        !g3detail::getDepth(strips, false, ground, fillImage))
        return fail("l_GetDepth()");
    phases.bodyImages = clock.lap();
    // The ground's size is checked only after the body images, which getDepth has already required
    // to match it.
    if (ground.width < 1 || ground.height < 1) {
        uiMessageBox("ground", "g3Road()");
        return 0;
    }

    // Depth differences in metres over the pixel's plan area. A larger depth is a lower point; where
    // the ground was not drawn there is nothing to dig or fill.
    double cutSum = 0, fillSum = 0;
    for (int j = 0; j < ground.height; ++j)
        for (int i = 0; i < ground.width; ++i) {
            const float g = ground.at(i, j);
            if (g >= 1.0f) continue;
            const float c = cutImage.at(i, j), f = fillImage.at(i, j);
            // Only pixels where a body was drawn and lies below the ground (cut) or above it
            // (fill) add volume.
            if (c < 1.0f && c > g) cutSum += c - g;
            if (f < 1.0f && f < g) fillSum += g - f;
        }
    // A depth difference times the depth span high - low gives metres, and that times the pixel's
    // plan area gives a volume. Example: a summed difference of 0.01 over a 100 m span on 0.25 m²
    // pixels gives 0.25 m³ before the volume factor.
    const double unit = ground.pixelArea() * (ground.high - ground.low);
    result.cutVolume = cutSum * unit * settings.cut.volumeFactor;
    result.fillVolume = fillSum * unit * settings.fill.volumeFactor;
    phases.volumes = clock.lap();

    // The footprint's outline in world coordinates.
    const std::vector<unsigned char> mask = footprint(ground, cutImage, fillImage);
    std::vector<U3GridCorner> corners;
    // count is used only in the debug print below; the outline itself is built from corners.
    const int count = u3TraceOutline(ground.width, ground.height, mask, corners);
    std::vector<U3Point> outline;
    u3TransGrid(ground.width, ground.height, ground.left, ground.right, ground.bottom, ground.top,
                ground.high, ground.low, corners, ground.depth, outline);
    outline = dropStraightCorners(std::move(outline));
    const bool debug = g3GroundDebug();
    if (debug) {
        std::printf("after u3TransGrid count=%d\n", count);
        double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        if (!outline.empty()) {
            x0 = x1 = outline[0].x;
            y0 = y1 = outline[0].y;
        }
        for (const U3Point& p : outline)
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        std::printf("Out Line Square[%f][%f],[%f][%f]\n", x0, x1, y0, y1);
    }

    result.outlinePoints = static_cast<int>(outline.size());
    phases.outline = clock.lap();
    // With changeModel false, the call ends here. The volumes and the outline point count are set,
    // no cut/fill choice is made, the ground is not cut and result.body stays null.
    if (!settings.changeModel) return 1;
    g3detail::chooseCutOrFill(strips, settings, ground);
    phases.cutOrFill = clock.lap();
    // An outline needs at least three corners. With fewer, the ground stays uncut and
    // groundFacesChanged stays 0.
    if (outline.size() >= 3) result.groundFacesChanged = g3detail::cutGround(outline, mask, ground, phases);
    // Restarts the clock so that bodyFaces does not include the time spent cutting the ground.
    clock.lap();
    result.body = g3detail::createBodyFaces(strips, settings, ground);
    phases.bodyFaces = clock.lap();
    // The model change is noted only on this path, after the ground was cut and the body built.
    d3NoteModelChange();
    return 1;
}
