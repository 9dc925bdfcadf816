#include "geometry/model.h"

#include "env/config/message_catalogue.h"
#include "platform/ui.h"

#include "state.h"

#include <algorithm>
#include <unordered_map>

namespace {

// Longest chain of groups from `group` downwards (1 for a group without children), remembering each
// answer so that a graph with many shared groups is walked once. Sets `reached` when `target` lies
// below or at `group`.
int heightBelow(const D3Group* group, const D3Group* target, bool& reached,
                std::unordered_map<const D3Group*, int>& memo) {
    if (group == target) reached = true;
    if (auto it = memo.find(group); it != memo.end()) return it->second;
    int height = 0;
    for (const auto& link : group->children)
        height = std::max(height, heightBelow(link->child, target, reached, memo));
    memo[group] = height + 1;
    return height + 1;
}

// Longest chain of groups from a root down to `group` (1 for a root).
int depthAbove(const D3Group* group, std::unordered_map<const D3Group*, int>& memo) {
    if (auto it = memo.find(group); it != memo.end()) return it->second;
    int depth = 0;
    for (const D3Link* link : group->parents)
        depth = std::max(depth, depthAbove(link->parent, memo));
    memo[group] = depth + 1;
    return depth + 1;
}

// Whether `parent` may lead to `child`: both in the model, no cycle, no path longer than the bound.
// Says why not in a box.
bool linkAllowed(D3Group*& parent, D3Group*& child) {
    // A handle of a group no longer in the model counts as missing.
    const auto& live = d3detail::state().liveGroups;
    if (parent && !live.count(parent)) parent = nullptr;
    if (child && !live.count(child)) child = nullptr;
    if (!parent) {
        z3Message(1351);
        return false;
    }
    if (!child) {
        z3Message(1352);
        return false;
    }
    if (parent == child) {
        z3Message(1353);
        return false;
    }
    bool cycle = false;
    std::unordered_map<const D3Group*, int> below;
    const int height = heightBelow(child, parent, cycle, below);
    if (cycle) {
        z3Message(1354, child->name, parent->name);
        return false;
    }
    std::unordered_map<const D3Group*, int> above;
    const int pairs = depthAbove(parent, above) + height;
    // Every walk over the graph (traversal, deletion, picking paths) recurses once per level; a bound
    // on the depth keeps those walks, and the paths they build, finite and small.
    if (pairs > D3_MAX_PATH_PAIRS) {
        uiMessageBox("リンクするとグループの階層が" + std::to_string(pairs) + "段になり、上限の" +
                         std::to_string(D3_MAX_PATH_PAIRS) +
                         "段を超えるためリンクできません。\n親:" + parent->name + "\n子:" + child->name,
                     "D3dml : d3CreateLink()", MbButtons::Ok, MbIcon::Stop);
        return false;
    }
    return true;
}

} // namespace

D3Link* d3CreateLink(D3Group* parent, D3Group* child) {
    if (!linkAllowed(parent, child)) return nullptr;
    auto link = std::make_unique<D3Link>();
    link->parent = parent;
    link->child = child;
    link->serial = d3detail::state().nextSerial++;
    D3Link* handle = link.get();
    d3detail::state().liveLinks.emplace(handle, handle->serial);
    child->parents.push_back(handle);
    parent->children.push_back(std::move(link));
    d3detail::logLinkMade(handle);
    return handle;
}

int d3SetLinkChild(D3Link* link, D3Group* child) {
    if (!link || !d3detail::state().liveLinks.count(link)) return 0;
    D3Group* parent = link->parent;
    if (!linkAllowed(parent, child)) return 0;
    D3Group* oldChild = link->child;
    int oldIndex = -1;
    if (oldChild) {
        auto& parents = oldChild->parents;
        auto ref = std::find(parents.begin(), parents.end(), link);
        if (ref != parents.end()) {
            oldIndex = static_cast<int>(ref - parents.begin());
            parents.erase(ref);
        }
    }
    link->child = child;
    child->parents.push_back(link);
    d3detail::logLinkChild(link, oldChild, oldIndex);
    return 1;
}

int d3DeleteLink(D3Link* link) {
    auto& live = d3detail::state().liveLinks;
    if (!live.count(link)) return 0;
    auto& children = link->parent->children;
    auto owned = std::find_if(children.begin(), children.end(),
                              [link](const std::unique_ptr<D3Link>& l) { return l.get() == link; });
    if (owned == children.end()) return 0;
    int parentIndex = -1;
    if (link->child) {
        auto& parents = link->child->parents;
        auto ref = std::find(parents.begin(), parents.end(), link);
        if (ref != parents.end()) {
            parentIndex = static_cast<int>(ref - parents.begin());
            parents.erase(ref);
        }
    }
    live.erase(link);
    const int childIndex = static_cast<int>(owned - children.begin());
    std::unique_ptr<D3Link> taken = std::move(*owned);
    children.erase(owned);
    // An open change log keeps the link for undo; else it is freed here.
    if (d3detail::keepDeletedLink(std::move(taken), childIndex, parentIndex)) ++d3detail::state().unloggedFrees;
    return 1;
}
