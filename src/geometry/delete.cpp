#include "geometry/model.h"

#include "platform/ui.h"

#include "state.h"

using d3detail::state;

// The group out of the table as a deletion takes it: a hole, or the last slot moved into its place.
std::unique_ptr<D3Group> d3detail::takeOutOfTable(D3Group* group, bool hole) {
    auto& table = state().table;
    const int slot = group->index;
    std::unique_ptr<D3Group> owned = std::move(table[slot].group);
    state().liveGroups.erase(group);
    if (hole) {
        table[slot].state = D3_SLOT_HOLE;
    } else {
        const int last = static_cast<int>(table.size()) - 1;
        if (slot != last) {
            table[slot] = std::move(table[last]);
            if (table[slot].group) table[slot].group->index = slot;
        }
        table.pop_back();
    }
    return owned;
}

namespace {

bool inTable(const D3Group* group) {
    if (!state().liveGroups.count(group)) return false;
    const auto& table = state().table;
    return group->index >= 0 && group->index < static_cast<int>(table.size()) &&
           table[group->index].group.get() == group;
}

// Deletes the links to the group's parents; then removes a group without children from the table,
// either moving the last slot into its place or leaving a hole.
int deleteGroup(D3Group* group, bool leaveHole) {
    if (!inTable(group)) return 0;
    while (!group->parents.empty())
        d3DeleteLink(group->parents.back());
    if (!group->children.empty()) return 1; // stays, as a root
    const int slot = group->index;
    std::unique_ptr<D3Group> owned = d3detail::takeOutOfTable(group, leaveHole);
    // An open change log keeps the group for undo; else it goes with its faces, strings and slots.
    if (d3detail::keepDeletedGroup(std::move(owned), slot, leaveHole)) ++state().unloggedFrees;
    return 1;
}

int deleteAll(D3Group* group, bool leaveHole) {
    if (!inTable(group)) return 0;
    // Deleting a child removes its link from this list, so the front is always a child still to go.
    while (!group->children.empty()) {
        D3Link* link = group->children.front().get();
        if (!deleteAll(link->child, leaveHole)) d3DeleteLink(link);
    }
    return deleteGroup(group, leaveHole);
}

} // namespace

int d3DeleteGroup(D3Group* group) {
    return deleteGroup(group, false);
}

int d3DeleteGroupAll(D3Group* group) {
    return deleteAll(group, false);
}

int d3MarkDeleteGroupAll(D3Group* group) {
    return deleteAll(group, true);
}

int d3DeleteGroupUnshared(D3Group* group) {
    if (!inTable(group)) return 0;
    while (!group->children.empty()) {
        D3Link* link = group->children.front().get();
        if (link->child->parentCount() > 1)
            d3DeleteLink(link);
        else if (!d3DeleteGroupUnshared(link->child))
            d3DeleteLink(link);
    }
    return d3DeleteGroup(group);
}

namespace {

// "1[source] [2]arg2; [3]arg3;": the file and the further arguments of its FILE statement.
std::string describeFile(const D3Group* group) {
    std::string text = "1[" + group->source + "]";
    if (const D3StatementCopy* statement = d3GetGroupStatement(group))
        for (std::size_t i = 1; i < statement->args.size(); ++i)
            text += " [" + std::to_string(i + 1) + "]" + statement->args[i].text + ";";
    return text;
}

} // namespace

int DeleteGhosts(D3Group* group) {
    if (!inTable(group)) return 0;
    int sum = 0;
    // The list changes whenever something below was removed: start over from its first link.
    for (std::size_t i = 0; i < group->children.size();) {
        const int removed = DeleteGhosts(group->children[i]->child);
        if (removed > 0) {
            sum += removed;
            i = 0;
        } else {
            ++i;
        }
    }
    if (sum > 0 && group->type == D3_GROUP_FILE)
        uiMessageBox("ファイル(" + describeFile(group) + ")の中に(" + std::to_string(sum) +
                         ")の幽霊がいます。\r\n別途削除して下さい。",
                     "DeleteGhosts");
    if (group->children.empty() && group->faces.empty() && !group->parents.empty()) {
        d3DeleteGroupAll(group);
        ++sum;
    }
    return sum;
}
