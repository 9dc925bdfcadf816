#include "generators/plane_drawing.h"

#include "env/config/message_catalogue.h"
#include "geometry/builders.h"
#include "geometry/change_log.h"
#include "geomalg/lobang.h"
#include "platform/ui.h"
#include "scenefile/writer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kAreaEpsilon = 1e-12;
constexpr const char* kGroundMarker = "&GROUND";

enum class Turn { CounterClockwise, Clockwise, Degenerate, Unknown };

Turn turnOf(const std::vector<D3Point>& points) {
    if (points.size() < 3) return Turn::Degenerate;
    const double area = planeSignedArea(points);
    if (std::fabs(area) <= kAreaEpsilon) return Turn::Degenerate;
    // An outline that crosses itself has no one way round.
    if (d3PolygonSelfIntersects(points)) return Turn::Unknown;
    return area > 0 ? Turn::CounterClockwise : Turn::Clockwise;
}

std::vector<D3Point> toPoints(const std::vector<PlanePoint>& in) {
    std::vector<D3Point> out(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        out[i].x = in[i].x;
        out[i].y = in[i].y;
        out[i].z = in[i].z;
    }
    return out;
}

std::vector<double> flat(const std::vector<D3Point>& points) {
    std::vector<double> xyz;
    xyz.reserve(points.size() * 3);
    for (const D3Point& p : points) xyz.insert(xyz.end(), {p.x, p.y, p.z});
    return xyz;
}

bool faceInGroup(const D3Group* group, const D3Face* face) {
    for (const D3Face& f : group->faces)
        if (&f == face) return true;
    return false;
}

// Settles the moving point: it becomes the last entered point unless it repeats it.
void settleForExecute(PlaneDrawing& d) {
    if (!d.moving) return;
    if (d.points.empty() || !(d.points.back() == *d.moving)) d.points.push_back(*d.moving);
    d.moving.reset();
}

// The height of the face's plane at (x, y); the point's own z for a face standing upright. The plane
// comes from the points in doubles (the stored normal is a float and would lose millimetres on a
// slope far from the origin).
double planeHeight(const D3FaceRecord& face, double x, double y, double fallback) {
    const std::size_t n = face.points.size();
    if (n < 3) return fallback;
    double nx = 0, ny = 0, nz = 0, ox = 0, oy = 0, oz = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const D3Point& a = face.points[i];
        const D3Point& b = face.points[(i + 1) % n];
        nx += (a.y - b.y) * (a.z + b.z);
        ny += (a.z - b.z) * (a.x + b.x);
        nz += (a.x - b.x) * (a.y + b.y);
        ox += a.x, oy += a.y, oz += a.z;
    }
    const double scale = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (scale == 0 || std::fabs(nz) < 1e-9 * scale) return fallback;
    ox /= static_cast<double>(n), oy /= static_cast<double>(n), oz /= static_cast<double>(n);
    return oz - (nx * (x - ox) + ny * (y - oy)) / nz;
}

// A wall between two points of a hole's outline and the same raised by `height`, facing into the hole.
D3FaceRecord wall(const D3Point& a, const D3Point& b, double height, double cx, double cy) {
    D3FaceRecord f;
    D3Point a2 = a, b2 = b;
    a2.z += height;
    b2.z += height;
    f.points = {a, b, b2, a2};
    for (D3Point& p : f.points) p.flags = 0;
    d3ComputeFaceNormal(f);
    const double mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
    if (f.normal[0] * (cx - mx) + f.normal[1] * (cy - my) < 0) {
        std::reverse(f.points.begin(), f.points.end());
        d3ComputeFaceNormal(f);
    }
    return f;
}

