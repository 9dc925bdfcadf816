#include "geometry/model.h"

#include "state.h"

#include <algorithm>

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

D3Face* D3FaceList::insertAfter(D3Face* after, std::unique_ptr<D3Face> face) {
    std::unique_ptr<D3Face>& link = after ? after->next_ : head_;
    face->next_ = std::move(link);
    link = std::move(face);
    ++size_;
    return link.get();
}

std::unique_ptr<D3Face> D3FaceList::take(const D3Face* face, D3Face** before, D3Face* after) {
    if (!face) return nullptr;
    std::unique_ptr<D3Face>* link = after ? &after->next_ : &head_;
    D3Face* previous = after;
    if (link->get() != face) {
        link = &head_;
        previous = nullptr;
        while (*link && link->get() != face) {
            previous = link->get();
            link = &(*link)->next_;
        }
        if (!*link) return nullptr;
    }
    std::unique_ptr<D3Face> taken = std::move(*link);
    *link = std::move(taken->next_);
    --size_;
    if (before) *before = previous;
    return taken;
}

void D3FaceList::swap(D3FaceList& other) noexcept {
    std::swap(head_, other.head_);
    std::swap(size_, other.size_);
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
    D3Face* added = group->faces.pushFront(std::move(face));
    d3detail::faceAdded(group, added);
    return added;
}

// Whether a point of the face lies on the box: only then can the box shrink when the face goes, so a
// face inside it is removed without going over the group's other faces.
bool onBoxEdge(const D3Box& box, const D3Face& face) {
    for (const D3Point& p : face.points)
        if (p.x == box.xmin || p.x == box.xmax || p.y == box.ymin || p.y == box.ymax || p.z == box.zmin ||
            p.z == box.zmax || p.x != p.x || p.y != p.y || p.z != p.z)
            return true;
    return false;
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
    D3Face* before = nullptr;
    std::unique_ptr<D3Face> taken = group->faces.take(face, &before);
    if (!taken) return 0;
    const bool edge = onBoxEdge(group->box, *taken);
    // An open change log keeps the face, with its place, for undo; else it is freed.
    d3detail::faceRemoved(group, before, std::move(taken));
    d3NoteModelChange();
    if (edge) d3RecomputeGroupBox(group);
    return 1;
}

int d3RemoveAllFaces(D3Group* group) {
    if (!group) return 0;
    D3FaceList taken;
    taken.swap(group->faces);
    d3detail::facesRemoved(group, taken);
    d3NoteModelChange();
    d3RecomputeGroupBox(group);
    return 1;
}

const D3Point* d3GetFaceVertex(const D3Face* face, int* count) {
    if (count) *count = face ? face->count() : 0;
    return face ? face->points.data() : nullptr;
}
