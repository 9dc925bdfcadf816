#pragma once
// The geometry model's process-wide state, shared by its source files.

#include "geometry/model.h"
#include "geometry/transform.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace d3detail {

struct TableSlot {
    std::unique_ptr<D3Group> group;
    int state = D3_SLOT_LIVE;
};

struct MaterialEntry {
    std::string name;
    std::unique_ptr<D3Material> data;
    int texture = 0;
};

struct TextureEntry {
    std::string name;
    RgbaImage* data = nullptr; // owned by the data store
};

struct ModelState {
    std::vector<TableSlot> table;
    // Deques: a name handed out as const char* stays put when later entries are appended.
    std::deque<MaterialEntry> materials;
    std::deque<TextureEntry> textures;
    int nameCounter = 1;
    std::function<void()> releaseTextures;
    D3Path path; // the traversal path while a traversal runs
    // Records in the model by address, with their serials: handles are checked here before anything
    // reads through them.
    std::unordered_map<const D3Group*, std::uint64_t> liveGroups;
    std::unordered_map<const D3Link*, std::uint64_t> liveLinks;
    // Never reset: a handle from before d3Initialize must not match a record made after it.
    std::uint64_t nextSerial = 1;
    // Counts changes to what is drawn (faces, group and registry attributes); never reset, so that a
    // cache keyed on it cannot match a model made after d3Initialize.
    std::uint64_t revision = 1;
    // Counts records freed while no change log was open (and every emptying of the model): a log made
    // before such a free may hold handles to freed records and must not be replayed.
    std::uint64_t unloggedFrees = 0;
};

ModelState& state();

// Registry placeholders: entry 0 of each registry.
inline const char* const MATERIAL_PLACEHOLDER = "undefined ";
inline const char* const TEXTURE_PLACEHOLDER = "undefined";

// The change log's side of the model's functions (change_log.cpp). Each does nothing without an open
// log; the `keep` functions take the record when a log is open and hand it back otherwise (to be freed).
bool logOpen();
// The model is being emptied: an open log refers to records about to go.
void modelEmptied();
void logLinkMade(D3Link* link);
std::unique_ptr<D3Link> keepDeletedLink(std::unique_ptr<D3Link> link, int childIndex, int parentIndex);
void logLinkChild(D3Link* link, D3Group* oldChild, int oldIndex);
void logGroupMade(D3Group* group);
std::unique_ptr<D3Group> keepDeletedGroup(std::unique_ptr<D3Group> group, int slot, bool hole);
void logMatrix(D3Link* link);
// Faces. One just put at the head of the group's list; one taken out of it (it stood right after
// `before`, null: at the head), which an open log keeps and which is freed here otherwise; every face
// of a group taken out at once (handed over in `faces`, emptied here). A batch removal unlinks its
// faces itself and hands each over with the face before it, then recomputes the box once.
void faceAdded(D3Group* group, D3Face* face);
void faceRemoved(D3Group* group, D3Face* before, std::unique_ptr<D3Face> face);
void facesRemoved(D3Group* group, D3FaceList& faces);

// The group out of the table as a deletion takes it: a hole in its slot, or the last slot moved into
// its place (delete.cpp; the change log takes groups out the same way).
std::unique_ptr<D3Group> takeOutOfTable(D3Group* group, bool hole);

// Empties both registries; with `placeholders` registers entry 0 again.
void resetRegistries(bool placeholders);

} // namespace d3detail
