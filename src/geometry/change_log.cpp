/*
 * Records the model edits made while a change log is open, so they can later be undone and redone
 * as one step. Structural changes come in through the d3detail hooks and become Ops; removed
 * links, groups and faces are owned by their Op while they are out of the model. Matrices, looks
 * and whole face records are noted by pointer on their first change only. Their "after" values are
 * read when the log closes. undo applies the before values and then replays the Ops newest first;
 * redo replays the Ops oldest first and then applies the after values. Faces freed without a log
 * advance an epoch, which blocks replay.
 */
#include "geometry/change_log.h"

#include "state.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

using d3detail::state;

// A snapshot of the look fields. Faces fill material, texture, flags and color; groups fill
// material, texture, type and strings. The rest keep their defaults, so comparisons in empty()
// never see a difference in them.
struct D3ChangeLog::Look {
    int material = 0;
    int texture = 0;
    std::uint32_t flags = 0;
    std::array<float, 4> color{};
    int type = 0;
    std::optional<std::vector<std::string>> strings; // a group's GROUP arguments, when it has a list
};

// One face whose points (whole record) changed. Replaying it also marks the group, so that group's
// box is recomputed.
struct D3ChangeLog::Shape {
    D3Group* group = nullptr; // whose box follows the points
    D3FaceRecord before, after;
};

// One structural change. Which fields matter depends on `kind`. Each owned pointer passes between
// the model and the Op as undo and redo alternate, so exactly one side holds the record at a time.
struct D3ChangeLog::Op {
    enum Kind { LinkMade, LinkGone, LinkChild, GroupMade, GroupGone, FaceMade, FaceGone, FacesGone } kind = LinkMade;
    D3Link* link = nullptr;
    D3Group* group = nullptr;
    D3Group* oldChild = nullptr; // LinkChild: where the link led before
    D3Group* newChild = nullptr;
    int childIndex = -1;  // the link's place in its parent's children
    int parentIndex = -1; // its place in its child's parents (LinkChild: in the old child's)
    int newIndex = -1;    // LinkChild: its place in the new child's parents
    int slot = -1;        // the group's slot in the table
    bool hole = false;    // the deletion left a hole instead of moving the last slot in
    D3Face* face = nullptr;
    D3Face* before = nullptr; // the face the face stands after in its group's list (null: the head)
    // The record while it is out of the model: deleted ones after the change, made ones after undo.
    std::unique_ptr<D3Link> ownedLink;
    std::unique_ptr<D3Group> ownedGroup;
    std::unique_ptr<D3Face> ownedFace;
    D3FaceList ownedFaces; // FacesGone: all of the group's faces
};

