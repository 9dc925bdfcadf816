/*
 * Sweeps a road or river cross-section along a centre line. roadSectionLines gathers the section's
 * polylines and roadScaleSection fits them to a requested width and height. roadSweep turns each
 * polyline vertex into a rail with roadRail, then joins each pair of neighbouring rails with
 * quadrilaterals, textured across the strip (u) and along it (v). The last two functions name and
 * read the section list files.
 */
#include "generators/road_sweep.h"

#include "env/config/message_catalogue.h"
#include "geometry/builders.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool samePlan(const D3Vector& a, const D3Vector& b) { return a.x == b.x && a.y == b.y; }

// Drops each point that repeats the plan position of the point kept before it, keeping the first
// of a run. For example, (0,0,0), (0,0,5), (1,0,0) gives (0,0,0), (1,0,0), so no segment reaching
// leftOf has zero plan length.
std::vector<D3Vector> distinctInPlan(std::span<const D3Vector> centre) {
    std::vector<D3Vector> out;
    for (const D3Vector& p : centre)
        if (out.empty() || !samePlan(out.back(), p)) out.push_back(p);
    return out;
}

// The unit vector to the left of the segment a -> b, in plan.
D3Vector leftOf(const D3Vector& a, const D3Vector& b) {
    // Built from a minus b, the reverse of travel. For a = (0,0) and b = (1,0), d = (-1,0) and the
    // result is (0,1), left of eastward travel; roadRail subtracts offset times this, so a
    // positive offset lands on the right.
    D3Vector d{a.x - b.x, a.y - b.y, 0};
    const double len = std::hypot(d.x, d.y);
    d.x /= len;
    d.y /= len;
    // (a - b) x (0, 0, 1)
    return {d.y, -d.x, 0};
}

double distance(const D3Vector& a, const D3Vector& b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z)); }

D3Point cornerAt(const D3Vector& p, float u, float v) {
    D3Point c;
    c.x = p.x;
    c.y = p.y;
    c.z = p.z;
    c.setTexture(u, v);
    return c;
}

// A quadrilateral with repeated corners loses them; what is left must still span a face.
bool cleanQuad(D3FaceRecord& face) {
    auto& pts = face.points;
    // Consecutive duplicate corners collapse first, then trailing corners equal to the first are
    // stripped, so a strip whose two rails meet on one side becomes a triangle.
    pts.erase(std::unique(pts.begin(), pts.end(),
                          [](const D3Point& a, const D3Point& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }),
              pts.end());
    while (pts.size() > 1 && pts.front().x == pts.back().x && pts.front().y == pts.back().y &&
           pts.front().z == pts.back().z)
        pts.pop_back();
    // A face with fewer than three corners, or with a zero result from d3ComputeFaceNormal, is
    // rejected, and roadSweep skips it.
    return pts.size() >= 3 && d3ComputeFaceNormal(face) != 0;
}

void collectLines(const D3Group* g, std::vector<const D3Face*>& out) {
    // Faces are held newest first; the file's order is the reverse.
    std::vector<const D3Face*> own;
    for (const D3Face& f : g->faces)
        if (f.shape == D3_SHAPE_POLYLINE) own.push_back(&f);
    out.insert(out.end(), own.rbegin(), own.rend());
    for (const auto& link : g->children) collectLines(link->child, out);
}

// The corner attributes a section vertex gives to the corners on its rail.
void takeVertex(D3Point& corner, const D3Point& vertex) {
    // The corner's flags are replaced wholesale by the vertex's; the colour is copied only when
    // the vertex has D3_POINT_COLOR.
    corner.flags = vertex.flags;
    if (vertex.flags & D3_POINT_COLOR) {
        corner.setColor(vertex.r(), vertex.g(), vertex.b(), vertex.a());
    }
}

} // namespace

std::vector<const D3Face*> roadSectionLines(const D3Group* section) {
    std::vector<const D3Face*> lines;
    if (section) collectLines(section, lines);
    return lines;
}

void roadScaleSection(D3Group* section, double width, double height) {
    std::vector<const D3Face*> lines = roadSectionLines(section);
    // A size of 0 means the section's own size, in both directions.
    if (lines.empty() || width == 0 || height == 0) return;
    // The extents cover x and z of every line vertex; y is not read. For example, x from -3 to 3
    // with width 12 gives sx = 2.
    double xmin = std::numeric_limits<double>::max(), xmax = -xmin, zmin = xmin, zmax = -xmin;
    for (const D3Face* f : lines)
        for (const D3Point& p : f->points) {
            xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
            zmin = std::min(zmin, p.z), zmax = std::max(zmax, p.z);
        }
    const double sx = xmax > xmin ? width / (xmax - xmin) : 1;
    const double sz = zmax > zmin ? height / (zmax - zmin) : 1;
    if (sx == 1 && sz == 1) return;
    for (const D3Face* f : lines)
        for (D3Point& p : const_cast<D3Face*>(f)->points) {
            p.x *= sx;
            p.z *= sz;
        }
    d3NoteModelChange();
}

