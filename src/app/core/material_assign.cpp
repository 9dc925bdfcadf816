/*
 * Gives materials and colours to a selection: a group with every group below it, one face, or the
 * faces below a group whose colour equals a reference face's. Each face is noted before it
 * changes, and a model change is noted after each assignment. FaceCancelStore keeps face records
 * taken before colour changes. Its restore puts them back only into faces whose group is still
 * alive by its serial and still holds them, then empties itself.
 */
#include "app/core/material_assign.h"

#include "geometry/change_log.h"
#include "app/core/transform_edit.h"
#include "env/store/material_file.h"
#include "env/config/message_catalogue.h"
#include "platform/ui.h"

#include <algorithm>

namespace {

// Calls `visit` for the group and each group below it, once each.
template <typename Visit> void forEachGroupBelow(D3Group* top, Visit visit) {
    d3ForEachGroupBelow(top, [&](D3Group* g) {
        visit(g);
        return 1;
    });
}

// True means refused, after a stop box captioned with the caller's name; registered numbers run
// from 0 to the material count minus one.
bool refuseUnregistered(int material, const char* caller) {
    if (isRegisteredMaterial(material)) return false;
    uiMessageBox("登録されていないマテリアル番号です：" + std::to_string(material), caller, MbButtons::Ok,
                 MbIcon::Stop);
    return true;
}

void colourFace(D3Face& face, const Rgba& colour) {
    d3NoteFaceLook(&face);
    std::copy(colour.begin(), colour.end(), face.color.begin());
    face.flags |= D3_FACE_COLOR;
}

} // namespace

void FaceCancelStore::save(D3Group* group, D3Face* face) {
    // A face already saved keeps its first record, so restore returns to the colour before a whole
    // series of changes; past CAPACITY, further faces are not saved.
    if (!face) return;
    for (const Saved& s : saved_)
        if (s.face == face) return;
    if (saved_.size() >= CAPACITY) return;
    // Only the D3FaceRecord part of the face is copied; a null group is saved with serial 0 and
    // skipped by restore.
    saved_.push_back({group, group ? group->serial : 0, face, static_cast<const D3FaceRecord&>(*face)});
}

int FaceCancelStore::restore() {
    int restored = 0;
    for (const Saved& s : saved_) {
        // A face is touched only while its group lives and still holds it.
        if (!s.group || !d3IsGroupAlive(s.group, s.groupSerial)) continue;
        for (D3Face& face : s.group->faces)
            if (&face == s.face) {
                d3NoteFaceLook(&face);
                static_cast<D3FaceRecord&>(face) = s.record;
                ++restored;
                break;
            }
    }
    // The store is emptied even of entries that could not be restored.
    saved_.clear();
    if (restored) d3NoteModelChange();
    return restored;
}

bool isRegisteredMaterial(int material) {
    return material >= 0 && material < d3GetMaterialCount();
}

// Returns -1 for an unregistered material, 0 for no group, and otherwise the number of faces left
// without texture coordinates under a textured material: a group of three faces, one with
// coordinates, gives 2.
int AssignGroupMaterial(D3Group* group, int material) {
    if (!group) return 0;
    if (refuseUnregistered(material, "AssignGroupMaterial")) return -1;
    const bool textured = d3GetMaterialTexture(material) > 0;
    int withoutCoordinates = 0;
    forEachGroupBelow(group, [&](D3Group* g) {
        // Every group below takes the material too, so that the file written keeps it there.
        d3SetGroupMaterial(g, material);
        for (D3Face& face : g->faces) {
            d3NoteFaceLook(&face);
            face.flags &= ~D3_FACE_COLOR;
            face.material = material;
            if (textured && !(face.flags & D3_FACE_TEXTURE)) ++withoutCoordinates;
        }
    });
    d3NoteModelChange();
    return withoutCoordinates;
}

int AssignFaceMaterial(D3Face* face, int material) {
    if (!face) return 0;
    if (refuseUnregistered(material, "AssignFaceMaterial")) return -1;
    d3NoteFaceLook(face);
    face->flags &= ~D3_FACE_COLOR;
    face->material = material;
    d3NoteModelChange();
    return 1;
}

void AssignGroupColour(D3Group* group, const Rgba& colour, FaceCancelStore* store) {
    if (!group) return;
    forEachGroupBelow(group, [&](D3Group* g) {
        for (D3Face& face : g->faces) {
            if (store) store->save(g, &face);
            colourFace(face, colour);
        }
    });
    d3NoteModelChange();
}

void AssignFaceColour(D3Face* face, const Rgba& colour) {
    if (!face) return;
    colourFace(*face, colour);
    d3NoteModelChange();
}

void AssignSameColour(const D3Face* reference, D3Group* group, const Rgba& colour, FaceCancelStore* store) {
    if (!reference || !group) return;
    // Taken once: the reference face may be among those recoloured.
    const std::array<float, 4> match = reference->color;
    forEachGroupBelow(group, [&](D3Group* g) {
        for (D3Face& face : g->faces)
            if (face.color == match) {
                if (store) store->save(g, &face);
                colourFace(face, colour);
            }
    });
    d3NoteModelChange();
}

int assignMaterialToSelection(const AssignTarget& target, int material) {
    if (target.mode == 0) return 0;
    // Every mode other than a group, same colour included, goes to the target's face.
    if (target.mode == SELECT_GROUP) return AssignGroupMaterial(target.group, material);
    return AssignFaceMaterial(target.face, material);
}

int assignColourToSelection(const AssignTarget& target, const Rgba& colour, FaceCancelStore* store) {
    switch (target.mode) {
    case SELECT_SAME_COLOUR:
        if (!target.face || !target.group) return 0;
        AssignSameColour(target.face, target.group, colour, store);
        return 1;
    case SELECT_FACE:
        if (!target.face) return 0;
        // Saved as the group's faces are, so that the window can put it back.
        if (store) store->save(target.group, target.face);
        AssignFaceColour(target.face, colour);
        return 1;
    case SELECT_GROUP:
        if (!target.group) return 0;
        AssignGroupColour(target.group, colour, store);
        return 1;
    default:
        return 0;
    }
}

int chooseMaterial(const std::string& name) {
    const int material = d3RegisterMaterial(name);
    // A material that cannot be applied or has no data is reported, and 0 is returned.
    if (!dbApplyMaterial(material) || !d3GetMaterialData(material)) {
        ReportError(-3, name.c_str());
        return 0;
    }
    return material;
}

std::vector<std::string> materialNamesOf(const std::string& file) {
    std::vector<std::string> names;
    // The names are appended into the vector; none read leaves it empty.
    GetMaterialFileMaterialName(file, &names);
    return names;
}
