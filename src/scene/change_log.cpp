/*
 * Records one undoable step of the scene model. s3BeginChangeLog snapshots the scene and object
 * lists, a copy of every record and the counters. During the change, discard holds freed records
 * in the open log so their addresses stay valid, and modelEmptied voids the whole step. The
 * outermost s3EndChangeLog compares each earlier record with its copy and packs the lists, changed
 * values, counters and still-needed freed records into S3ChangeLog::Data. undo and redo then swap
 * the model between the before and after lists and values, alternating through the done flag.
 */
#include "scene/change_log.h"

#include "state.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

using namespace s3detail;

namespace {

// Calls f with the record as its own type.
template <typename F> void visit(const S3Object& o, F&& f) {
    // Tries the nine record types in turn and calls f with the first one the record casts to. A
    // record of none of them never reaches f, so copyOf returns null, sameValues false and
    // recordBytes 0.
    if (auto* r = dynamic_cast<const S3Scene*>(&o)) return f(*r);
    if (auto* r = dynamic_cast<const S3Camera*>(&o)) return f(*r);
    if (auto* r = dynamic_cast<const S3Light*>(&o)) return f(*r);
    if (auto* r = dynamic_cast<const S3LightGroup*>(&o)) return f(*r);
    if (auto* r = dynamic_cast<const S3Effect*>(&o)) return f(*r);
    if (auto* r = dynamic_cast<const S3EffectGroup*>(&o)) return f(*r);
    if (auto* r = dynamic_cast<const S3Model*>(&o)) return f(*r);
    if (auto* r = dynamic_cast<const S3Image*>(&o)) return f(*r);
    if (auto* r = dynamic_cast<const S3Time*>(&o)) return f(*r);
}

std::unique_ptr<S3Object> copyOf(const S3Object& o) {
    std::unique_ptr<S3Object> copy;
    // Copy-constructs the record's own type, so the copy keeps its dynamic type and all its
    // values.
    visit(o, [&](const auto& r) { copy = std::make_unique<std::decay_t<decltype(r)>>(r); });
    return copy;
}

bool sameValues(const S3Object& a, const S3Object& b) {
    bool same = false;
    visit(a, [&](const auto& r) {
        // b is cast to the type matched for a and compared with that type's ==. A record of
        // another type always counts as different.
        const auto* other = dynamic_cast<const std::decay_t<decltype(r)>*>(&b);
        same = other && r == *other;
    });
    return same;
}

// Writes the values of `from` (a copy of the same record) into the record.
void assign(S3Object& to, const S3Object& from) {
    // to is static_cast to from's type, so it must be a record of that same type, as the copies in
    // a change are.
    visit(from, [&](const auto& r) { static_cast<std::decay_t<decltype(r)>&>(to) = r; });
}

std::size_t recordBytes(const S3Object& o) {
    std::size_t bytes = 0;
    // The size of the record's type plus the capacity of its name string.
    visit(o, [&](const auto& r) { bytes = sizeof(r) + r.name.capacity(); });
    return bytes;
}

using Counters = SceneState::Counters;

// Raw pointers in model order. Later comparisons of these lists depend on order as well as
// membership.
std::vector<S3Scene*> sceneList() {
    std::vector<S3Scene*> list;
    for (const auto& s : state().scenes)
        list.push_back(s.get());
    return list;
}

std::vector<S3Object*> objectList() {
    std::vector<S3Object*> list;
    for (const auto& o : state().objects)
        list.push_back(o.get());
    return list;
}

// The log being written: the model as it was at the opening, and the records freed since.
struct OpenLog {
    // Count of begins not yet ended; only the outermost pair snapshots and builds a log.
    int depth = 0;
    bool voided = false; // the model was emptied: nothing of the opening counts
    std::vector<S3Scene*> scenes;
    std::vector<S3Object*> objects;
    // Copies of each record taken at the outermost begin, keyed by its address.
    std::unordered_map<const S3Object*, std::unique_ptr<S3Object>> values;
    Counters counters;
    // Records freed while the log is open, held so the addresses in scenes, objects and values
    // stay valid until the end.
    std::vector<std::unique_ptr<S3Object>> kept;
};

OpenLog& openLog() {
    // One log for the whole program, shared by nested begin and end calls.
    static OpenLog log;
    return log;
}

} // namespace

