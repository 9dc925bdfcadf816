/*
 * Owns the scene model's single state and implements creation, value setters and queries over it.
 * Every new record takes the next serial and an entry in the live map, and liveness is judged by
 * that serial, so a new record at a freed address is not taken for the old one. Removal goes
 * through release, which drops the live entry and passes the owned record to discard. s3Initialize
 * empties the model but keeps the image loader and the serial counter.
 */
#include "scene/scene.h"

#include "env/store/datastore.h"
#include "env/config/message_catalogue.h"
#include "geometry/model.h"

#include "state.h"

#include <algorithm>

namespace s3detail {

// A function-local static, built on first use and shared by every source file of the scene model.
SceneState& state() {
    static SceneState s;
    return s;
}

bool isLive(const S3Object* object) {
    if (!object) return false;
    auto it = state().live.find(object);
    // The record's serial is read only after its address is found in the live map, so an address
    // with no entry is never dereferenced.
    return it != state().live.end() && it->second == object->serial;
}

void release(S3Object* object) {
    SceneState& s = state();
    // The live entry goes first, so an address that is not in objects, such as a scene, becomes
    // not live but is not freed here.
    s.live.erase(object);
    auto it =
        std::find_if(s.objects.begin(), s.objects.end(), [&](const auto& o) { return o.get() == object; });
    if (it == s.objects.end()) return;
    std::unique_ptr<S3Object> taken = std::move(*it);
    s.objects.erase(it);
    discard(std::move(taken));
}

} // namespace s3detail

using namespace s3detail;

int s3Initialize() {
    SceneState& s = state();
    // The serial counter is put back after the reset, so handles taken before it never match an
    // object made after it.
    const std::uint64_t serial = s.nextSerial;
    S3ImageLoader loader = std::move(s.imageLoader);
    // Called while the records still exist, before the tables below free them.
    modelEmptied();
    s.scenes.clear();
    s.objects.clear();
    s.live.clear();
    // The counters return to 1, so the next automatic names start again at SCN1, CAM1 and so on.
    s.counters = {};
    s.backup = {};
    s.imageLoader = std::move(loader);
    s.nextSerial = serial;
    return 1;
}

void s3SetImageLoader(S3ImageLoader loader) {
    state().imageLoader = std::move(loader);
}

bool s3IsObjectAlive(const S3Object* object, std::uint64_t serial) {
    if (!object) return false;
    auto it = state().live.find(object);
    // Unlike isLive, this compares against the caller's serial and never reads the record. A freed
    // object has no entry, and a new object at the same address has a different serial.
    return it != state().live.end() && it->second == serial;
}

// ---------------------------------------------------------------------------------------------------
// Creation

S3Scene* s3CreateScene(const std::string& name, int kind) {
    SceneState& s = state();
    // With 100 scenes in the table nothing is made, and no serial is used.
    if (static_cast<int>(s.scenes.size()) >= S3_MAX_SCENES) return nullptr;
    auto scene = std::make_unique<S3Scene>();
    scene->name = name;
    scene->kind = kind;
    // Registered like adopt does, but owned by the scene table rather than the object list.
    scene->serial = s.nextSerial++;
    S3Scene* raw = scene.get();
    s.live[raw] = raw->serial;
    s.scenes.push_back(std::move(scene));
    return raw;
}

S3Camera* s3CreateCamera(const std::string& name) {
    return adopt(std::make_unique<S3Camera>(), name);
}

S3Light* s3CreateLight(const std::string& name, int kind) {
    S3Light* light = adopt(std::make_unique<S3Light>(), name);
    light->kind = kind;
    return light;
}

S3LightGroup* s3CreateLightGroup(const std::string& name) {
    return adopt(std::make_unique<S3LightGroup>(), name);
}

S3Time* s3CreateTime(const std::string& name) {
    return adopt(std::make_unique<S3Time>(), name);
}

S3Effect* s3CreateEffect(const std::string& name, int value) {
    S3Effect* effect = adopt(std::make_unique<S3Effect>(), name);
    effect->value = value;
    return effect;
}

S3EffectGroup* s3CreateEffectGroup(const std::string& name) {
    return adopt(std::make_unique<S3EffectGroup>(), name);
}

S3Image* s3CreateImageFromPicture(const std::string& name, const std::string& file,
                                  std::shared_ptr<RgbaImage> picture) {
    // A null picture adopts nothing and uses no serial.
    if (!picture) return nullptr;
    S3Image* image = adopt(std::make_unique<S3Image>(), name);
    image->file = file;
    image->image = std::move(picture);
    return image;
}

S3Image* s3CreateImage(const std::string& name, const std::string& file) {
    const S3ImageLoader& loader = state().imageLoader;
    // With no loader set, the picture is null, so the result is null.
    return s3CreateImageFromPicture(name, file, loader ? loader(file) : nullptr);
}

S3Model* s3CreateModel(const std::string& name, const std::string& file) {
    std::vector<D3Group*> tops;
    if (dbLoadGeometryGroups(file.c_str(), &tops) == 0) return nullptr;
    D3Group* top = tops.front();
    // Only models held by a scene are searched. A match keeps its own name and file; the name
    // passed in is ignored.
    for (const auto& scene : state().scenes) {
        S3Model* m = scene->model;
        if (m && !m->roots.empty() && m->roots.front().group == top &&
            d3IsGroupAlive(top, m->roots.front().serial))
            return m;
    }
    S3Model* model = adopt(std::make_unique<S3Model>(), name);
    model->file = file;
    // Every top group of the file: the program's own writer puts several into one file.
    for (D3Group* g : tops)
        model->roots.push_back({g, g->serial});
    return model;
}

