/*
 * Builds the texts of the selection information commands and moves the perspective camera relative
 * to the selected object. Everything starts from a G3SelectionEntry: the group at its level comes
 * from g3GetSelGroup, and its world placement comes from the link matrices along its path.
 * selectionSolid walks every group below that group to count groups, faces and points and to build
 * a world-space bounding box. The solid text and the three camera commands both rely on that box.
 * The camera commands read only the perspective camera and write it back with g3SetCameraPers.
 */
#include "app/core/selection_info.h"

#include "geometry/builders.h"
#include "geometry/model.h"
#include "geometry/transform.h"
#include "render/pick.h"
#include "render/selection.h"
#include "render/view.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

namespace {

std::string format(const char* fmt, double a, double b, double c) {
    char buf[160];
    // snprintf cuts off anything past 159 characters and always ends the buffer with a terminator.
    std::snprintf(buf, sizeof buf, fmt, a, b, c);
    return buf;
}

// Unknown modes read as "-".
const char* modeName(int mode) {
    switch (mode) {
    case G3_SELECT_GROUP: return "グループ";
    case G3_SELECT_FACE: return "面";
    case G3_SELECT_COLOR: return "同色面";
    default: return "-";
    }
}

// Any type other than file and detached reads as ordinary.
const char* typeName(int type) {
    switch (type) {
    case D3_GROUP_FILE: return "ファイル";
    case D3_GROUP_DETACHED: return "ファイル (変更済み)";
    default: return "通常";
    }
}

std::string materialName(int material) {
    // Zero or negative indices, and indices the model has no name for, read as none.
    const char* name = material > 0 ? d3GetMaterialName(material) : nullptr;
    return name ? std::string(name) : std::string("なし");
}

std::string textureName(int texture) {
    const char* name = texture > 0 ? d3GetTextureName(texture) : nullptr;
    return name ? std::string(name) : std::string("なし");
}

// The world matrix of the entry's level: the link matrices from the root down.
D3Matrix worldMatrixOf(const G3SelectionEntry& entry) {
    // Takes path elements 0 to level inclusive, clamped to the path length. Example: level 2 in a
    // path of 5 uses the first 3 links; level 7 in a path of 5 uses all 5.
    const auto end = entry.path.begin() + std::min<std::ptrdiff_t>(entry.level + 1, std::ssize(entry.path));
    return d3PathMatrix(D3Path(entry.path.begin(), end));
}

// The face's stated normal, or the one of its points; false for a face without area.
bool faceNormal(const D3Face& face, D3Vector& n) {
    if (face.flags & D3_FACE_NORMAL) {
        n = {face.normal[0], face.normal[1], face.normal[2]};
        return true;
    }
    // Works on a copy, because the face is const and the computed normal is read back from the
    // record that was passed.
    D3FaceRecord copy = face;
    if (!d3ComputeFaceNormal(copy)) return false;
    n = {copy.normal[0], copy.normal[1], copy.normal[2]};
    return true;
}

} // namespace

std::string selectionInfoText(const G3SelectionEntry& entry) {
    const D3Group* group = g3GetSelGroup(entry);
    if (!group) return "選択されていません";
    std::string text = "グループ: " + group->name + "\n";
    text += "種類: " + std::string(typeName(group->type));
    if (group->source != "unknown" && !group->source.empty()) text += "  (" + group->source + ")";
    text += "\n";
    // The level is shown against the deepest index. Example: level 1 in a 3-element path reads "1
    // / 2".
    text += "階層: " + std::to_string(entry.level) + " / " + std::to_string(entry.path.size() - 1) + "\n";
    text += "親リンク: " + std::to_string(group->parentCount()) +
            "  子グループ: " + std::to_string(group->childCount()) +
            "  面: " + std::to_string(group->faces.size()) + "\n";
    text += "マテリアル: " + materialName(group->material) + "\n";
    text += "選択モード: " + std::string(modeName(entry.mode)) + "\n";
    text += "経路:";
    for (std::size_t i = 0; i < entry.path.size(); ++i)
        text += (i == 0 ? " " : " / ") + entry.path[i].group->name;
    text += "\n";
    return text;
}

SelectionSolid selectionSolid(const G3SelectionEntry& entry) {
    SelectionSolid solid;
    D3Group* top = g3GetSelGroup(entry);
    if (!top) return solid;
    // counted keeps the groups already seen, so a group reached through several links adds its
    // faces and points only once.
    std::unordered_set<const D3Group*> counted;
    // Faces are counted once per group, the box over every placement below the entry.
    const auto visit = [&](D3Group* g, const D3Matrix& m) {
        // The box still grows on every visit, because each placement has its own matrix m.
        // Example: a group with 4 faces linked twice below top gives groups 1 and faces 4, yet its
        // points enter the box in both positions.
        const bool first = counted.insert(g).second;
        if (first) ++solid.groups;
        for (const D3Face& face : g->faces) {
            if (first) {
                ++solid.faces;
                solid.points += face.count();
            }
            for (const D3Point& p : face.points) {
                const D3Vector w = d3TransformPoint(D3Vector{p.x, p.y, p.z}, m);
                if (!solid.hasBox) {
                    // The first transformed point sets both corners; later points only widen them.
                    solid.min = solid.max = w;
                    solid.hasBox = true;
                    continue;
                }
                solid.min = {std::min(solid.min.x, w.x), std::min(solid.min.y, w.y), std::min(solid.min.z, w.z)};
                solid.max = {std::max(solid.max.x, w.x), std::max(solid.max.y, w.y), std::max(solid.max.z, w.z)};
            }
        }
        return 1;
    };
    // The walk starts at the selected group, placed by the world matrix of the entry's path.
    d3TraverseGroupRec(top, visit, worldMatrixOf(entry), d3MatrixIdentity());
    return solid;
}

