/*
 * Holds the one Document the tool reads files into, and reports the scene model's scenes, either
 * as JSON through a JsonWriter or as one text line per scene. toolDocument makes the document on
 * its first call and keeps it until the process exits, so every toolOpenDocument reads into that
 * same object. The report functions read the scene model through s3GetSceneCount and s3GetScene,
 * so they show whatever the last read left there.
 */
#include "tool_document.h"

#include "json.h"

#include "app/core/document.h"
#include "geometry/model.h"
#include "scene/scene.h"
#include "scenefile/numbers.h"

#include <cstdio>
#include <cstdlib>

namespace {

// A float as the files write it ("0.4", not 0.4000000059604645).
double shortFloat(float v) {
    // Going through the files' own float text gives the double nearest the written digits, not the
    // float's exact binary value.
    return std::strtod(i3FormatFloat(v).c_str(), nullptr);
}

// An absent camera or image is written as JSON null rather than being left out, so every scene
// object has the same keys.
void nameOrNull(JsonWriter& w, const S3Object* o) {
    if (o)
        w.value(o->name);
    else
        w.null();
}

} // namespace

Document& toolDocument() {
    // A function-local static is made on the first call only; every later call returns the same
    // document.
    static Document document;
    return document;
}

bool toolOpenDocument(const std::string& file) { return toolDocument().read(file); }

void writeScenesJson(JsonWriter& w) {
    w.beginArray();
    // Scenes are indexed from 0 here; the scene numbers users give count from 1, so scene N is
    // s3GetScene(N - 1).
    for (int i = 0; i < s3GetSceneCount(); ++i) {
        const S3Scene* s = s3GetScene(i);
        w.beginObject();
        w.key("name").value(s->name);
        w.key("kind").value(s->kind);
        w.key("camera");
        if (s->camera) {
            w.beginArray();
            for (double v : s->camera->values)
                w.value(v);
            w.endArray();
        } else {
            w.null();
        }
        w.key("cameraName");
        nameOrNull(w, s->camera);
        w.key("lightGroup");
        if (const S3LightGroup* g = s->lightGroup) {
            w.beginObject().key("name").value(g->name).key("lights").beginArray();
            for (const S3Light* l : g->lights) {
                w.beginObject()
                    .key("name")
                    .value(l->name)
                    .key("kind")
                    .value(l->kind)
                    .key("position")
                    .beginArray();
                // A light's position takes four values and its colour three; each goes through
                // shortFloat.
                for (float v : {l->x, l->y, l->z, l->w})
                    w.value(shortFloat(v));
                w.endArray().key("color").beginArray();
                for (float v : {l->r, l->g, l->b})
                    w.value(shortFloat(v));
                w.endArray().endObject();
            }
            w.endArray().endObject();
        } else {
            w.null();
        }
        w.key("images").beginObject().key("front");
        nameOrNull(w, s->frontImage);
        w.key("back");
        nameOrNull(w, s->backImage);
        w.endObject();
        w.key("model");
        if (const S3Model* m = s->model) {
            w.beginObject().key("name").value(m->name).key("file").value(m->file).key("groups").beginArray();
            // Only the group names are written, in the order s3GetModelGroups gives them.
            for (D3Group* g : s3GetModelGroups(m))
                w.value(g->name);
            w.endArray().endObject();
        } else {
            w.null();
        }
        w.key("time");
        if (s->time)
            w.beginObject()
                .key("name")
                .value(s->time->name)
                .key("value")
                .value(shortFloat(s->time->value))
                .endObject();
        else
            w.null();
        w.endObject();
    }
    w.endArray();
}

void writeScenesText() {
    for (int i = 0; i < s3GetSceneCount(); ++i) {
        const S3Scene* s = s3GetScene(i);
        // Each part that is missing is printed as "-". The light count is taken from the light
        // group pointer even when there is no group.
        std::printf("scene %-18s kind %d  camera %s  lights %s (%d)  model %s  time %s\n", s->name.c_str(),
                    s->kind, s->camera ? s->camera->name.c_str() : "-",
                    s->lightGroup ? s->lightGroup->name.c_str() : "-", s3GetLightGroupCount(s->lightGroup),
                    s->model ? s->model->file.c_str() : "-", s->time ? s->time->name.c_str() : "-");
    }
    // The summary line appears only when there is at least one scene, so a geometry file adds
    // nothing here.
    if (s3GetSceneCount() > 0) std::printf("%d scenes\n", s3GetSceneCount());
}