S3Scene* s3CreateDefaultScene() {
    // Objects made before a failure stay in the model; only the error is reported.
    auto fail = [](const char* what) {
        ReportError(-14, what);
        return nullptr;
    };
    S3Camera* camera = s3CreateCamera(s3NewCameraName());
    if (!camera) return fail("s3CreateCamera");
    // Eye (10, 10, 10) looking at the origin with up along z, a 60-degree field of view, aspect 1,
    // near 1, far 10000.
    s3SetCamera(camera, {10, 10, 10, 0, 0, 0, 0, 0, 1, 60, 1, 1, 10000});
    S3LightGroup* group = s3CreateLightGroup(s3NewLightGroupName());
    if (!group) return fail("s3CreateLightGroup");
    S3Light* light = s3CreateLight(s3NewLightName(), S3_LIGHT_PROGRAM);
    if (!light) return fail("s3CreateLight");
    s3SetLightColor(light, 1, 1, 1);
    // With w = 0 the position is a direction.
    s3SetLightPosition(light, 10, -50, 20, 0);
    s3S35LightGroupLight(group, light);
    S3Time* time = s3CreateTime(s3NewTimeName());
    if (!time) return fail("s3CreateTime");
    s3SetTime(time, 0);
    S3Scene* scene = s3CreateScene(s3NewSceneName(), S3_SCENE_PROGRAM);
    if (!scene) return fail("s3CreateScene");
    // The fresh objects are known to be live, so they are set directly, not through the reference
    // setters.
    scene->camera = camera;
    scene->lightGroup = group;
    scene->time = time;
    return scene;
}

// ---------------------------------------------------------------------------------------------------
// Values

void s3SetCamera(S3Camera* camera, const S3CameraValues& values) {
    if (camera) camera->values = values;
}

void s3SetLightPosition(S3Light* light, float x, float y, float z, float w) {
    if (!light) return;
    light->x = x, light->y = y, light->z = z, light->w = w;
}

void s3SetLightColor(S3Light* light, float r, float g, float b) {
    if (!light) return;
    // NaN compares false both ways; it is taken as 0 so that the value stays in range.
    auto clamp = [](float v) { return v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f; };
    light->r = clamp(r), light->g = clamp(g), light->b = clamp(b);
}

void s3SetTime(S3Time* time, float value) {
    if (time) time->value = value;
}

int s3S35LightGroupLight(S3LightGroup* group, S3Light* light) {
    if (!group || !light) return 0;
    // Eight lights fit. A ninth finds size 8 and is refused with the current count.
    if (static_cast<int>(group->lights.size()) >= S3_MAX_LIGHTS) {
        z3Message(3397, static_cast<int>(group->lights.size()));
        return 0;
    }
    // A light already in the group is not checked for, so the same light can be listed twice.
    group->lights.push_back(light);
    return 1;
}

int s3AddEffectGroupEffect(S3EffectGroup* group, S3Effect* effect) {
    if (!group || !effect) return 0;
    // Unlike light groups, effect groups have no size limit.
    group->effects.push_back(effect);
    return 1;
}

std::vector<D3Group*> s3GetModelGroups(const S3Model* model) {
    std::vector<D3Group*> groups;
    if (!model) return groups;
    for (const S3Model::Root& r : model->roots)
        if (d3IsGroupAlive(r.group, r.serial)) groups.push_back(r.group);
    return groups;
}

// ---------------------------------------------------------------------------------------------------
// Queries

int s3GetSceneCount() {
    return static_cast<int>(state().scenes.size());
}

S3Scene* s3GetScene(int index) {
    const auto& scenes = state().scenes;
    return index >= 0 && index < static_cast<int>(scenes.size())
               ? scenes[static_cast<std::size_t>(index)].get()
               : nullptr;
}

// A linear search by address, so a deleted scene or a null pointer gives -1.
int s3GetSceneIndex(const S3Scene* scene) {
    const auto& scenes = state().scenes;
    for (std::size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i].get() == scene) return static_cast<int>(i);
    return -1;
}

// These getters only test for null. They do not check that the scene is still live.
S3Image* s3GetSceneFrontImage(const S3Scene* scene) {
    return scene ? scene->frontImage : nullptr;
}
S3Image* s3GetSceneBackImage(const S3Scene* scene) {
    return scene ? scene->backImage : nullptr;
}
S3Model* s3GetSceneModel(const S3Scene* scene) {
    return scene ? scene->model : nullptr;
}
S3Camera* s3GetSceneCamera(const S3Scene* scene) {
    return scene ? scene->camera : nullptr;
}
S3LightGroup* s3GetSceneLightGroup(const S3Scene* scene) {
    return scene ? scene->lightGroup : nullptr;
}
S3EffectGroup* s3GetSceneEffectGroup(const S3Scene* scene) {
    return scene ? scene->effectGroup : nullptr;
}
S3Time* s3GetSceneTime(const S3Scene* scene) {
    return scene ? scene->time : nullptr;
}

int s3GetLightGroupCount(const S3LightGroup* group) {
    return group ? static_cast<int>(group->lights.size()) : 0;
}

S3Light* s3GetLightGroupLight(const S3LightGroup* group, int index) {
    if (!group || index < 0 || index >= static_cast<int>(group->lights.size())) return nullptr;
    return group->lights[static_cast<std::size_t>(index)];
}
