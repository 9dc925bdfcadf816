/*
 * Serves the road, river and plane windows with the document and data store side of their work. It
 * picks the root a built group is linked under, and finds section lists and section files through
 * the FILE_PATH_MASTER_GEOMETRY environment entry, trying a case-insensitive match when the exact
 * name is missing. Centre lines are saved and loaded as walk path files. Written sections join
 * their mode's list. Face edits are checked against their group first, and the reversal notes the
 * face's points before changing them.
 */
#include "app/core/road_tool.h"

#include "animation/walk/path_file.h"
#include "app/core/document.h"
#include "env/config/environment.h"
#include "env/config/message_catalogue.h"
#include "generators/section_files.h"
#include "geometry/builders.h"
#include "geometry/change_log.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/ui.h"
#include "render/drawarea.h"
#include "scene/scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

D3Group* toolTargetRoot(const Document& document) {
    if (document.isScene()) {
        const S3Scene* scene = document.currentScene();
        if (scene && scene->model) {
            const std::vector<D3Group*> roots = s3GetModelGroups(scene->model);
            // The first group of the shown scene's model. A scene without a model or groups falls
            // through to the draw area's roots.
            if (!roots.empty()) return roots.front();
        }
    }
    const std::vector<D3Group*> roots = g3GetGroups();
    return roots.empty() ? nullptr : roots.front();
}

std::optional<std::string> roadMasterGeometryDir() {
    std::optional<std::string> dir = e3GetEnvText(EnvKey::FILE_PATH_MASTER_GEOMETRY);
    if (!dir || dir->empty()) {
        // An empty value counts as missing.
        ReportError(-6, "FILE_PATH_MASTER_GEOMETRY");
        return std::nullopt;
    }
    return dir;
}

std::optional<std::string> roadSectionListPath(RoadMode mode) {
    const std::optional<std::string> dir = roadMasterGeometryDir();
    if (!dir) return std::nullopt;
    const std::string path = platform::joinPath(*dir, roadSectionListName(mode));
    if (platform::isReadableFile(path)) return path;
    // With neither the exact name nor a case-insensitive match, the path as built is returned; the
    // read in roadReadSectionList then fails and reports -7.
    return platform::findFileIgnoreCase(path).value_or(path);
}

std::optional<std::vector<std::string>> roadReadSectionList(RoadMode mode) {
    const std::optional<std::string> path = roadSectionListPath(mode);
    if (!path) return std::nullopt;
    const std::optional<std::string> text = platform::readFile(*path);
    if (!text) {
        ReportError(-7, path->c_str());
        return std::nullopt;
    }
    return roadParseSectionList(*text);
}

std::string roadSectionFilePath(const std::string& name) {
    const std::string slashed = platform::toSlashes(name);
    // An absolute name is returned even when no such file exists.
    if (platform::isAbsolutePath(slashed)) return slashed;
    const std::optional<std::string> dir = e3GetEnvText(EnvKey::FILE_PATH_MASTER_GEOMETRY);
    // Without the environment entry the name stays relative and, unlike in roadMasterGeometryDir,
    // nothing is reported.
    const std::string path = dir ? platform::joinPath(*dir, slashed) : slashed;
    if (platform::isReadableFile(path)) return path;
    return platform::findFileIgnoreCase(path).value_or(path);
}

bool roadSaveCentreLine(const RoadWindow& w, const std::string& file) {
    WalkPath path;
    path.controls = roadSavedControls(w);
    // The path file keeps only whether the curve is shown. Loading maps it back to spline or
    // polyline, so any other path type saves as a polyline.
    path.showCurve = w.pathType == ROAD_PATH_SPLINE;
    return walkSavePath(file, path);
}

bool roadLoadCentreLine(RoadWindow& w, const std::string& file, const RoadGroundHeight& ground) {
    WalkPath path;
    if (!walkLoadPath(file, path)) return false;
    roadLoadCentreLine(w, std::move(path.controls), path.showCurve ? ROAD_PATH_SPLINE : ROAD_PATH_POLYLINE, ground);
    return true;
}