struct S3ChangeLog::Data {
    // The model's lists before and after the change; they differ when records were added, removed
    // or reordered.
    std::vector<S3Scene*> scenesBefore, scenesAfter;
    std::vector<S3Object*> objectsBefore, objectsAfter;
    struct Change {
        S3Object* record = nullptr;
        std::unique_ptr<S3Object> before, after;
    };
    // One entry for each record whose values changed, with copies of both states.
    std::vector<Change> changes;
    Counters countersBefore, countersAfter;
    // The records out of the model: deleted ones after the change, made ones after undo.
    std::vector<std::unique_ptr<S3Object>> kept;
    // True while the model is in the after state, as it is when the log is made.
    bool done = true;

    bool structural() const { return scenesBefore != scenesAfter || objectsBefore != objectsAfter; }

    // Moves the model from the lists `from` to the lists `to`.
    bool move(const std::vector<S3Scene*>& scenesFrom, const std::vector<S3Object*>& objectsFrom,
              const std::vector<S3Scene*>& scenesTo, const std::vector<S3Object*>& objectsTo, bool undo) {
        // Refuses the move unless the model is in the `from` state. Otherwise it rebuilds
        // ownership when the lists differ, then writes the chosen values and counters. Every check
        // comes before any mutation, so a refused move changes nothing.
        SceneState& s = state();
        if (structural()) {
            // Anything else would hand out records freed or made outside the log.
            if (sceneList() != scenesFrom || objectList() != objectsFrom) return false;
        } else {
            // Without a structural change, each changed record only has to be live; one freed
            // since refuses the move.
            for (const Change& c : changes)
                if (!isLive(c.record)) return false;
        }
        if (structural()) {
            // Every owned record, from the model and from kept, goes into one pool by address, and
            // the model is rebuilt in the target order. Undoing the deletion of B from [A, B]
            // finds the model at [A] with B kept and rebuilds [A, B]. Redo returns B to kept.
            std::unordered_map<const S3Object*, std::unique_ptr<S3Object>> pool;
            for (auto& scene : s.scenes)
                pool[scene.get()] = std::move(scene);
            for (auto& object : s.objects)
                pool[object.get()] = std::move(object);
            for (auto& record : kept)
                pool[record.get()] = std::move(record);
            s.scenes.clear();
            s.objects.clear();
            kept.clear();
            // Live entries of the source lists are dropped, and target records are re-registered
            // with their serials, so records left in kept are not live.
            for (S3Object* r : scenesFrom)
                s.live.erase(r);
            for (S3Object* r : objectsFrom)
                s.live.erase(r);
            for (S3Scene* scene : scenesTo) {
                s.scenes.push_back(std::unique_ptr<S3Scene>(static_cast<S3Scene*>(pool[scene].release())));
                pool.erase(scene);
                s.live[scene] = scene->serial;
            }
            for (S3Object* object : objectsTo) {
                s.objects.push_back(std::move(pool[object]));
                pool.erase(object);
                s.live[object] = object->serial;
            }
            for (auto& [record, owned] : pool)
                kept.push_back(std::move(owned));
        }
        // Values are written after the records are back in place, so a restored record also gets
        // its before values on undo.
        for (const Change& c : changes)
            assign(*c.record, undo ? *c.before : *c.after);
        s.counters = undo ? countersBefore : countersAfter;
        return true;
    }
};

S3ChangeLog::S3ChangeLog(std::unique_ptr<Data> data) : data_(std::move(data)) {}
S3ChangeLog::~S3ChangeLog() = default;

// Empty when the lists match and no value changed; differing counters alone do not count.
bool S3ChangeLog::empty() const { return !data_->structural() && data_->changes.empty(); }

bool S3ChangeLog::scenesMoved() const { return data_->scenesBefore != data_->scenesAfter; }

// An estimate: the object and its data, one pointer per list entry, and each stored copy or kept
// record by recordBytes.
std::size_t S3ChangeLog::bytes() const {
    const Data& d = *data_;
    std::size_t bytes = sizeof(*this) + sizeof(Data);
    bytes += (d.scenesBefore.size() + d.scenesAfter.size() + d.objectsBefore.size() + d.objectsAfter.size()) *
             sizeof(void*);
    for (const Data::Change& c : d.changes)
        bytes += sizeof(c) + recordBytes(*c.before) + recordBytes(*c.after);
    for (const auto& record : d.kept)
        bytes += recordBytes(*record);
    return bytes;
}

