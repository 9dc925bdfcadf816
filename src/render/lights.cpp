// The draw area's light group and the OpenGL lights made from it.
#include "render/scene_draw.h"

#include "platform/ui.h"
#include "scene/scene.h"

#include "state.h"

#include <GL/gl.h>

#include <algorithm>

namespace {

// The number of OpenGL light slots this code drives (GL_LIGHT0 and the seven after it); lights
// past the eighth in a group are never set up.
constexpr int kMaxLights = 8;

} // namespace

// Stores a copy of the group in the current draw area; null clears the record to an empty group
// with hasLightGroup false, and without a current draw area nothing changes.
void g3SetLightGroupRecord(const G3LightGroup* group) {
    G3Drawarea* a = g3CurrentDrawareaRecord();
    if (!a) return;
    a->hasLightGroup = group != nullptr;
    a->lightGroup = group ? *group : G3LightGroup{};
}

// Converts the scene's lights into the renderer's own copy, colour as r, g, b and position with
// its w, so later scene changes do not reach the draw area until this is called again.
void g3SetLightGroup(const S3LightGroup* group) {
    if (!group) {
        g3SetLightGroupRecord(nullptr);
        return;
    }
    G3LightGroup copy;
    copy.name = group->name;
    for (const S3Light* light : group->lights) {
        if (!light) {
            // A group that counts a light it does not hold: kept without lights, and said so when drawn.
            copy.lightsMissing = true;
            copy.lights.clear();
            break;
        }
        G3Light l;
        l.name = light->name;
        l.color = {light->r, light->g, light->b};
        l.position = {light->x, light->y, light->z, light->w};
        copy.lights.push_back(l);
    }
    g3SetLightGroupRecord(&copy);
}

// Returns how many group lights were set up, 0 to 8. A group of 10 lights gives n = 8 and slots 0
// to 7; no group or an empty one gives a single white light from direction (1, 1, 1) with w = 0,
// still returning 0; a group with missing lights shows a message and leaves the OpenGL lights
// untouched.
int g3SetupLights() {
    const G3Drawarea* a = g3CurrentDrawareaRecord();
    if (!a || !g3detail::hasCurrentContext()) return 0;
    if (a->hasLightGroup && a->lightGroup.lightsMissing) {
        uiMessageBox("G3drl.c : da[cd].lg->lights がない", "G3drl.c");
        return 0;
    }
    const int n = a->hasLightGroup ? std::min(static_cast<int>(a->lightGroup.lights.size()), kMaxLights) : 0;
    const GLfloat white[4] = {1, 1, 1, 1};
    for (int i = 0; i < n; ++i) {
        const G3Light& light = a->lightGroup.lights[static_cast<std::size_t>(i)];
        const GLfloat diffuse[4] = {light.color[0], light.color[1], light.color[2], 1};
        const GLenum id = static_cast<GLenum>(GL_LIGHT0 + i);
        glLightfv(id, GL_DIFFUSE, diffuse);
        glLightfv(id, GL_SPECULAR, white);
        // OpenGL transforms GL_POSITION by the modelview matrix current at this call, so the
        // matrix in effect when this runs decides where the lights sit.
        glLightfv(id, GL_POSITION, light.position.data());
    }
    if (n == 0) {
        const GLfloat direction[4] = {1, 1, 1, 0};
        glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        glLightfv(GL_LIGHT0, GL_SPECULAR, white);
        glLightfv(GL_LIGHT0, GL_POSITION, direction);
    }
    // Slot 0 is on in both cases above, the group's first light or the default one; slots past n
    // are switched off so lights from an earlier, larger group do not stay lit.
    for (int i = 0; i < kMaxLights; ++i) {
        const GLenum id = static_cast<GLenum>(GL_LIGHT0 + i);
        if (i < n || i == 0)
            glEnable(id);
        else
            glDisable(id);
    }
    return n;
}
