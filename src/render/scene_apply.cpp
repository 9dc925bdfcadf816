// Scene settings of the current draw area, the scene time with its material and texture reload, and
// pictures drawn over the whole window.
#include "render/scene_draw.h"

#include "env/store/datastore.h"
#include "geometry/model.h"
#include "render/view.h"
#include "scene/scene.h"
#include "scenefile/generators.h"

#include "state.h"

#include <GL/gl.h>

void g3ApplyScene(const S3Scene* scene) {
    if (!scene) {
        g3ResetScene();
        return;
    }
    G3Drawarea* a = g3CurrentDrawareaRecord();
    if (!a) return;
    if (scene->camera) {
        G3Camera camera = g3CameraFromValues(scene->camera->values);
        camera.name = scene->camera->name;
        g3SetCameraPers(&camera);
    }
    g3SetLightGroup(scene->lightGroup);
    g3SetBackImage(scene->backImage ? scene->backImage->image.get() : nullptr);
    g3SetForeImage(scene->frontImage ? scene->frontImage->image.get() : nullptr);
    g3SetSceneTime(scene->time ? scene->time->value : a->sceneTime);
    const std::vector<D3Group*> groups = s3GetModelGroups(scene->model);
    g3SetGroups(groups);
}

void g3ResetScene() {
    G3Drawarea* a = g3CurrentDrawareaRecord();
    if (!a) return;
    const G3Camera camera = g3DefaultCamera();
    g3SetCameraPers(&camera);
    g3SetLightGroup(nullptr);
    g3SetBackImage(nullptr);
    g3SetForeImage(nullptr);
    a->sceneTime = 0;
    g3SetGroups({});
    a->candidates.clear();
    a->highlights.clear();
}

G3LightGroup g3DocumentLightGroup() {
    // The bundled demo scene's lights: a warm sun from the south-west above and a cool fill light
    // from the opposite side, so that no side of a shape is left in the dark.
    G3LightGroup group;
    G3Light sun;
    sun.name = "SUN";
    sun.color = {1.0f, 0.97f, 0.9f};
    sun.position = {-0.4f, -0.6f, 0.7f, 0.0f};
    G3Light fill;
    fill.name = "FILL";
    fill.color = {0.35f, 0.38f, 0.45f};
    fill.position = {0.5f, 0.4f, 0.3f, 0.0f};
    group.lights = {sun, fill};
    return group;
}

void g3ShowDocument(const S3Scene* scene) {
    if (scene) {
        g3ApplyScene(scene);
        // A scene without a camera shows all of its model, as a geometry file does.
        if (!scene->camera) g3SetViewMode(G3_VIEW_PERSPECTIVE);
        return;
    }
    g3ResetScene();
    const G3LightGroup lights = g3DocumentLightGroup();
    g3SetLightGroupRecord(&lights);
    g3SetGroups(d3GetRootGroups());
    g3SetSceneTime(0); // gives the file's materials and textures their records
    g3SetViewMode(G3_VIEW_PERSPECTIVE);
}

void g3SetSceneTime(float time) {
    G3Drawarea* a = g3CurrentDrawareaRecord();
    if (!a) return;
    const bool changed = a->sceneTime != time;
    a->sceneTime = time;
    dbApplySceneTime(time);
    // Groups that generators made from the time are rebuilt for the new one (the same time gives
    // the same shapes, so they are left alone then).
    if (changed) i3RegenerateTimeGroups();
}

void g3DrawImage(int width, int height, const std::uint32_t* pixels) {
    const G3Drawarea* a = g3CurrentDrawareaRecord();
    if (!a || !pixels || width < 1 || height < 1 || !g3detail::hasCurrentContext()) return;
    glDisable(GL_DEPTH_TEST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    {
        const g3detail::FlatProjection flat(a->width, a->height);
        glRasterPos2i(0, 0);
        if (a->width > 0)
            glPixelZoom(static_cast<float>(a->width) / static_cast<float>(width),
                        static_cast<float>(a->height) / static_cast<float>(height));
        glDrawPixels(width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        glPixelZoom(1, 1);
    }
    glEnable(GL_DEPTH_TEST);
}