// Only from the after state. On a refused move, done stays as it was.
bool S3ChangeLog::undo() {
    Data& d = *data_;
    if (!d.done || !d.move(d.scenesAfter, d.objectsAfter, d.scenesBefore, d.objectsBefore, true)) return false;
    d.done = false;
    return true;
}

// Only from the before state; otherwise works like undo.
bool S3ChangeLog::redo() {
    Data& d = *data_;
    if (d.done || !d.move(d.scenesBefore, d.objectsBefore, d.scenesAfter, d.objectsAfter, false)) return false;
    d.done = true;
    return true;
}

void s3BeginChangeLog() {
    OpenLog& log = openLog();
    // Only the outermost begin takes the snapshot; nested begins just raise the depth.
    if (log.depth++ > 0) return;
    log.voided = false;
    log.scenes = sceneList();
    log.objects = objectList();
    log.values.clear();
    for (S3Object* r : log.scenes)
        log.values[r] = copyOf(*r);
    for (S3Object* r : log.objects)
        log.values[r] = copyOf(*r);
    log.counters = state().counters;
    log.kept.clear();
}

std::unique_ptr<S3ChangeLog> s3EndChangeLog() {
    OpenLog& log = openLog();
    // Ending without a begin gives null; an inner end only lowers the depth.
    if (log.depth == 0 || --log.depth > 0) return nullptr;
    auto data = std::make_unique<S3ChangeLog::Data>();
    // Taking kept and values out first leaves the open log empty for the next begin. Records in
    // the local kept that are not moved on are destroyed when it goes out of scope.
    std::vector<std::unique_ptr<S3Object>> kept = std::move(log.kept);
    auto values = std::move(log.values);
    log.kept.clear();
    log.values.clear();
    // A change that emptied the model gives no log.
    if (log.voided) return nullptr;
    data->scenesBefore = std::move(log.scenes);
    data->objectsBefore = std::move(log.objects);
    data->scenesAfter = sceneList();
    data->objectsAfter = objectList();
    data->countersBefore = log.counters;
    data->countersAfter = state().counters;
    // Every record that was there before: in the model still, or kept since it was freed.
    for (S3Object* r : data->scenesBefore)
        if (!sameValues(*r, *values[r])) data->changes.push_back({r, std::move(values[r]), copyOf(*r)});
    // values[r] moves the before copy into the change. Unchanged records leave their copy, which
    // is freed with values.
    for (S3Object* r : data->objectsBefore)
        if (!sameValues(*r, *values[r])) data->changes.push_back({r, std::move(values[r]), copyOf(*r)});
    // Of the records freed, those that were there before come back on undo; the others (made and
    // freed within the change) go now, with `kept`.
    std::unordered_set<const S3Object*> before(data->scenesBefore.begin(), data->scenesBefore.end());
    before.insert(data->objectsBefore.begin(), data->objectsBefore.end());
    for (auto& record : kept)
        if (before.count(record.get())) data->kept.push_back(std::move(record));
    auto made = std::make_unique<S3ChangeLog>(std::move(data));
    // Names drawn but nothing made (a failed creation) is no change worth a step.
    if (made->empty()) return nullptr;
    return made;
}

// False while a voided log is still open, so callers see no log to record into.
bool s3ChangeLogOpen() { return openLog().depth > 0 && !openLog().voided; }

namespace s3detail {

// With no open log, or a voided one, the record is destroyed when the parameter goes out of scope.
void discard(std::unique_ptr<S3Object> record) {
    OpenLog& log = openLog();
    if (log.depth > 0 && !log.voided) log.kept.push_back(std::move(record));
}

// Voids an open log and frees the records it held; its outermost s3EndChangeLog then returns null.
// Without an open log nothing happens.
void modelEmptied() {
    OpenLog& log = openLog();
    if (log.depth == 0) return;
    log.voided = true;
    log.kept.clear();
}

} // namespace s3detail
