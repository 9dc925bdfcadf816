// Scene settings of the current draw area, the scene time with its material and texture reload, and
// pictures drawn over the whole window.
#include "render/scene_draw.h"

#include "env/datastore.h"
#include "env/datastore_images.h"
#include "env/material_file.h"
#include "env/message_catalogue.h"
#include "render/state.h"
#include "render/view.h"
#include "scene/scene.h"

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

namespace {
// Gives the materials and textures of the model their records: all of them (a new time may change
// every material), or only those without one yet (a document just read registers its names
// without records).
void loadRecords(bool all) {
    for (int m = 1; m < d3GetMaterialCount(); ++m)
        if (all || !d3GetMaterialData(m)) dbApplyMaterial(m);
    for (int t = 1; t < d3GetTextureCount(); ++t) {
        if (!all && d3GetTextureData(t)) continue;
        const char* name = d3GetTextureName(t);
        if (!name || !*name)
            z3Message(1378);
        else if (!dbAttachTexture(t))
            z3Message(1379, std::string(name));
    }
}

// Whether the data store reads materials at `time` already. It starts without a time (every record
// then has the defaults) and is not told when a scene reset puts the draw area's time back to 0.
bool dataStoreAt(float time) {
    static const float kNoTime = G3Drawarea{}.sceneTime;
    return dbHasSceneTime() ? dbGetSceneTime() == time : time == kNoTime;
}
} // namespace

void g3SetSceneTime(float time) {
    G3Drawarea* a = g3CurrentDrawareaRecord();
    if (!a) return;
    if (a->sceneTime == time && dataStoreAt(time)) {
        loadRecords(false);
        return;
    }
    a->sceneTime = time;
    dbSetTime(time);
    loadRecords(true);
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