bool planeWriteSection(const std::string& file, const std::string& text, SectionKind kind) {
    if (!platform::writeFileAtomic(file, text)) {
        uiMessageBox(file, "FILE開かず");
        return false;
    }
    // A plain section joins no list.
    if (kind == SectionKind::Plain) return true;
    const std::optional<std::string> list =
        roadSectionListPath(kind == SectionKind::Road ? RoadMode::Road : RoadMode::River);
    // Without the master directory the file stays written but unlisted, and the call still returns
    // true.
    if (list) sectionListAdd(*list, file);
    return true;
}

std::string planeFaceSectionText(const D3Face& face) {
    if (face.points.size() < 2) return {};
    std::vector<PlanePoint> points;
    // Only x, y and z are copied into the section points.
    for (const D3Point& p : face.points)
        points.push_back({p.x, p.y, p.z});
    return sectionText(points, SectionSource::Face, false);
}

namespace {

bool faceIn(const D3Group* group, const D3Face* face) {
    for (const D3Face& f : group->faces)
        if (&f == face) return true;
    return false;
}

// The points in the other order. A seam mark belongs to the edge from its point to the next, so each
// mark moves to the point that starts its edge now: a face with holes keeps its cut edges.
void reversePoints(D3FaceRecord& face) {
    std::vector<D3Point>& points = face.points;
    const std::size_t n = points.size();
    std::vector<std::uint32_t> seams(n);
    for (std::size_t i = 0; i < n; ++i)
        seams[i] = points[i].flags & D3_POINT_SEAM;
    // The seams were read by old index before the reverse moved them with their points. For four
    // points p0..p3 the new order is p3, p2, p1, p0. New edge 0 (p3 to p2) is old edge 2; new edge
    // 3 (p0 to p3) is the old closing edge 3.
    std::reverse(points.begin(), points.end());
    // New edge k runs old edge n-2-k backwards; the last new edge is the old closing edge.
    for (std::size_t k = 0; k < n; ++k)
        points[k].flags = (points[k].flags & ~D3_POINT_SEAM) | seams[k + 1 < n ? n - 2 - k : n - 1];
}

} // namespace

bool planeReverseFace(D3Group* group, D3Face* face) {
    if (!group || !face || !faceIn(group, face)) return false;
    // Noted before the points change, so the record holds the old order.
    d3NoteFacePoints(group, face);
    reversePoints(*face);
    // The normal is recomputed because reversing the order turns the face over.
    d3ComputeFaceNormal(*face);
    d3NoteModelChange();
    return true;
}

void toolSnapToGrid(double& x, double& y) {
    const double step = g3GetGridSpace();
    // A zero, negative or NaN spacing leaves the point as it is. With spacing 2.5, x = 3.7 becomes
    // 2.5 and x = 3.8 becomes 5.
    if (!(step > 0)) return;
    x = std::round(x / step) * step;
    y = std::round(y / step) * step;
}

bool planeDeleteFace(D3Group* group, D3Face* face) {
    if (!group || !face || !faceIn(group, face)) return false;
    // Success only when the removal reports 1.
    return d3RemoveFace(group, face) == 1;
}

D3Group* planeFaceToOwnGroup(D3Group* group, D3Face* face) {
    if (!group || !face || !faceIn(group, face)) return nullptr;
    D3Group* own = d3CreateGroup(d3NewGroupName(), D3_GROUP_ORDINARY, "unknown");
    // A failed create leaves the face where it was.
    if (!own) return nullptr;
    // The face is copied as its record before it is removed from its group below.
    d3AddFace(own, static_cast<const D3FaceRecord&>(*face));
    // Under the face's group the face keeps its place in the world.
    d3CreateLink(group, own);
    d3RemoveFace(group, face);
    return own;
}
