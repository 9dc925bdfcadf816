#include "geometry/model.h"

#include "state.h"

#include <cstdlib>
#include <new>

namespace d3detail {

ModelState& state() {
    static ModelState model = [] {
        ModelState s;
        s.table.reserve(100);
        return s;
    }();
    return model;
}

} // namespace d3detail

using d3detail::state;

namespace {

void freeModel(bool placeholders) {
    auto& s = state();
    d3detail::modelEmptied();
    // Links point between groups: drop them all before any group goes, so no group is ever freed
    // while another still refers to it.
    for (auto& slot : s.table)
        if (slot.group) slot.group->parents.clear();
    for (auto& slot : s.table)
        if (slot.group) slot.group->children.clear();
    s.liveGroups.clear();
    s.liveLinks.clear();
    ++s.unloggedFrees;
    s.table.clear();
    s.table.shrink_to_fit();
    s.table.reserve(100);
    s.nameCounter = 1;
    s.path.clear();
    d3detail::resetRegistries(placeholders);
}

[[noreturn]] void outOfMemory() {
    std::_Exit(13);
}

} // namespace

int d3Initialize() {
    auto& s = state();
    // The store's images are referred to by the texture registry: release them with it.
    if (s.releaseTextures) s.releaseTextures();
    freeModel(true);
    return 1;
}

void d3Terminate() {
    freeModel(false);
}

void d3SetTextureReleaseHook(std::function<void()> hook) {
    state().releaseTextures = std::move(hook);
}

void d3InstallOutOfMemoryHandler() {
    std::set_new_handler(outOfMemory);
}