bool cutHole(PlaneDrawing& d, const PlaneTarget& t, std::vector<D3Point> hole) {
    if (!t.anythingSelected || !t.selectedGroup) {
        z3Message(5338);
        return false;
    }
    if (!t.selectedFace) {
        z3Message(5339);
        return false;
    }
    const D3FaceRecord& outer = *t.selectedFace;
    switch (turnOf(outer.points)) {
    case Turn::Clockwise: z3Message(3380); return false;
    case Turn::Degenerate: z3Message(3379); return false;
    case Turn::Unknown: z3Message(3381); return false;
    case Turn::CounterClockwise: break;
    }
    switch (turnOf(hole)) {
    case Turn::Clockwise: z3Message(5367); std::reverse(hole.begin(), hole.end()); break;
    case Turn::Degenerate: z3Message(3382); return false;
    case Turn::Unknown: z3Message(3383); return false;
    case Turn::CounterClockwise: break;
    }
    // The hole lies in the face: picked in plan, its points take their heights from the face's plane.
    for (D3Point& p : hole) p.z = planeHeight(outer, p.x, p.y, p.z);
    D3FaceRecord holeFace;
    holeFace.points = hole;
    D3FaceRecord joined = u2Lobang(outer, holeFace);
    // Anything but the outline, a bridge, the hole and the way back is no hole: nothing changes.
    if (joined.points.size() != outer.points.size() + hole.size() + 2) {
        z3Message(1349);
        return false;
    }
    d.made = {};
    d.made.kind = PlaneDrawing::Made::Kind::Hole;
    d.made.group = t.selectedGroup;
    d.made.groupSerial = t.selectedGroup->serial;
    d.made.replaced = outer;
    // The face takes its hole in place: it keeps its place in the group and in every handle to it (the
    // selection, older steps of the document's history); the open change log keeps the face as it was.
    d3NoteFacePoints(t.selectedGroup, t.selectedFace);
    static_cast<D3FaceRecord&>(*t.selectedFace) = std::move(joined);
    d3RecomputeGroupBox(t.selectedGroup);
    d3NoteModelChange();
    d.made.faces.push_back(t.selectedFace);
    if (d.makeSolid) {
        z3Message(5366);
        double cx = 0, cy = 0;
        for (const D3Point& p : hole) cx += p.x, cy += p.y;
        cx /= static_cast<double>(hole.size());
        cy /= static_cast<double>(hole.size());
        for (std::size_t i = 0; i < hole.size(); ++i)
            d.made.faces.push_back(
                d3AddFace(t.selectedGroup, wall(hole[i], hole[(i + 1) % hole.size()], d.height, cx, cy)));
    }
    return true;
}

// The face or the prism in a new group; null when it cannot be built.
D3Group* buildShape(const PlaneDrawing& d, std::vector<D3Point> points) {
    if (points.size() < 3) return nullptr;
    const Turn turn = turnOf(points);
    if (turn == Turn::Degenerate) return nullptr;
    if (!d.makeSolid) {
        if (turn == Turn::Clockwise) {
            uiMessageBox("BalikJam", "BalikJam");
            std::reverse(points.begin(), points.end());
        }
        const std::vector<double> xyz = flat(points);
        return d3MakePolygonGroup(static_cast<int>(points.size()), xyz.data());
    }
    // The prism's faces look outward whichever way the points were entered and the height goes.
    if ((turn == Turn::Clockwise) != (d.height < 0)) std::reverse(points.begin(), points.end());
    const std::vector<double> xyz = flat(points);
    return d3MakePrismGroup(static_cast<int>(points.size()), xyz.data(), d.height);
}

} // namespace

