#pragma once
// Giving the selection a material or a colour, by selection mode: the group at the selection's level
// and everything below it, the picked face, or the faces of the picked face's colour. Each group is
// visited once however often it is reached, and the renderer is told that faces changed.

#include "geometry/model.h"

#include <array>
#include <string>
#include <vector>

using Rgba = std::array<float, 4>;

// What a selection gives these functions: its mode (0 for no selection, else SELECT_GROUP,
// SELECT_FACE or SELECT_SAME_COLOUR of transform_edit.h), the group at its level and the picked face.
struct AssignTarget {
    int mode = 0;
    D3Group* group = nullptr;
    D3Face* face = nullptr;
};

// Face records saved before a recolouring, so that a cancelled window can put them back. At most 256
// faces; a face is saved once; faces beyond the bound are recoloured without being saved.
class FaceCancelStore {
public:
    static constexpr std::size_t CAPACITY = 256;

    void save(D3Group* group, D3Face* face);
    // Puts the saved records back into the faces still in their groups; returns how many.
    int restore();
    void clear() { saved_.clear(); }
    std::size_t size() const { return saved_.size(); }

private:
    struct Saved {
        D3Group* group;
        std::uint64_t groupSerial;
        D3Face* face;
        D3FaceRecord record;
    };
    std::vector<Saved> saved_;
};

// Whether `material` is a registered material number (0, the placeholder, included).
bool isRegisteredMaterial(int material);

// Sets the material of the group and of every face below it, and clears their own-colour flag. The
// number of those faces without texture coordinates when the material carries a texture (0 without
// texture); -1, nothing changed and a box shown, for a number outside the registry.
int AssignGroupMaterial(D3Group* group, int material);
// Sets the face's material and clears its own-colour flag. 1; 0 for a null face; -1, nothing changed
// and a box shown, for a number outside the registry.
int AssignFaceMaterial(D3Face* face, int material);
// Colours every face of the group and below (saved in `store` first when given).
void AssignGroupColour(D3Group* group, const Rgba& colour, FaceCancelStore* store = nullptr);
void AssignFaceColour(D3Face* face, const Rgba& colour);
// Colours the faces of the group and below whose colour equals the reference face's exactly.
void AssignSameColour(const D3Face* reference, D3Group* group, const Rgba& colour,
                      FaceCancelStore* store = nullptr);

// By the selection mode: the group for SELECT_GROUP, the face otherwise. Results as above; 0 without
// a selection.
int assignMaterialToSelection(const AssignTarget& target, int material);
int assignColourToSelection(const AssignTarget& target, const Rgba& colour, FaceCancelStore* store = nullptr);

// The material selection window's choice of an entry: registers the name and loads its record from the
// material files. The material number, or 0 after error report -3 when the record cannot be loaded.
int chooseMaterial(const std::string& name);

// The names the material selection window lists: those of `file` (a material directory name such as
// "mat_1.mtl" or a path).
std::vector<std::string> materialNamesOf(const std::string& file);
