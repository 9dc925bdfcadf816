/*
 * Keeps the group table: a vector of slots, each owning one heap group and holding a slot state.
 * It answers lookups and walks over that table through the shared model state. Creating a group
 * gives it its slot number and a serial from the counter that links also draw on. It then records
 * the pair in the live-group map that d3IsGroupAlive tests. Walks go by index over the table, or
 * depth first over links with a visited set. The accessors step through link lists, faces and
 * attribute slots, and the setters note look and model changes around their writes.
 */
#include "geometry/model.h"

#include "geometry/change_log.h"

#include "state.h"

#include <algorithm>
#include <vector>
#include <unordered_set>

using d3detail::state;

D3Group* d3CreateGroup(const std::string& name, int type, const std::string& source) {
    auto& table = state().table;
    auto group = std::make_unique<D3Group>();
    group->name = name;
    group->source = source;
    group->type = type;
    // Read before the push, so the index is the slot the group is about to take: with 4 slots in
    // the table the new group gets index 4.
    group->index = static_cast<int>(table.size());
    group->serial = state().nextSerial++;
    D3Group* handle = group.get();
    // The map holds the serial beside the address, so a group later allocated at this same address
    // fails the serial test for a handle taken now.
    state().liveGroups.emplace(handle, handle->serial);
    table.push_back({std::move(group), D3_SLOT_LIVE});
    d3detail::logGroupMade(handle);
    return handle;
}

D3Group* d3CopyGroup(const D3Group* group) {
    if (!group) return nullptr;
    // The copy is a fresh group with its own slot and serial; no links are copied, so it starts as
    // a root.
    D3Group* copy = d3CreateGroup(group->name, group->type, group->source);
    copy->material = group->material;
    copy->texture = group->texture;
    // Each face goes to the head of the copy, so the copy lists them oldest first.
    for (const D3Face& face : group->faces)
        d3AddFace(copy, static_cast<const D3FaceRecord&>(face));
    return copy;
}

bool d3IsGroupAlive(const D3Group* group, std::uint64_t serial) {
    const auto& live = state().liveGroups;
    auto it = live.find(group);
    return it != live.end() && it->second == serial;
}

bool d3IsLinkAlive(const D3Link* link, std::uint64_t serial) {
    const auto& live = state().liveLinks;
    auto it = live.find(link);
    return it != live.end() && it->second == serial;
}

D3Group* d3FindGroup(const std::string& name) {
    for (const auto& slot : state().table)
        if (slot.state == D3_SLOT_LIVE && slot.group && slot.group->name == name) return slot.group.get();
    return nullptr;
}

namespace {

int forEach(const D3GroupCallback& callback, bool rootsOnly) {
    auto& table = state().table;
    // By index and with the size read on every step: a marking deletion inside the callback leaves
    // holes, and a group created there is appended.
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].state != D3_SLOT_LIVE || !table[i].group) continue;
        D3Group* group = table[i].group.get();
        if (rootsOnly && !group->isRoot()) continue;
        // A zero from the callback ends the walk at once and is passed on as 0.
        if (!callback(group)) return 0;
    }
    return 1;
}

} // namespace

int d3ForEachGroup(const D3GroupCallback& callback) {
    return forEach(callback, false);
}

int d3ForEachRootGroup(const D3GroupCallback& callback) {
    return forEach(callback, true);
}

std::vector<D3Group*> d3GetRootGroups() {
    std::vector<D3Group*> roots;
    // The lambda always returns 1, so the walk never stops early and every root is gathered.
    forEach(
        [&](D3Group* g) {
            roots.push_back(g);
            return 1;
        },
        true);
    return roots;
}

int d3ForEachGroupBelow(D3Group* top, const D3GroupCallback& callback) {
    if (!top) return 1;
    std::unordered_set<const D3Group*> done;
    std::vector<D3Group*> stack{top};
    while (!stack.empty()) {
        D3Group* g = stack.back();
        stack.pop_back();
        // A group shared below twice is met twice: visited once.
        if (!done.insert(g).second) continue;
        if (!callback(g)) return 0;
        // Children are pushed last first, so the first child is popped next and the walk runs
        // depth first in creation order; links with a null child are skipped.
        for (auto it = g->children.rbegin(); it != g->children.rend(); ++it)
            if ((*it)->child) stack.push_back((*it)->child);
    }
    return 1;
}

int d3CountGroups() {
    const auto& table = state().table;
    // Only live slots holding a group count, so holes and regenerating slots make this smaller
    // than d3GroupTableSize.
    return static_cast<int>(std::count_if(table.begin(), table.end(), [](const d3detail::TableSlot& slot) {
        return slot.state == D3_SLOT_LIVE && slot.group;
    }));
}

int d3GroupTableSize() {
    return static_cast<int>(state().table.size());
}

D3Group* d3GetGroupAt(int slot) {
    const auto& table = state().table;
    if (slot < 0 || slot >= static_cast<int>(table.size())) return nullptr;
    // The slot's pointer is returned whatever the slot state; it is null only when the slot holds
    // no group.
    return table[slot].group.get();
}

int d3GetGroupSlotState(int slot) {
    const auto& table = state().table;
    if (slot < 0 || slot >= static_cast<int>(table.size())) return -1;
    return table[slot].state;
}