double planeSignedArea(const std::vector<D3Point>& points) {
    double twice = 0;
    for (std::size_t i = 0, n = points.size(); i < n; ++i) {
        const D3Point& a = points[i];
        const D3Point& b = points[(i + 1) % n];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice / 2;
}

bool planeIsHoleMode(const PlaneDrawing& d) { return d.name == PLANE_HOLE_NAME; }

bool planeNextInput(PlaneDrawing& d) {
    if (!d.moving) return false;
    if (!d.points.empty() && d.points.back() == *d.moving && z3AskAnswer(7311) != MbAnswer::Yes) return false;
    d.points.push_back(*d.moving);
    d.moving.reset();
    return true;
}

void planeCancelPoint(PlaneDrawing& d) {
    if (!d.points.empty()) d.points.pop_back();
}

bool planeExecute(PlaneDrawing& d, const PlaneTarget& target) {
    settleForExecute(d);
    if (d.points.size() < 2 || d.executed) return false;
    const bool hole = planeIsHoleMode(d);
    D3Group* mergeInto = nullptr;
    if (!hole && !d.name.empty()) {
        if (D3Group* existing = d3FindGroup(d.name)) {
            if (z3AskAnswer(7324) != MbAnswer::Yes) return false;
            mergeInto = existing;
        }
    }
    if (hole) {
        if (!cutHole(d, target, toPoints(d.points))) return false;
        d.executed = true;
        d.made.revision = d3GetModelRevision();
        return true;
    }
    D3Group* shape = buildShape(d, toPoints(d.points));
    if (!shape) {
        z3Message(1349);
        return false;
    }
    if (d.groundAttribute) d3AppendGroupString(shape, kGroundMarker);
    // The shape is made all the same when its file cannot be written; the report says which file.
    if (d.writeFile && !d.outputFile.empty() && !i3WriteGroups(d.outputFile, {shape}, 0))
        ReportError(-2, d.outputFile.c_str());
    d.made = {};
    if (mergeInto) {
        d.made.kind = PlaneDrawing::Made::Kind::Merged;
        d.made.group = mergeInto;
        // Oldest first, so that the merged faces keep the order they were built in.
        std::vector<const D3Face*> built;
        for (const D3Face& f : shape->faces) built.push_back(&f);
        for (auto it = built.rbegin(); it != built.rend(); ++it)
            d.made.faces.push_back(d3AddFace(mergeInto, static_cast<const D3FaceRecord&>(**it)));
        d3DeleteGroup(shape);
    } else {
        if (!d.name.empty()) shape->name = d.name;
        d.made.kind = PlaneDrawing::Made::Kind::Group;
        d.made.group = shape;
        if (target.root) d3CreateLink(target.root, shape);
    }
    d.made.groupSerial = d.made.group->serial;
    d.name = d.made.group->name;
    d.executed = true;
    d.made.revision = d3GetModelRevision();
    return true;
}

bool planeCanUndo(const PlaneDrawing& d) {
    return d.executed && d.made.kind != PlaneDrawing::Made::Kind::None &&
           d3IsGroupAlive(d.made.group, d.made.groupSerial) && d.made.revision == d3GetModelRevision();
}

bool planeUndo(PlaneDrawing& d) {
    if (!d.executed) return false;
    d.executed = false;
    PlaneDrawing::Made made = std::move(d.made);
    d.made = {};
    // After any other change of the model the record may point at what is gone or changed.
    if (made.kind == PlaneDrawing::Made::Kind::None || !d3IsGroupAlive(made.group, made.groupSerial) ||
        made.revision != d3GetModelRevision()) {
        z3Message(1062, d.name);
        return false;
    }
    switch (made.kind) {
    case PlaneDrawing::Made::Kind::Group: d3DeleteGroupAll(made.group); break;
    case PlaneDrawing::Made::Kind::Merged:
        for (const D3Face* f : made.faces) d3RemoveFace(made.group, f);
        break;
    case PlaneDrawing::Made::Kind::Hole:
        // The first face is the holed one, back to what it was; the rest are the hole's walls.
        for (std::size_t i = 1; i < made.faces.size(); ++i)
            if (faceInGroup(made.group, made.faces[i])) d3RemoveFace(made.group, made.faces[i]);
        if (!made.faces.empty() && faceInGroup(made.group, made.faces.front())) {
            D3Face* holed = const_cast<D3Face*>(made.faces.front());
            d3NoteFacePoints(made.group, holed);
            static_cast<D3FaceRecord&>(*holed) = std::move(made.replaced);
            d3RecomputeGroupBox(made.group);
            d3NoteModelChange();
        }
        break;
    case PlaneDrawing::Made::Kind::None: break;
    }
    return true;
}

void planeNextCreate(PlaneDrawing& d) {
    d.points.clear();
    d.moving.reset();
    d.executed = false;
    d.made = {};
}
