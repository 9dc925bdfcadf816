// Scene references and deletion. Objects may be shared between scenes; an object is freed when the
// last scene that refers to an object of its name lets go of it, and freeing clears every reference
// that the scene model holds to it.
#include "scene/scene.h"

#include "geometry/model.h"
#include "platform/ui.h"

#include "state.h"

#include <algorithm>

using namespace s3detail;

namespace {

// Sets a reference to a live object or null; a handle of a freed object is refused.
template <typename T> void setReference(S3Scene* scene, T* S3Scene::*field, T* object) {
    if (!isLive(scene)) return;
    if (object && !isLive(object)) return;
    scene->*field = object;
}

// Whether a scene other than `except` refers, through `field`, to an object named `name`.
template <typename T>
bool otherSceneUses(const S3Scene* except, T* S3Scene::*field, const std::string& name) {
    for (const auto& s : state().scenes) {
        if (s.get() == except) continue;
        const T* o = s.get()->*field;
        if (o && o->name == name) return true;
    }
    return false;
}

template <typename T> void clearSceneReferences(T* S3Scene::*field, const T* object) {
    for (const auto& s : state().scenes)
        if (s.get()->*field == object) s.get()->*field = nullptr;
}

template <typename T> std::vector<T*> objectsOf() {
    std::vector<T*> found;
    for (const auto& o : state().objects)
        if (T* t = dynamic_cast<T*>(o.get())) found.push_back(t);
    return found;
}

void freeImage(S3Image* image) {
    clearSceneReferences(&S3Scene::frontImage, image);
    clearSceneReferences(&S3Scene::backImage, image);
    release(image);
}

void freeModel(S3Model* model) {
    clearSceneReferences(&S3Scene::model, model);
    for (D3Group* g : s3GetModelGroups(model)) {
        // An earlier root's deletion may have taken this one with it.
        if (d3IsGroupAlive(g, g->serial)) d3DeleteGroupAll(g);
    }
    release(model);
}

void freeCamera(S3Camera* camera) {
    clearSceneReferences(&S3Scene::camera, camera);
    release(camera);
}

void freeLight(S3Light* light) {
    for (S3LightGroup* g : objectsOf<S3LightGroup>())
        g->lights.erase(std::remove(g->lights.begin(), g->lights.end(), light), g->lights.end());
    release(light);
}

void freeEffect(S3Effect* effect) {
    for (S3EffectGroup* g : objectsOf<S3EffectGroup>())
        g->effects.erase(std::remove(g->effects.begin(), g->effects.end(), effect), g->effects.end());
    release(effect);
}

void freeTime(S3Time* time) {
    clearSceneReferences(&S3Scene::time, time);
    release(time);
}

// Frees a light group and those of its lights that no other light group holds, by name among the
// groups of the scenes, by identity among all groups.
void freeLightGroup(S3LightGroup* group) {
    clearSceneReferences(&S3Scene::lightGroup, group);
    const std::vector<S3Light*> lights = group->lights;
    release(group);
    const std::vector<S3LightGroup*> groups = objectsOf<S3LightGroup>();
    for (S3Light* light : lights) {
        if (!isLive(light)) continue; // listed twice in the group
        bool held = false;
        for (const auto& s : state().scenes)
            if (const S3LightGroup* g = s->lightGroup)
                for (const S3Light* l : g->lights)
                    held = held || l->name == light->name;
        for (const S3LightGroup* g : groups)
            held = held || std::find(g->lights.begin(), g->lights.end(), light) != g->lights.end();
        if (!held) freeLight(light);
    }
}

void freeEffectGroup(S3EffectGroup* group) {
    clearSceneReferences(&S3Scene::effectGroup, group);
    const std::vector<S3Effect*> effects = group->effects;
    release(group);
    const std::vector<S3EffectGroup*> groups = objectsOf<S3EffectGroup>();
    for (S3Effect* effect : effects) {
        if (!isLive(effect)) continue;
        bool held = false;
        for (const S3EffectGroup* g : groups)
            held = held || std::find(g->effects.begin(), g->effects.end(), effect) != g->effects.end();
        if (!held) freeEffect(effect);
    }
}

} // namespace