namespace {

// d3BeginChangeLog pushes only when nesting is 0, and d3EndChangeLog clears the vector, so it
// holds at most one log.
std::vector<D3ChangeLog*> openLogs; // outermost first
// The depth of begin calls not yet ended. The log closes only when this returns to 0.
int nesting = 0;

// Declared early because current() needs it before Internal, which alone can read the voided flag,
// is defined.
bool isVoided(const D3ChangeLog* log);

// The log the model's functions write into: the outermost open one, unless the model was emptied
// under it.
D3ChangeLog* current() { return openLogs.empty() || isVoided(openLogs.front()) ? nullptr : openLogs.front(); }

// type and strings stay default here, so a face's looks compare only on the four fields it has.
D3ChangeLog::Look faceLook(const D3Face& face) {
    D3ChangeLog::Look look;
    look.material = face.material;
    look.texture = face.texture;
    look.flags = face.flags;
    look.color = face.color;
    return look;
}

void setFaceLook(D3Face& face, const D3ChangeLog::Look& look) {
    face.material = look.material;
    face.texture = look.texture;
    face.flags = look.flags;
    face.color = look.color;
}

// A group without a string list leaves `strings` empty. Restoring that look then removes any list
// added since.
D3ChangeLog::Look groupLook(const D3Group& group) {
    D3ChangeLog::Look look;
    look.material = group.material;
    look.texture = group.texture;
    look.type = group.type;
    if (const D3StringList* list = d3GetGroupStrings(&group)) look.strings = list->strings;
    return look;
}

// Makes the group's string slot match the look. For example, a group with no list before and a
// list after loses the list on undo and gets a fresh copy on redo.
void setGroupLook(D3Group& group, const D3ChangeLog::Look& look) {
    group.material = look.material;
    group.texture = look.texture;
    group.type = look.type;
    D3StringList* list = d3GetGroupStrings(&group);
    if (look.strings) {
        if (!list) {
            auto fresh = std::make_unique<D3StringList>();
            list = fresh.get();
            group.slots[D3_SLOT_STRINGS] = std::move(fresh);
        }
        list->strings = *look.strings;
    } else if (list) {
        group.slots[D3_SLOT_STRINGS].reset();
    }
}

// A link out of the model, kept by the caller: its places in both lists are returned.
std::unique_ptr<D3Link> detachLink(D3Link* link, int& childIndex, int& parentIndex) {
    // Each index is read before its erase, so reinserting at the same index restores the link's
    // place. The link also leaves liveLinks while the log holds it.
    auto& children = link->parent->children;
    auto owned = std::find_if(children.begin(), children.end(),
                              [link](const std::unique_ptr<D3Link>& l) { return l.get() == link; });
    childIndex = static_cast<int>(owned - children.begin());
    std::unique_ptr<D3Link> taken = std::move(*owned);
    children.erase(owned);
    auto& parents = link->child->parents;
    auto ref = std::find(parents.begin(), parents.end(), link);
    parentIndex = static_cast<int>(ref - parents.begin());
    parents.erase(ref);
    state().liveLinks.erase(link);
    return taken;
}

// Indexes are clamped to the current sizes. For example, childIndex 5 against 3 children inserts
// at 3, the end.
void attachLink(std::unique_ptr<D3Link> link, int childIndex, int parentIndex) {
    D3Link* handle = link.get();
    state().liveLinks[handle] = handle->serial;
    auto& parents = handle->child->parents;
    parents.insert(parents.begin() + std::clamp<long>(parentIndex, 0, static_cast<long>(parents.size())), handle);
    auto& children = handle->parent->children;
    children.insert(children.begin() + std::clamp<long>(childIndex, 0, static_cast<long>(children.size())),
                    std::move(link));
}


// The inverse of detachGroup: the group back in `slot`, the group that took its place back at the end.
void attachGroup(std::unique_ptr<D3Group> group, int slot, bool hole) {
    // Without a hole, the group now in `slot` is moved to the end and re-indexed before this group
    // takes the slot back. For example, in a table of 4 with slot 1, table[1] goes to index 4. A
    // slot past the end is simply appended.
    auto& table = state().table;
    D3Group* handle = group.get();
    state().liveGroups[handle] = handle->serial;
    handle->index = slot;
    if (hole) {
        table[slot] = {std::move(group), D3_SLOT_LIVE};
        return;
    }
    if (slot < static_cast<int>(table.size())) {
        table.push_back(std::move(table[slot]));
        if (table.back().group) table.back().group->index = static_cast<int>(table.size()) - 1;
        table[slot] = {std::move(group), D3_SLOT_LIVE};
    } else {
        table.push_back({std::move(group), D3_SLOT_LIVE});
    }
}

// An estimate: capacity counts reserved point storage, and per-point attributes are counted once
// any of the three point flags is set.
std::size_t faceBytes(const D3FaceRecord& face) {
    std::size_t bytes = sizeof(D3Face) + face.points.capacity() * sizeof(D3Point);
    if (face.pointFlags & (D3_POINT_NORMAL | D3_POINT_COLOR | D3_POINT_TEXTURE))
        bytes += face.points.size() * sizeof(D3PointAttributes);
    return bytes;
}

// The group record, its two strings, every face and any string list.
std::size_t groupBytes(const D3Group& group) {
    std::size_t bytes = sizeof(D3Group) + group.name.capacity() + group.source.capacity();
    for (const D3Face& face : group.faces)
        bytes += faceBytes(face);
    if (const D3StringList* list = d3GetGroupStrings(&group))
        for (const std::string& s : list->strings)
            bytes += sizeof(std::string) + s.capacity();
    return bytes;
}

// Points are compared with d3SamePoint and every other record field exactly. empty() uses this to
// see whether a noted shape ended unchanged.
bool sameRecord(const D3FaceRecord& a, const D3FaceRecord& b) {
    return a.points.size() == b.points.size() &&
           std::equal(a.points.begin(), a.points.end(), b.points.begin(), d3SamePoint) &&
           a.flags == b.flags && a.pointFlags == b.pointFlags && a.material == b.material && a.texture == b.texture &&
           a.normal == b.normal && a.color == b.color && a.shape == b.shape;
}

// The face back in its group's list right after `before` (null: at the head), as it was taken out.
void putBack(D3Group* group, D3Face* before, std::unique_ptr<D3Face> face) {
    // A null face is left out.
    if (face) group->faces.insertAfter(before, std::move(face));
}

// All of a group's faces back at once; faces that came in since without a log stay in front of them.
void putAllBack(D3Group* group, D3FaceList& faces) {
    // Faces the group gained after the removal are set aside, the stored list is swapped in, and
    // the set-aside faces are pushed back in reverse. For example, current [x, y] and stored [a,
    // b] give [x, y, a, b].
    std::vector<std::unique_ptr<D3Face>> newer;
    while (D3Face* front = group->faces.front())
        newer.push_back(group->faces.take(front, nullptr));
    group->faces.swap(faces);
    for (auto it = newer.rbegin(); it != newer.rend(); ++it)
        group->faces.pushFront(std::move(*it));
}

// Groups whose faces a replay moved: each box is recomputed once, at the end.
struct Touched {
    // The destructor runs when undo or redo returns, after every Op, so each box is computed once
    // from the final faces.
    std::vector<D3Group*> groups;
    void add(D3Group* group) {
        if (group && std::find(groups.begin(), groups.end(), group) == groups.end()) groups.push_back(group);
    }
    ~Touched() {
        for (D3Group* group : groups)
            d3RecomputeGroupBox(group);
    }
};

} // namespace

