#pragma once
// The scene model's process-wide state, shared by its source files.

#include "scene/scene.h"

#include <unordered_map>

namespace s3detail {

struct ViewpointBackup {
    bool full = false;
    S3CameraValues values{};
    std::string name;
};

struct SceneState {
    std::vector<std::unique_ptr<S3Scene>> scenes; // the scene table, in creation order
    // Every object not a scene, owned here until it is freed.
    std::vector<std::unique_ptr<S3Object>> objects;
    std::unordered_map<const S3Object*, std::uint64_t> live; // scenes and objects, with their serials
    struct Counters {
        int scene = 1, image = 1, model = 1, camera = 1, lightGroup = 1, light = 1, time = 1;
    } counters;
    ViewpointBackup backup;
    S3ImageLoader imageLoader;
    // Never reset: a handle from before s3Initialize must not match an object made after it.
    std::uint64_t nextSerial = 1;
};

SceneState& state();

// Registers a new object and hands back a pointer to it.
template <typename T> T* adopt(std::unique_ptr<T> object, const std::string& name) {
    SceneState& s = state();
    object->name = name;
    object->serial = s.nextSerial++;
    T* raw = object.get();
    s.live[raw] = raw->serial;
    s.objects.push_back(std::move(object));
    return raw;
}

bool isLive(const S3Object* object);
// A record leaving the model (freed or a deleted scene): an open change log keeps it for undo, else it
// is freed here.
void discard(std::unique_ptr<S3Object> record);
// The model is being emptied: an open change log refers to records about to go.
void modelEmptied();
// Removes the object from the model and frees it, or hands it to an open change log (references
// must be cleared first).
void release(S3Object* object);

} // namespace s3detail