void s3SetSceneFrontImage(S3Scene* scene, S3Image* image) {
    setReference(scene, &S3Scene::frontImage, image);
}
void s3SetSceneBackImage(S3Scene* scene, S3Image* image) {
    setReference(scene, &S3Scene::backImage, image);
}
void s3SetSceneModel(S3Scene* scene, S3Model* model) {
    setReference(scene, &S3Scene::model, model);
}
void s3SetSceneCamera(S3Scene* scene, S3Camera* camera) {
    setReference(scene, &S3Scene::camera, camera);
}
void s3SetSceneEffectGroup(S3Scene* scene, S3EffectGroup* group) {
    setReference(scene, &S3Scene::effectGroup, group);
}
void s3SetSceneTime(S3Scene* scene, S3Time* time) {
    setReference(scene, &S3Scene::time, time);
}

void s3SetSceneLightGroup(S3Scene* scene, S3LightGroup* group) {
    if (!isLive(scene) || (group && !isLive(group))) return;
    S3LightGroup* old = scene->lightGroup;
    scene->lightGroup = group;
    // Setting the group a scene already has must not delete it from under the scene.
    if (!old || old == group) return;
    if (otherSceneUses(scene, &S3Scene::lightGroup, old->name)) return;
    if (old->name.find("LG") == std::string::npos) {
        uiMessageBox("S3set 54 : おかしな光源グループを削除しようとした", "災害発生");
        return;
    }
    // The group goes; its lights stay with the scene model, where names in the reader may still use them.
    clearSceneReferences(&S3Scene::lightGroup, old);
    release(old);
}

int s3DeleteScene(S3Scene* scene) {
    const int index = s3GetSceneIndex(scene);
    if (index < 0) return 0;
    if (S3Image* front = scene->frontImage; front &&
                                            !otherSceneUses(scene, &S3Scene::frontImage, front->name) &&
                                            !otherSceneUses(scene, &S3Scene::backImage, front->name))
        freeImage(front);
    if (S3Image* back = scene->backImage; back && !otherSceneUses(scene, &S3Scene::frontImage, back->name) &&
                                          !otherSceneUses(scene, &S3Scene::backImage, back->name))
        freeImage(back);
    if (S3Model* m = scene->model; m && !otherSceneUses(scene, &S3Scene::model, m->name)) freeModel(m);
    if (S3Camera* c = scene->camera; c && !otherSceneUses(scene, &S3Scene::camera, c->name)) freeCamera(c);
    if (S3LightGroup* g = scene->lightGroup; g && !otherSceneUses(scene, &S3Scene::lightGroup, g->name)) {
        // The scene's own reference must not count as another group holding the lights.
        scene->lightGroup = nullptr;
        freeLightGroup(g);
    }
    if (S3EffectGroup* g = scene->effectGroup; g && !otherSceneUses(scene, &S3Scene::effectGroup, g->name))
        freeEffectGroup(g);
    if (S3Time* t = scene->time; t && !otherSceneUses(scene, &S3Scene::time, t->name)) freeTime(t);

    SceneState& s = state();
    s.live.erase(scene);
    std::unique_ptr<S3Object> taken = std::move(s.scenes[static_cast<std::size_t>(index)]);
    s.scenes.erase(s.scenes.begin() + index);
    discard(std::move(taken));
    return 1;
}

void s3DeleteAllScenes() {
    while (S3Scene* last = s3GetScene(s3GetSceneCount() - 1))
        s3DeleteScene(last);
}

int s3DeleteImage(S3Image* image) {
    if (!isLive(image)) return 0;
    freeImage(image);
    return 1;
}

int s3DeleteModel(S3Model* model) {
    if (!isLive(model)) return 0;
    freeModel(model);
    return 1;
}

int s3DeleteCamera(S3Camera* camera) {
    if (!isLive(camera)) return 0;
    freeCamera(camera);
    return 1;
}

int s3DeleteLight(S3Light* light) {
    if (!isLive(light)) return 0;
    freeLight(light);
    return 1;
}

int s3DeleteTime(S3Time* time) {
    if (!isLive(time)) return 0;
    freeTime(time);
    return 1;
}