// Gives this file's free functions access to the log's private members.
struct D3ChangeLog::Internal {
    // Drops every record, so nothing points into the emptied model; records owned by Ops are
    // destroyed with them. Once voided, current() returns null, so later hooks record nothing, and
    // d3EndChangeLog returns null.
    static void voidLog(D3ChangeLog& log) {
        log.voided_ = true;
        log.ops_.clear();
        log.matrices_.clear();
        log.matrixOrder_.clear();
        log.faces_.clear();
        log.faceOrder_.clear();
        log.groups_.clear();
        log.groupOrder_.clear();
        log.shapes_.clear();
        log.madeGroups_.clear();
    }
    static bool voided(const D3ChangeLog& log) { return log.voided_; }
    static void push(D3ChangeLog& log, std::unique_ptr<Op> op) { log.ops_.push_back(std::move(op)); }

    // The first note wins, so `before` is the value before the first change. Both halves start
    // equal until close reads `after`. The order vector keeps first-note order for absorb.
    static void noteMatrix(D3ChangeLog& log, D3Link* link) {
        if (log.matrices_.count(link)) return;
        log.matrices_[link] = {link->matrix, link->matrix};
        log.matrixOrder_.push_back(link);
    }
    static void noteFace(D3ChangeLog& log, D3Face* face) {
        if (log.faces_.count(face)) return;
        log.faces_[face] = {std::make_unique<Look>(faceLook(*face)), nullptr};
        log.faceOrder_.push_back(face);
    }
    static void noteGroup(D3ChangeLog& log, D3Group* group) {
        if (log.groups_.count(group)) return;
        log.groups_[group] = {std::make_unique<Look>(groupLook(*group)), nullptr};
        log.groupOrder_.push_back(group);
    }
    // Faces of a group made in this log are skipped, since undo takes the whole group out. Only
    // the first note of a face is kept.
    static void noteShape(D3ChangeLog& log, D3Group* group, D3Face* face) {
        if (log.madeGroups_.count(group)) return;
        auto& shape = log.shapes_[face];
        if (shape) return;
        shape = std::make_unique<Shape>();
        shape->group = group;
        shape->before = *face;
    }
    static bool madeHere(const D3ChangeLog& log, const D3Group* group) { return log.madeGroups_.count(group) > 0; }
    static void madeGroup(D3ChangeLog& log, const D3Group* group) { log.madeGroups_.insert(group); }
    // A face freed while the log is open (it was in a group made in the log): nothing may read it later.
    static void forgetFace(D3ChangeLog& log, const D3Face* face) {
        log.shapes_.erase(const_cast<D3Face*>(face));
        auto it = log.faces_.find(const_cast<D3Face*>(face));
        if (it == log.faces_.end()) return;
        log.faces_.erase(it);
        log.faceOrder_.erase(std::find(log.faceOrder_.begin(), log.faceOrder_.end(), face));
    }
    // The values after the change, read when the log closes.
    static void close(D3ChangeLog& log) {
        // The close step also totals an estimate of the log's memory. Map nodes are counted as the
        // record plus a few pointers.
        for (auto& [link, change] : log.matrices_)
            change.after = link->matrix;
        for (auto& [face, looks] : log.faces_)
            looks.second = std::make_unique<Look>(faceLook(*face));
        for (auto& [group, looks] : log.groups_)
            looks.second = std::make_unique<Look>(groupLook(*group));
        for (auto& [face, shape] : log.shapes_)
            shape->after = *face;
        log.bytes_ = 0;
        for (const auto& op : log.ops_) {
            log.bytes_ += sizeof(Op);
            // A made group is still in the model at close, so it is measured through `group`.
            if (op->kind == Op::GroupGone && op->ownedGroup) log.bytes_ += groupBytes(*op->ownedGroup);
            if (op->kind == Op::GroupMade && op->group) log.bytes_ += groupBytes(*op->group);
            if (op->ownedLink || op->link) log.bytes_ += sizeof(D3Link);
            // A face made is kept by the log once undone; a face removed is kept now.
            if (op->face) log.bytes_ += faceBytes(*op->face);
            for (const D3Face& face : op->ownedFaces)
                log.bytes_ += faceBytes(face);
        }
        for (const auto& [face, shape] : log.shapes_)
            log.bytes_ += sizeof(Shape) + 4 * sizeof(void*) + faceBytes(shape->before) + faceBytes(shape->after);
        log.bytes_ += log.matrices_.size() * (sizeof(MatrixChange) + 3 * sizeof(void*));
        log.bytes_ += (log.faces_.size() + log.groups_.size()) * (2 * sizeof(Look) + 4 * sizeof(void*));
        for (const auto& [group, looks] : log.groups_)
            for (const Look* look : {looks.first.get(), looks.second.get()})
                if (look->strings)
                    for (const std::string& s : *look->strings)
                        log.bytes_ += sizeof(std::string) + s.capacity();
        // The count of unlogged frees at close. Any later free made without a log changes it, and
        // replayable() then fails, because this log may point at the freed record.
        log.epoch_ = state().unloggedFrees;
    }
};

