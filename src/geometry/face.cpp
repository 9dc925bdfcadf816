#include "geometry/model.h"

#include "geometry/change_log.h"

#include "state.h"

#include <algorithm>
#include <unordered_set>

// ---------------------------------------------------------------------------------------------------
// D3FaceList

D3Face* D3FaceList::pushFront(std::unique_ptr<D3Face> face) {
    face->next_ = std::move(head_);
    head_ = std::move(face);
    ++size_;
    return head_.get();
}

bool D3FaceList::remove(const D3Face* face) {
    if (!face) return false;
    std::unique_ptr<D3Face>* link = &head_;
    while (*link && link->get() != face)
        link = &(*link)->next_;
    if (!*link) return false;
    std::unique_ptr<D3Face> removed = std::move(*link);
    *link = std::move(removed->next_);
    --size_;
    return true;
}

void D3FaceList::clear() {
    // One face at a time: letting the chain free itself would recurse once per face.
    while (head_)
        head_ = std::move(head_->next_);
    size_ = 0;
}

// ---------------------------------------------------------------------------------------------------
// Faces of a group

namespace {

void widen(D3Box& box, const D3Point& p) {
    if (!box.valid) {
        box = {p.x, p.x, p.y, p.y, p.z, p.z, true};
        return;
    }
    box.xmin = std::min(box.xmin, p.x);
    box.xmax = std::max(box.xmax, p.x);
    box.ymin = std::min(box.ymin, p.y);
    box.ymax = std::max(box.ymax, p.y);
    box.zmin = std::min(box.zmin, p.z);
    box.zmax = std::max(box.zmax, p.z);
}

D3Face* addOwned(D3Group* group, std::unique_ptr<D3Face> face) {
    for (const D3Point& p : face->points)
        widen(group->box, p);
    d3NoteModelChange();
    return group->faces.pushFront(std::move(face));
}

} // namespace

void d3InitFace(D3FaceRecord& face) {
    face = D3FaceRecord{};
}

void d3InitVertex(D3Point* points, int n) {
    if (!points) return;
    for (int i = 0; i < n; ++i)
        points[i] = D3Point{};
}

D3Face* d3AddFace(D3Group* group, const D3FaceRecord& face) {
    if (!group) return nullptr;
    return addOwned(group, std::make_unique<D3Face>(face));
}

D3Face* d3AddFace(D3Group* group, D3FaceRecord&& face) {
    if (!group) return nullptr;
    return addOwned(group, std::make_unique<D3Face>(std::move(face)));
}

D3Face* d3AddFace(D3Group* group, const D3FaceRecord& face, std::span<const D3Point> points) {
    if (!group) return nullptr;
    auto copy = std::make_unique<D3Face>();
    static_cast<D3FaceRecord&>(*copy) = face;
    copy->points.assign(points.begin(), points.end());
    return addOwned(group, std::move(copy));
}

D3Face* d3AddConcaveFace(D3Group* group, const D3FaceRecord& face) {
    D3Face* copy = d3AddFace(group, face);
    if (copy) copy->shape = D3_SHAPE_CONCAVE;
    return copy;
}

D3Face* d3AddConcaveFace(D3Group* group, const D3FaceRecord& face, std::span<const D3Point> points) {
    D3Face* copy = d3AddFace(group, face, points);
    if (copy) copy->shape = D3_SHAPE_CONCAVE;
    return copy;
}

void d3RecomputeGroupBox(D3Group* group) {
    if (!group) return;
    group->box = D3Box{};
    for (const D3Face& face : group->faces)
        for (const D3Point& p : face.points)
            widen(group->box, p);
}

int d3RemoveFace(D3Group* group, const D3Face* face) {
    if (!group) return 0;
    // A freed face cannot be put back: no change log may read it again.
    d3detail::forgetFace(face);
    if (!group->faces.remove(face)) return 0;
    ++d3detail::state().unloggedFrees;
    d3NoteModelChange();
    d3RecomputeGroupBox(group);
    return 1;
}

int d3RemoveFaces(D3Group* group, std::span<const D3Face* const> faces) {
    if (!group || faces.empty()) return 0;
    if (d3ChangeLogOpen()) {
        int freed = 0;
        for (const D3Face* face : faces)
            freed += d3RemoveFace(group, face);
        return freed;
    }
    const std::unordered_set<const D3Face*> gone(faces.begin(), faces.end());
    const int freed = group->faces.removeIf([&](const D3Face* face) { return gone.count(face) > 0; });
    if (freed == 0) return 0;
    ++d3detail::state().unloggedFrees;
    d3NoteModelChange();
    d3RecomputeGroupBox(group);
    return freed;
}

int d3RemoveAllFaces(D3Group* group) {
    if (!group) return 0;
    for (const D3Face& face : group->faces)
        d3detail::forgetFace(&face);
    if (!group->faces.empty()) ++d3detail::state().unloggedFrees;
    group->faces.clear();
    d3NoteModelChange();
    d3RecomputeGroupBox(group);
    return 1;
}

const D3Point* d3GetFaceVertex(const D3Face* face, int* count) {
    if (count) *count = face ? face->count() : 0;
    return face ? face->points.data() : nullptr;
}