std::string solidInfoText(const G3SelectionEntry& entry) {
    const D3Group* top = g3GetSelGroup(entry);
    if (!top) return "選択されていません";
    const SelectionSolid solid = selectionSolid(entry);
    std::string text = "立体: " + top->name + "\n";
    text += "グループ数: " + std::to_string(solid.groups) + "  面数: " + std::to_string(solid.faces) +
            "  頂点数: " + std::to_string(solid.points) + "\n";
    // The box is missing only when nothing at or below the group has a face.
    if (solid.hasBox) {
        const D3Vector& lo = solid.min;
        const D3Vector& hi = solid.max;
        text += format("最小: (%.3f, %.3f, %.3f)\n", lo.x, lo.y, lo.z);
        text += format("最大: (%.3f, %.3f, %.3f)\n", hi.x, hi.y, hi.z);
        text += format("大きさ: %.3f x %.3f x %.3f\n", hi.x - lo.x, hi.y - lo.y, hi.z - lo.z);
    } else {
        text += "面がありません\n";
    }
    return text;
}

namespace {

// The perspective camera and the selection's box, when both are there.
bool cameraAndBox(const G3SelectionEntry& entry, G3Camera& camera, SelectionSolid& solid) {
    // Fails outside the perspective view or when g3GetCameraPers does not return 1; only then is
    // the box built.
    if (g3GetViewMode() != G3_VIEW_PERSPECTIVE || g3GetCameraPers(camera) != 1) return false;
    solid = selectionSolid(entry);
    return solid.hasBox;
}

D3Vector middle(const SelectionSolid& s) {
    return {(s.min.x + s.max.x) / 2, (s.min.y + s.max.y) / 2, (s.min.z + s.max.z) / 2};
}

// The centre in x and y, with the highest z. Example: a box from (0,0,0) to (2,4,6) gives (1,2,6),
// while middle gives (1,2,3).
D3Vector topMiddle(const SelectionSolid& s) { return {(s.min.x + s.max.x) / 2, (s.min.y + s.max.y) / 2, s.max.z}; }

bool same(const D3Vector& a, const D3Vector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

} // namespace

bool aimCameraAtSelection(const G3SelectionEntry& entry) {
    G3Camera camera;
    SelectionSolid solid;
    if (!cameraAndBox(entry, camera, solid)) return false;
    const D3Vector centre = middle(solid);
    // Looking at the very point the eye stands on has no direction.
    if (same(centre, camera.eye)) return false;
    camera.centre = centre;
    g3SetCameraPers(&camera);
    return true;
}

bool viewFromSelection(const G3SelectionEntry& entry) {
    G3Camera camera;
    SelectionSolid solid;
    if (!cameraAndBox(entry, camera, solid)) return false;
    const D3Vector eye = topMiddle(solid);
    // The view direction is kept as the vector from eye to centre, so the moved camera looks the
    // same way over the same distance. Example: eye (0,0,0) and centre (0,10,0) give look
    // (0,10,0); a new eye at (1,2,6) gives centre (1,12,6).
    const D3Vector look{camera.centre.x - camera.eye.x, camera.centre.y - camera.eye.y, camera.centre.z - camera.eye.z};
    camera.eye = eye;
    camera.centre = {eye.x + look.x, eye.y + look.y, eye.z + look.z};
    g3SetCameraPers(&camera);
    return true;
}

bool lookBackFromSelection(const G3SelectionEntry& entry) {
    G3Camera camera;
    SelectionSolid solid;
    if (!cameraAndBox(entry, camera, solid)) return false;
    const D3Vector eye = topMiddle(solid);
    // An eye already at the top middle would be made to look at itself.
    if (same(eye, camera.eye)) return false;
    // Order matters: the centre takes the old eye before the eye is replaced.
    camera.centre = camera.eye;
    camera.eye = eye;
    g3SetCameraPers(&camera);
    return true;
}

std::string faceInfoText(const G3SelectionEntry& entry) {
    const D3Face* face = entry.face;
    const D3Group* group = g3GetSelGroup(entry);
    // Needs both the picked face and the group at the entry's level.
    if (!face || !group) return "面が選択されていません";
    std::string text = "面 (グループ " + group->name + ")\n";
    text += "頂点数: " + std::to_string(face->count()) + "\n";
    text += "マテリアル: " + materialName(face->material) + "\n";
    text += "テクスチャ: " + textureName(face->texture) + "\n";
    // The colour line appears only when the face carries its own colour.
    if (face->flags & D3_FACE_COLOR) {
        char buf[120];
        std::snprintf(buf, sizeof buf, "色: (%.3f, %.3f, %.3f, %.3f)\n", face->color[0], face->color[1],
                      face->color[2], face->color[3]);
        text += buf;
    }
    D3Vector n;
    // The normal line is left out for a face without area.
    if (faceNormal(*face, n)) text += format("法線: (%.3f, %.3f, %.3f)\n", n.x, n.y, n.z);
    return text;
}