namespace {
bool isVoided(const D3ChangeLog* log) { return D3ChangeLog::Internal::voided(*log); }
} // namespace

D3ChangeLog::D3ChangeLog() = default;
D3ChangeLog::~D3ChangeLog() = default;

// True when no Op was recorded and every noted value ended as it began. A look with no after value
// counts as changed, and matrices are compared byte for byte.
bool D3ChangeLog::empty() const {
    if (!ops_.empty()) return false;
    for (const auto& [link, change] : matrices_)
        if (std::memcmp(&change.before, &change.after, sizeof(D3Matrix)) != 0) return false;
    auto differ = [](const Look* a, const Look* b) {
        return !b || a->material != b->material || a->texture != b->texture || a->flags != b->flags ||
               a->color != b->color || a->type != b->type || a->strings != b->strings;
    };
    for (const auto& [face, looks] : faces_)
        if (differ(looks.first.get(), looks.second.get())) return false;
    for (const auto& [group, looks] : groups_)
        if (differ(looks.first.get(), looks.second.get())) return false;
    for (const auto& [face, shape] : shapes_)
        if (!sameRecord(shape->before, shape->after)) return false;
    return true;
}

std::size_t D3ChangeLog::bytes() const { return sizeof(D3ChangeLog) + bytes_; }

bool D3ChangeLog::replayable() const { return epoch_ == state().unloggedFrees; }

