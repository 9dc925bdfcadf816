#include "geometry/model.h"


#include "state.h"

#include <algorithm>
#include <array>
#include <cmath>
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

// Whether the group's box is still its box after `gone` left: each extreme that a point of the face
// reached is reached by a point of a face left. The search stops as soon as all are found, so removing
// a face from a large group seldom goes over the whole group (a flat ground's faces all reach its
// lowest and highest z, the first face left settles those).
bool boxStillHolds(const D3Group& group, const D3Face& gone) {
    const D3Box& box = group.box;
    auto reached = [&box](const D3Point& p) {
        return std::array<bool, 6>{p.x == box.xmin, p.x == box.xmax, p.y == box.ymin,
                                   p.y == box.ymax, p.z == box.zmin, p.z == box.zmax};
    };
    std::array<bool, 6> open{};
    for (const D3Point& p : gone.points) {
        if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z)) return false;
        const std::array<bool, 6> r = reached(p);
        for (int i = 0; i < 6; ++i)
            open[i] = open[i] || r[i];
    }
    int missing = static_cast<int>(std::count(open.begin(), open.end(), true));
    for (const D3Face& face : group.faces) {
        if (missing == 0) break;
        for (const D3Point& p : face.points) {
            const std::array<bool, 6> r = reached(p);
            for (int i = 0; i < 6; ++i) {
                if (open[i] && r[i]) {
                    open[i] = false;
                    --missing;
                }
            }
            if (missing == 0) break;
        }
    }
    return missing == 0;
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
    const bool boxHolds = boxStillHolds(*group, *taken);
    // An open change log keeps the face, with its place, for undo; else it is freed.
    d3detail::faceRemoved(group, before, std::move(taken));
    d3NoteModelChange();
    if (!boxHolds) d3RecomputeGroupBox(group);
    return 1;
}

int d3RemoveFaces(D3Group* group, std::span<const D3Face* const> faces) {
    if (!group || faces.empty()) return 0;
    const std::unordered_set<const D3Face*> gone(faces.begin(), faces.end());
    // One walk: each face is taken out with the face then before it, as d3RemoveFace takes one, so an
    // open change log keeps it for undo; the box is recomputed once.
    int removed = 0;
    D3Face* before = nullptr;
    for (D3Face* face = group->faces.front(); face;) {
        D3Face* next = face->next();
        if (gone.count(face) > 0) {
            std::unique_ptr<D3Face> taken = group->faces.take(face, nullptr, before);
            d3detail::faceRemoved(group, before, std::move(taken));
            ++removed;
        } else {
            before = face;
        }
        face = next;
    }
    if (removed == 0) return 0;
    d3NoteModelChange();
    d3RecomputeGroupBox(group);
    return removed;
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
