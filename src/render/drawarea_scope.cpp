#include "render/drawarea_scope.h"

#include "render/binding.h"

G3DrawareaScope::G3DrawareaScope(Wg3Surface* surface) : target_(surface), previous_(wg3GetCurrentSurface()) {
    ok_ = surface && wg3HasPair(surface) && wg3AssignDrawarea(surface) != 0;
}

G3DrawareaScope::~G3DrawareaScope() {
    // A surface removed inside the scope (its window closed) has nothing to come back to.
    if (previous_ && previous_ != target_ && wg3HasPair(previous_)) wg3AssignDrawarea(previous_);
}