// The order is matrices, whole face records, face looks, group looks, then the Ops newest first.
// This is the reverse of redo, so each Op finds the model as it was just after it.
bool D3ChangeLog::undo() {
    if (!done_ || !replayable()) return false;
    Touched touched;
    for (auto& [link, change] : matrices_)
        link->matrix = change.before;
    // Whole records before looks: a look noted before the points holds the older look.
    for (auto& [face, shape] : shapes_) {
        static_cast<D3FaceRecord&>(*face) = shape->before;
        touched.add(shape->group);
    }
    for (auto& [face, looks] : faces_)
        setFaceLook(*face, *looks.first);
    for (auto& [group, looks] : groups_)
        setGroupLook(*group, *looks.first);
    for (auto it = ops_.rbegin(); it != ops_.rend(); ++it) {
        Op& op = **it;
        switch (op.kind) {
        case Op::LinkMade: op.ownedLink = detachLink(op.link, op.childIndex, op.parentIndex); break;
        case Op::LinkGone: attachLink(std::move(op.ownedLink), op.childIndex, op.parentIndex); break;
        // The link leaves the new child's parents and returns to the old child's at its old place,
        // clamped. A null old child leaves the link without one.
        case Op::LinkChild: {
            auto& now = op.newChild->parents;
            now.erase(std::find(now.begin(), now.end(), op.link));
            op.link->child = op.oldChild;
            if (op.oldChild) {
                auto& before = op.oldChild->parents;
                before.insert(before.begin() + std::clamp<long>(op.parentIndex, 0, static_cast<long>(before.size())),
                              op.link);
            }
            break;
        }
        // The slot is read before removal so that redo puts the group back in the same place. The
        // removal itself leaves no hole.
        case Op::GroupMade:
            op.slot = op.group->index;
            op.ownedGroup = d3detail::takeOutOfTable(op.group, false);
            break;
        case Op::GroupGone: attachGroup(std::move(op.ownedGroup), op.slot, op.hole); break;
        case Op::FaceMade:
            // The face leaves its list and is owned by the Op until redo puts it back after
            // `op.before`.
            op.ownedFace = op.group->faces.take(op.face, &op.before, nullptr);
            touched.add(op.group);
            break;
        case Op::FaceGone:
            putBack(op.group, op.before, std::move(op.ownedFace));
            touched.add(op.group);
            break;
        case Op::FacesGone:
            putAllBack(op.group, op.ownedFaces);
            touched.add(op.group);
            break;
        }
    }
    // A second undo is refused until redo runs.
    done_ = false;
    d3NoteModelChange();
    return true;
}

// Ops run oldest first, then matrices, whole face records and looks: whole records before looks,
// as in undo, so the after looks win.
bool D3ChangeLog::redo() {
    if (done_ || !replayable()) return false;
    Touched touched;
    for (auto& opPtr : ops_) {
        Op& op = *opPtr;
        switch (op.kind) {
        case Op::LinkMade: attachLink(std::move(op.ownedLink), op.childIndex, op.parentIndex); break;
        case Op::LinkGone: op.ownedLink = detachLink(op.link, op.childIndex, op.parentIndex); break;
        case Op::LinkChild: {
            if (op.oldChild) {
                auto& before = op.oldChild->parents;
                before.erase(std::find(before.begin(), before.end(), op.link));
            }
            op.link->child = op.newChild;
            auto& now = op.newChild->parents;
            // newIndex was taken when the link was first appended, and it is clamped to the
            // current size.
            now.insert(now.begin() + std::clamp<long>(op.newIndex, 0, static_cast<long>(now.size())), op.link);
            break;
        }
        case Op::GroupMade: attachGroup(std::move(op.ownedGroup), op.slot, false); break;
        case Op::GroupGone: op.ownedGroup = d3detail::takeOutOfTable(op.group, op.hole); break;
        case Op::FaceMade:
            putBack(op.group, op.before, std::move(op.ownedFace));
            touched.add(op.group);
            break;
        case Op::FaceGone:
            // The face leaves the list again and the Op owns it until the next undo.
            op.ownedFace = op.group->faces.take(op.face, &op.before, op.before);
            touched.add(op.group);
            break;
        case Op::FacesGone:
            // The swap hands every face the group now holds to the Op.
            op.group->faces.swap(op.ownedFaces);
            touched.add(op.group);
            break;
        }
    }
    for (auto& [link, change] : matrices_)
        link->matrix = change.after;
    for (auto& [face, shape] : shapes_) {
        static_cast<D3FaceRecord&>(*face) = shape->after;
        touched.add(shape->group);
    }
    for (auto& [face, looks] : faces_)
        setFaceLook(*face, *looks.second);
    for (auto& [group, looks] : groups_)
        setGroupLook(*group, *looks.second);
    done_ = true;
    d3NoteModelChange();
    return true;
}

