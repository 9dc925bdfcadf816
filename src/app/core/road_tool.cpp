#include "app/core/road_tool.h"

#include "animation/walk/path_file.h"
#include "app/core/document.h"
#include "app/core/path_record.h"
#include "app/core/undo_stack.h"
#include "env/config/environment.h"
#include "env/config/message_catalogue.h"
#include "generators/section_files.h"
#include "geometry/builders.h"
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
            if (!roots.empty()) return roots.front();
        }
    }
    const std::vector<D3Group*> roots = g3GetGroups();
    return roots.empty() ? nullptr : roots.front();
}

std::optional<std::string> roadMasterGeometryDir() {
    std::optional<std::string> dir = e3GetEnvText(EnvKey::FILE_PATH_MASTER_GEOMETRY);
    if (!dir || dir->empty()) {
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
    if (platform::isAbsolutePath(slashed)) return slashed;
    const std::optional<std::string> dir = e3GetEnvText(EnvKey::FILE_PATH_MASTER_GEOMETRY);
    const std::string path = dir ? platform::joinPath(*dir, slashed) : slashed;
    if (platform::isReadableFile(path)) return path;
    return platform::findFileIgnoreCase(path).value_or(path);
}

bool roadSaveCentreLine(const RoadWindow& w, const std::string& file) {
    WalkPath path;
    path.controls = roadSavedControls(w);
    path.showCurve = w.pathType == ROAD_PATH_SPLINE;
    return walkSavePath(file, path);
}

bool roadLoadCentreLine(RoadWindow& w, const std::string& file, const RoadGroundHeight& ground) {
    WalkPath path;
    if (!walkLoadPath(file, path)) return false;
    roadLoadCentreLine(w, std::move(path.controls), path.showCurve ? ROAD_PATH_SPLINE : ROAD_PATH_POLYLINE, ground);
    return true;
}

RoadGroundHeight roadViewGround() {
    return [](double x, double y) -> std::optional<double> { return viewGroundHeight(x, y); };
}

bool planeWriteSection(const std::string& file, const std::string& text, SectionKind kind) {
    if (!platform::writeFileAtomic(file, text)) {
        uiMessageBox(file, "FILE開かず");
        return false;
    }
    if (kind == SectionKind::Plain) return true;
    const std::optional<std::string> list =
        roadSectionListPath(kind == SectionKind::Road ? RoadMode::Road : RoadMode::River);
    if (list) sectionListAdd(*list, file);
    return true;
}

std::string planeFaceSectionText(const D3Face& face) {
    if (face.points.size() < 2) return {};
    std::vector<PlanePoint> points;
    for (const D3Point& p : face.points)
        points.push_back({p.x, p.y, p.z});
    return sectionText(points, SectionSource::Face, false);
}

namespace {

void reverseInPlace(D3Face& face) {
    std::reverse(face.points.begin(), face.points.end());
    d3ComputeFaceNormal(face);
    d3NoteModelChange();
}

bool faceIn(const D3Group* group, const D3Face* face) {
    for (const D3Face& f : group->faces)
        if (&f == face) return true;
    return false;
}

} // namespace

std::unique_ptr<UndoStep> planeReverseFace(D3Group* group, D3Face* face) {
    if (!group || !face || !faceIn(group, face)) return nullptr;
    reverseInPlace(*face);
    const std::uint64_t serial = group->serial;
    // Reversing is its own inverse: undo and redo turn the same face again.
    auto turn = [group, serial, face] {
        if (!d3IsGroupAlive(group, serial) || !faceIn(group, face)) return false;
        reverseInPlace(*face);
        return true;
    };
    return std::make_unique<FunctionStep>(turn, turn);
}

namespace {

// Faces added to a group, which undo takes out and redo puts back as they were.
struct AddedFaces {
    D3Group* group = nullptr;
    std::uint64_t serial = 0;
    std::vector<D3FaceRecord> records;
    std::vector<const D3Face*> faces;

    bool remove() {
        if (!d3IsGroupAlive(group, serial)) return false;
        for (const D3Face* f : faces)
            if (faceIn(group, f)) d3RemoveFace(group, f);
        faces.clear();
        return true;
    }
    bool add() {
        if (!d3IsGroupAlive(group, serial)) return false;
        faces.clear();
        for (const D3FaceRecord& r : records)
            faces.push_back(d3AddFace(group, r));
        return true;
    }
};

} // namespace

std::unique_ptr<UndoStep> planeExecuteStep(const PlaneDrawing& d) {
    using Kind = PlaneDrawing::Made::Kind;
    const PlaneDrawing::Made& made = d.made;
    if (made.kind != Kind::Merged && made.kind != Kind::Hole) return nullptr;
    auto added = std::make_shared<AddedFaces>();
    added->group = made.group;
    added->serial = made.groupSerial;
    const std::size_t first = made.kind == Kind::Hole ? 1 : 0;
    for (std::size_t i = first; i < made.faces.size(); ++i) {
        added->faces.push_back(made.faces[i]);
        added->records.push_back(*made.faces[i]);
    }
    D3Face* holed = made.kind == Kind::Hole && !made.faces.empty() ? const_cast<D3Face*>(made.faces.front()) : nullptr;
    auto before = std::make_shared<D3FaceRecord>(made.replaced);
    auto after = std::make_shared<D3FaceRecord>(holed ? static_cast<const D3FaceRecord&>(*holed) : D3FaceRecord{});
    auto setHoled = [added, holed](const D3FaceRecord& record) {
        if (!holed) return true;
        if (!d3IsGroupAlive(added->group, added->serial) || !faceIn(added->group, holed)) return false;
        static_cast<D3FaceRecord&>(*holed) = record;
        d3RecomputeGroupBox(added->group);
        d3NoteModelChange();
        return true;
    };
    auto undo = [added, before, setHoled] { return added->remove() && setHoled(*before); };
    auto redo = [added, after, setHoled] { return setHoled(*after) && added->add(); };
    return std::make_unique<FunctionStep>(undo, redo);
}

void toolSnapToGrid(double& x, double& y) {
    const double step = g3GetGridSpace();
    if (!(step > 0)) return;
    x = std::round(x / step) * step;
    y = std::round(y / step) * step;
}

namespace {

// A face out of its group, with the step that puts it back (and takes it out again on redo).
std::unique_ptr<UndoStep> takeOut(D3Group* group, D3Face* face) {
    auto gone = std::make_shared<AddedFaces>();
    gone->group = group;
    gone->serial = group->serial;
    gone->records.push_back(*face);
    d3RemoveFace(group, face);
    return std::make_unique<FunctionStep>([gone] { return gone->add(); }, [gone] { return gone->remove(); });
}

} // namespace

std::unique_ptr<UndoStep> planeDeleteFace(D3Group* group, D3Face* face) {
    if (!group || !face || !faceIn(group, face)) return nullptr;
    return takeOut(group, face);
}

D3Group* planeFaceToOwnGroup(D3Group* group, D3Face* face, std::unique_ptr<UndoStep>& step) {
    if (!group || !face || !faceIn(group, face)) return nullptr;
    D3Group* own = d3CreateGroup(d3NewGroupName(), D3_GROUP_ORDINARY, "unknown");
    if (!own) return nullptr;
    d3AddFace(own, static_cast<const D3FaceRecord&>(*face));
    // Under the face's group the face keeps its place in the world.
    d3CreateLink(group, own);
    step = takeOut(group, face);
    return own;
}