std::vector<D3Vector> roadRail(std::span<const D3Vector> centreIn, double offset, double lift) {
    const std::vector<D3Vector> centre = distinctInPlan(centreIn);
    const std::size_t n = centre.size();
    std::vector<D3Vector> rail;
    if (n < 2) return rail;
    // sides[k] is the left unit normal of segment k. The end points use their single segment's
    // normal, and inner points combine the two normals around them.
    std::vector<D3Vector> sides(n - 1);
    for (std::size_t k = 0; k + 1 < n; ++k) sides[k] = leftOf(centre[k], centre[k + 1]);
    rail.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
        D3Vector m;
        if (k == 0) {
            m = sides[0];
        } else if (k == n - 1) {
            m = sides[n - 2];
        } else {
            const D3Vector& a = sides[k - 1];
            const D3Vector& b = sides[k];
            D3Vector sum{a.x + b.x, a.y + b.y, 0};
            const double len = std::hypot(sum.x, sum.y);
            // cosine is the cosine of half the angle between the normals. For travel east then
            // north, a = (0,1) and b = (-1,0), so sum = (-1,1), len = root 2, cosine = 1/root 2,
            // and m = (-1,1), which keeps the rail at distance |offset| from both segments.
            const double cosine = len > 1e-9 ? (sum.x * a.x + sum.y * a.y) / len : 0;
            if (cosine > 1e-9) {
                // The mitre: the bisector, lengthened so that the rail keeps its distance from both.
                m = {sum.x / len / cosine, sum.y / len / cosine, 0};
            } else {
                m = a; // the line turns back on itself: no mitre exists
            }
        }
        // Every rail has one point per plan-distinct centre point, so all rails of a sweep line up
        // point for point.
        rail.push_back({centre[k].x - offset * m.x, centre[k].y - offset * m.y, centre[k].z + lift});
    }
    return rail;
}

D3Group* roadSweep(const D3Group* section, std::span<const D3Vector> centre) {
    const std::vector<const D3Face*> lines = roadSectionLines(section);
    if (lines.empty()) {
        ReportError(-10, "Undefined Line Data");
        return nullptr;
    }
    for (const D3Face* line : lines)
        if (line->points.size() < 2) {
            ReportError(-10, "Line's Vertex Num 1");
            return nullptr;
        }
    if (distinctInPlan(centre).size() < 2) {
        ReportError(-10, "Cannot Create Road Group Data");
        return nullptr;
    }
    D3Group* road = d3CreateGroup(d3NewGroupName(), D3_GROUP_ORDINARY, "unknown");
    if (!road) {
        ReportError(-14, "d3CreateGroup");
        return nullptr;
    }
    for (const D3Face* line : lines) {
        D3Group* sub = d3CreateGroup(d3NewGroupName(), D3_GROUP_ORDINARY, "unknown");
        if (!sub) {
            d3DeleteGroupAll(road);
            ReportError(-14, "d3CreateGroup");
            return nullptr;
        }
        d3SetGroupMaterial(sub, line->material);
        d3SetGroupTexture(sub, line->texture);
        std::vector<std::vector<D3Vector>> rails;
        // Each section vertex gives one rail: its x is the sideways offset and its z the lift,
        // while its y is unused.
        for (const D3Point& v : line->points) rails.push_back(roadRail(centre, v.x, v.z));
        for (std::size_t r = 0; r + 1 < rails.size(); ++r) {
            const std::vector<D3Vector>& a = rails[r];
            const std::vector<D3Vector>& b = rails[r + 1];
            // A strip without width has no texture scale; its faces are dropped below anyway.
            double w = distance(a[0], b[0]);
            if (w == 0) w = 1;
            double along = 0;
            for (std::size_t i = 0; i + 1 < a.size(); ++i) {
                const double next = along + distance(a[i], a[i + 1]);
                D3FaceRecord face;
                face.points = {cornerAt(a[i], 0, static_cast<float>(along / w)),
                               cornerAt(b[i], 1, static_cast<float>(along / w)),
                               cornerAt(b[i + 1], 1, static_cast<float>(next / w)),
                               cornerAt(a[i + 1], 0, static_cast<float>(next / w))};
                // Corners on rail r take section vertex r's flags and colour, and those on rail
                // r+1 take vertex r+1's.
                takeVertex(face.points[0], line->points[r]);
                takeVertex(face.points[3], line->points[r]);
                takeVertex(face.points[1], line->points[r + 1]);
                takeVertex(face.points[2], line->points[r + 1]);
                along = next;
                face.material = line->material;
                face.texture = line->texture;
                face.color = line->color;
                face.flags |= line->flags;
                // This runs after takeVertex replaced the corner flags, so every corner of a line
                // carrying D3_FACE_TEXTURE ends with D3_POINT_TEXTURE.
                if (line->flags & D3_FACE_TEXTURE)
                    for (D3Point& p : face.points) p.flags |= D3_POINT_TEXTURE;
                if (!cleanQuad(face)) continue;
                face.pointFlags = 0;
                for (const D3Point& p : face.points) face.pointFlags |= p.flags;
                d3AddFace(sub, std::move(face));
            }
        }
        d3CreateLink(road, sub);
    }
    return road;
}

const char* roadSectionListName(RoadMode mode) {
    return mode == RoadMode::River ? RIVER_SECTION_LIST : ROAD_SECTION_LIST;
}

std::vector<std::string> roadParseSectionList(const std::string& text) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // A line is cut to 255 characters before a trailing '\r' is removed, and empty lines are
        // skipped. For example, "a.sec\r\n\nb.sec" gives "a.sec" and "b.sec".
        std::string line = text.substr(start, std::min<std::size_t>(end - start, 255));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) names.push_back(line);
        start = end + 1;
    }
    return names;
}