// Merges a later log into this one so both replay as one step. Ops are appended in order. A value
// noted in both keeps this log's before and takes the later after. The later log is left empty.
// close then rereads every after value from the model and resets the size and epoch.
void D3ChangeLog::absorb(D3ChangeLog& later) {
    for (auto& op : later.ops_)
        ops_.push_back(std::move(op));
    later.ops_.clear();
    // A value changed in both keeps the first "before" and the last "after".
    for (D3Link* link : later.matrixOrder_) {
        auto [it, fresh] = matrices_.try_emplace(link, later.matrices_[link]);
        if (fresh) matrixOrder_.push_back(link);
        else it->second.after = later.matrices_[link].after;
    }
    for (D3Face* face : later.faceOrder_) {
        auto& theirs = later.faces_[face];
        auto it = faces_.find(face);
        if (it == faces_.end()) {
            faces_[face] = std::move(theirs);
            faceOrder_.push_back(face);
        } else {
            it->second.second = std::move(theirs.second);
        }
    }
    for (D3Group* group : later.groupOrder_) {
        auto& theirs = later.groups_[group];
        auto it = groups_.find(group);
        if (it == groups_.end()) {
            groups_[group] = std::move(theirs);
            groupOrder_.push_back(group);
        } else {
            it->second.second = std::move(theirs.second);
        }
    }
    for (auto& [face, shape] : later.shapes_) {
        auto [it, fresh] = shapes_.try_emplace(face, nullptr);
        if (fresh) it->second = std::move(shape);
        else it->second->after = std::move(shape->after);
    }
    madeGroups_.insert(later.madeGroups_.begin(), later.madeGroups_.end());
    later.shapes_.clear();
    later.madeGroups_.clear();
    later.matrices_.clear();
    later.faces_.clear();
    later.groups_.clear();
    later.matrixOrder_.clear();
    later.faceOrder_.clear();
    later.groupOrder_.clear();
    Internal::close(*this);
}

// Nested begins share the single outermost log.
void d3BeginChangeLog() {
    if (nesting++ == 0) openLogs.push_back(new D3ChangeLog);
}

// Returns null while still nested and for an end with no begin.
std::unique_ptr<D3ChangeLog> d3EndChangeLog() {
    if (nesting == 0) return nullptr;
    if (--nesting > 0) return nullptr;
    // The vector held this log without owning it; ownership passes to the caller here.
    std::unique_ptr<D3ChangeLog> log(openLogs.front());
    openLogs.clear();
    // The model was emptied while it was open (a document was opened): nothing to take back.
    if (D3ChangeLog::Internal::voided(*log)) return nullptr;
    D3ChangeLog::Internal::close(*log);
    return log;
}

// Also false while the open log is voided.
bool d3ChangeLogOpen() { return current() != nullptr; }

void d3NoteFaceLook(D3Face* face) {
    if (D3ChangeLog* log = current(); log && face) D3ChangeLog::Internal::noteFace(*log, face);
}

void d3NoteGroupLook(D3Group* group) {
    if (D3ChangeLog* log = current(); log && group) D3ChangeLog::Internal::noteGroup(*log, group);
}

void d3NoteFacePoints(D3Group* group, D3Face* face) {
    if (D3ChangeLog* log = current(); log && face) D3ChangeLog::Internal::noteShape(*log, group, face);
}

