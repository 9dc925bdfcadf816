// Regeneration of the groups that generators made from the scene time: when another time is shown,
// each is rebuilt in place (same group, name, position and links) by running its statement again.
#include "scenefile/generators.h"

#include "env/config/message_catalogue.h"
#include "geometry/model.h"
#include "scenefile/reader.h"

#include "writer_state.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <string>
#include <vector>

namespace {

bool namesGenerator(const std::string& source) { return !source.empty() && source.find('.') == std::string::npos; }

bool hasTimeParameter(const I3GeneratorRecord& record) {
    return std::find(record.types.begin(), record.types.end(), I3ParamType::Time) != record.types.end();
}

bool regenerable(const D3Group* g) {
    return g->type == D3_GROUP_FILE && namesGenerator(g->source) && !g->children.empty() && g->children[0]->child &&
           g->children[0]->child->type == D3_GROUP_ORDINARY;
}

// The statement that makes the group again under `name`, its stored arguments quoted where the
// reader would otherwise split them.
std::string regenerationStatement(const std::string& name, const D3Group* g) {
    std::string text = name + "=FILE(" + i3QuoteIfNeeded(g->source);
    if (const D3StatementCopy* st = d3GetGroupStatement(g))
        for (std::size_t i = 1; i < st->args.size(); ++i) text += "," + i3QuoteIfNeeded(st->args[i].text);
    return text + ");";
}

// Puts the content of the freshly read container under the old group in place of the old content.
void swapContent(D3Group* old, D3Group* fresh) {
    D3Link* oldLink = old->children[0].get();
    D3Group* oldChild = oldLink->child;
    D3Link* freshLink = fresh->children[0].get();
    D3Group* newChild = freshLink->child;
    const std::string name = oldChild->name;
    if (!d3SetLinkChild(oldLink, newChild)) return;
    d3DeleteLink(freshLink);
    d3DeleteGroupAll(fresh);
    d3DeleteGroupUnshared(oldChild);
    newChild->name = name;
}

} // namespace

int i3RegenerateTimeGroups() {
    // Without a group made by a generator there is nothing to run, and no table to ask for.
    std::vector<D3Group*> candidates;
    d3ForEachGroup([&](D3Group* g) {
        if (regenerable(g)) candidates.push_back(g);
        return 1;
    });
    if (candidates.empty()) return 0;
    if (!i3ReadExtTable()) {
        z3Message(1310);
        return -1;
    }
    // Held with their serials, not by slot: deleting the old content moves groups between slots.
    std::vector<std::pair<D3Group*, std::uint64_t>> marked;
    for (D3Group* g : candidates) {
        const I3GeneratorRecord* record = i3FindGenerator(g->source);
        if (!record) {
            z3Message(3371, g->source);
            continue;
        }
        if (!hasTimeParameter(*record)) continue;
        marked.emplace_back(g, g->serial);
    }
    for (const auto& [g, serial] : marked) {
        if (!d3IsGroupAlive(g, serial) || !regenerable(g)) continue;
        const std::string name = d3NewGroupName();
        const std::string statement = regenerationStatement(name, g);
        D3Group* fresh = i3RunStatement(statement) == 1 ? d3FindGroup(name) : nullptr;
        if (!fresh || fresh->children.empty() || !fresh->children[0]->child) {
            if (fresh) d3DeleteGroupAll(fresh);
            z3Message(1370, statement);
            continue;
        }
        swapContent(g, fresh);
    }
    return static_cast<int>(marked.size());
}