int d3SetGroupSlotState(int slot, int slotState) {
    auto& table = state().table;
    if (slot < 0 || slot >= static_cast<int>(table.size()) || !table[slot].group) return 0;
    // Only these two states can be set here; this function never makes a hole.
    if (slotState != D3_SLOT_LIVE && slotState != D3_SLOT_REGENERATING) return 0;
    table[slot].state = slotState;
    return 1;
}

std::string d3NewGroupName() {
    auto& s = state();
    for (;;) {
        // The counter advances on every try, taken names included. With the counter at 1 and GRP1
        // in use, this returns GRP2 and leaves the counter at 3.
        std::string name = "GRP" + std::to_string(s.nameCounter++);
        if (!d3FindGroup(name)) return name;
    }
}

long d3RenumberGroups() {
    long saved = 0;
    auto& table = state().table;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].state != D3_SLOT_LIVE || !table[i].group) continue;
        std::string name = "G" + std::to_string(i);
        // Old length minus new length. A group named GRP12 in slot 3 becomes G3 and adds 3; a
        // shorter old name lowers the sum, possibly below zero.
        saved += static_cast<long>(table[i].group->name.size()) - static_cast<long>(name.size());
        table[i].group->name = std::move(name);
    }
    return saved;
}

// ---------------------------------------------------------------------------------------------------
// Accessors

namespace {

// A null previous gives the first element. Otherwise the list is scanned for previous, so stepping
// through n links costs about n squared comparisons. A previous that is last or absent gives null.
template <typename List, typename Get> D3Link* nextIn(const List& list, const D3Link* previous, Get get) {
    if (!previous) return list.empty() ? nullptr : get(list.front());
    for (std::size_t i = 0; i + 1 < list.size(); ++i)
        if (get(list[i]) == previous) return get(list[i + 1]);
    return nullptr;
}

// Adapts the owning children vector and the plain parents vector to the one nextIn template.
D3Link* ownedLink(const std::unique_ptr<D3Link>& link) {
    return link.get();
}
D3Link* plainLink(D3Link* link) {
    return link;
}

} // namespace

D3Link* d3FirstChildLink(const D3Group* group) {
    return d3NextChildLink(group, nullptr);
}

D3Link* d3NextChildLink(const D3Group* group, const D3Link* previous) {
    return group ? nextIn(group->children, previous, ownedLink) : nullptr;
}

D3Link* d3FirstParentLink(const D3Group* group) {
    return d3NextParentLink(group, nullptr);
}

D3Link* d3NextParentLink(const D3Group* group, const D3Link* previous) {
    return group ? nextIn(group->parents, previous, plainLink) : nullptr;
}

D3Face* d3FirstFace(const D3Group* group) {
    // The list's head is the group's newest face.
    return group ? group->faces.front() : nullptr;
}

D3Face* d3NextFace(const D3Face* face) {
    return face ? face->next() : nullptr;
}

const char* d3GetGroupName(const D3Group* group) {
    return group ? group->name.c_str() : nullptr;
}

D3Attribute* d3GetGroupAttribute(const D3Group* group, int slot) {
    if (!group || slot < 0 || slot >= D3_ATTRIBUTE_SLOTS) return nullptr;
    return group->slots[slot].get();
}

int d3SetGroupAttribute(D3Group* group, int slot, std::unique_ptr<D3Attribute> value) {
    if (!group || slot < 0 || slot >= D3_ATTRIBUTE_SLOTS) return 0;
    group->slots[slot] = std::move(value);
    return 1;
}

std::unique_ptr<D3Attribute> d3TakeGroupAttribute(D3Group* group, int slot) {
    if (!group || slot < 0 || slot >= D3_ATTRIBUTE_SLOTS) return nullptr;
    return std::move(group->slots[slot]);
}

D3StatementCopy* d3GetGroupStatement(const D3Group* group) {
    // The dynamic_cast gives null both for an empty slot and for a slot holding another attribute
    // type.
    return dynamic_cast<D3StatementCopy*>(d3GetGroupAttribute(group, D3_SLOT_STATEMENT));
}

D3StringList* d3GetGroupStrings(const D3Group* group) {
    return dynamic_cast<D3StringList*>(d3GetGroupAttribute(group, D3_SLOT_STRINGS));
}

int d3AppendGroupString(D3Group* group, const std::string& text) {
    if (!group) return 0;
    auto& slot = group->slots[D3_SLOT_STRINGS];
    // The look is noted only when the append can go ahead, on an empty slot or a string list. A
    // slot holding another type is left untouched and ends in the failed cast below, returning 0.
    if (!slot || dynamic_cast<D3StringList*>(slot.get())) d3NoteGroupLook(group);
    if (!slot) slot = std::make_unique<D3StringList>();
    auto* list = dynamic_cast<D3StringList*>(slot.get());
    if (!list) return 0;
    list->strings.push_back(text);
    return 1;
}

int d3SetGroupMaterial(D3Group* group, int material) {
    // The range is checked against the registry's live count, so 0, the placeholder, is accepted
    // and clears. The look is noted before the value changes and the model revision after.
    if (!group || material < 0 || material >= d3GetMaterialCount()) return 0;
    d3NoteGroupLook(group);
    group->material = material;
    d3NoteModelChange();
    return 1;
}

int d3SetGroupTexture(D3Group* group, int texture) {
    if (!group || texture < 0 || texture >= d3GetTextureCount()) return 0;
    d3NoteGroupLook(group);
    group->texture = texture;
    d3NoteModelChange();
    return 1;
}