namespace d3detail {

bool logOpen() { return current() != nullptr; }

// Voids the open log, because its pointers would outlive the emptied model.
void modelEmptied() {
    if (!openLogs.empty()) D3ChangeLog::Internal::voidLog(*openLogs.front());
}

// The link is already in the model, so undo only needs the pointer; it finds the link's places
// when detaching.
void logLinkMade(D3Link* link) {
    D3ChangeLog* log = current();
    if (!log) return;
    auto op = std::make_unique<D3ChangeLog::Op>();
    op->kind = D3ChangeLog::Op::LinkMade;
    op->link = link;
    D3ChangeLog::Internal::push(*log, std::move(op));
}

// Returns null once the log owns the link. Without a log the caller gets it back to free.
std::unique_ptr<D3Link> keepDeletedLink(std::unique_ptr<D3Link> link, int childIndex, int parentIndex) {
    D3ChangeLog* log = current();
    if (!log) return link;
    auto op = std::make_unique<D3ChangeLog::Op>();
    op->kind = D3ChangeLog::Op::LinkGone;
    op->link = link.get();
    op->childIndex = childIndex;
    op->parentIndex = parentIndex;
    op->ownedLink = std::move(link);
    D3ChangeLog::Internal::push(*log, std::move(op));
    return nullptr;
}

// Called after the link was appended to its new child's parents, so the last index is its place
// there. For example, a new child now holding 3 parents gives newIndex 2.
void logLinkChild(D3Link* link, D3Group* oldChild, int oldIndex) {
    D3ChangeLog* log = current();
    if (!log) return;
    auto op = std::make_unique<D3ChangeLog::Op>();
    op->kind = D3ChangeLog::Op::LinkChild;
    op->link = link;
    op->oldChild = oldChild;
    op->parentIndex = oldIndex;
    op->newChild = link->child;
    op->newIndex = static_cast<int>(link->child->parents.size()) - 1;
    D3ChangeLog::Internal::push(*log, std::move(op));
}

// Marking the group as made here stops face additions and removals in it from being logged as Ops.
void logGroupMade(D3Group* group) {
    D3ChangeLog* log = current();
    if (!log) return;
    auto op = std::make_unique<D3ChangeLog::Op>();
    op->kind = D3ChangeLog::Op::GroupMade;
    op->group = group;
    D3ChangeLog::Internal::push(*log, std::move(op));
    D3ChangeLog::Internal::madeGroup(*log, group);
}

// Returns null once the log owns the group; otherwise the group goes back to the caller.
std::unique_ptr<D3Group> keepDeletedGroup(std::unique_ptr<D3Group> group, int slot, bool hole) {
    D3ChangeLog* log = current();
    if (!log) return group;
    auto op = std::make_unique<D3ChangeLog::Op>();
    op->kind = D3ChangeLog::Op::GroupGone;
    op->group = group.get();
    op->slot = slot;
    op->hole = hole;
    op->ownedGroup = std::move(group);
    D3ChangeLog::Internal::push(*log, std::move(op));
    return nullptr;
}

void logMatrix(D3Link* link) {
    if (D3ChangeLog* log = current()) D3ChangeLog::Internal::noteMatrix(*log, link);
}

// Faces added to a group made in this log need no Op, because undo removes the whole group.
void faceAdded(D3Group* group, D3Face* face) {
    D3ChangeLog* log = current();
    if (!log || D3ChangeLog::Internal::madeHere(*log, group)) return;
    auto op = std::make_unique<D3ChangeLog::Op>();
    op->kind = D3ChangeLog::Op::FaceMade;
    op->group = group;
    op->face = face;
    D3ChangeLog::Internal::push(*log, std::move(op));
}

// `face` is destroyed on return in the first two branches. Only the third keeps it, inside the Op.
void faceRemoved(D3Group* group, D3Face* before, std::unique_ptr<D3Face> face) {
    D3ChangeLog* log = current();
    if (!log) {
        // Freed behind every log's back: older logs may hold it.
        ++state().unloggedFrees;
        return;
    }
    if (D3ChangeLog::Internal::madeHere(*log, group)) {
        // Undo takes the group out whole, without this face: it can go now.
        D3ChangeLog::Internal::forgetFace(*log, face.get());
        return;
    }
    auto op = std::make_unique<D3ChangeLog::Op>();
    op->kind = D3ChangeLog::Op::FaceGone;
    op->group = group;
    op->face = face.get();
    op->before = before;
    op->ownedFace = std::move(face);
    D3ChangeLog::Internal::push(*log, std::move(op));
}

// An empty list records nothing and changes no epoch. Otherwise the faces are freed, forgotten or
// taken whole by the Op, as with one face.
void facesRemoved(D3Group* group, D3FaceList& faces) {
    if (faces.empty()) return;
    D3ChangeLog* log = current();
    if (!log) {
        ++state().unloggedFrees;
        faces.clear();
        return;
    }
    if (D3ChangeLog::Internal::madeHere(*log, group)) {
        for (const D3Face& face : faces)
            D3ChangeLog::Internal::forgetFace(*log, &face);
        faces.clear();
        return;
    }
    auto op = std::make_unique<D3ChangeLog::Op>();
    op->kind = D3ChangeLog::Op::FacesGone;
    op->group = group;
    op->ownedFaces.swap(faces);
    D3ChangeLog::Internal::push(*log, std::move(op));
}

} // namespace d3detail
