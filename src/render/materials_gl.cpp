// Materials, colours and the per-frame cursor: every call that the drawing makes on the current
// material, colour or normal goes through here, so that the cursor always says what OpenGL holds.
#include "draw_state.h"

#include <GL/gl.h>

#include <algorithm>

namespace g3detail {

SceneDrawState& sceneDrawState() {
    static SceneDrawState state;
    return state;
}

void resetSceneDrawState() {
    sceneDrawState() = SceneDrawState{};
}

namespace {

// A list being made depends on every material whose record or texture number it reads.
void noteMaterialRead(int material) {
    Segment* segment = sceneDrawState().recording;
    if (!segment) return;
    auto& used = segment->materials;
    if (std::none_of(used.begin(), used.end(), [&](const auto& m) { return m.first == material; }))
        used.emplace_back(material, 0);
}

DrawCursor& cursor() {
    return sceneDrawState().cursor;
}

void giveMaterial(const D3Material& m) {
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, m.ambient.data());
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, m.diffuse.data());
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, m.specular.data());
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, m.emission.data());
    // OpenGL takes shininess 0..128 only; a record beyond that would be an error and change nothing.
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(m.shininess, 0.0f, 128.0f));
}

// The material's own texture when it has one, else the one named beside it.
int textureChoice(int material, int texture) {
    noteMaterialRead(material);
    int own = material > 0 ? d3GetMaterialTexture(material) : 0;
    return own > 0 ? own : texture;
}

} // namespace

D3Material materialRecord(int material) {
    noteMaterialRead(material);
    if (material > 0)
        if (const D3Material* m = d3GetMaterialData(material)) return *m;
    D3Material defaults;
    defaults.shininess = 0;
    return defaults;
}

void resetFrameCursor() {
    DrawCursor& c = cursor();
    giveMaterial(materialRecord(0));
    c.material = 0;
    glBindTexture(GL_TEXTURE_2D, 0); // the empty texture
    c.texture = 0;
    c.inheritedMaterial = 0;
    c.inheritedTexture = 0;
    c.color = {1, 1, 1, 1};
    glColor4fv(c.color.data());
    // The normal too: the first list of a frame must find the start it was made from.
    c.normal = {0, 0, 1};
    glNormal3fv(c.normal.data());
    c.force = true;
    SceneDrawState& s = sceneDrawState();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_LIGHTING);
    s.texturing = false;
    s.lighting = true;
}

void closeRun() {
    SceneDrawState& s = sceneDrawState();
    if (!s.runOpen) return;
    glEnd();
    s.runOpen = false;
}

void setFaceSwitches(bool texturing, bool lighting) {
    SceneDrawState& s = sceneDrawState();
    if (texturing != s.texturing || lighting != s.lighting) closeRun();
    if (texturing != s.texturing) {
        if (texturing) {
            glEnable(GL_TEXTURE_2D);
            glEnable(GL_ALPHA_TEST);
        } else {
            glDisable(GL_TEXTURE_2D);
            glDisable(GL_ALPHA_TEST);
        }
        s.texturing = texturing;
    }
    if (lighting != s.lighting) {
        if (lighting)
            glEnable(GL_LIGHTING);
        else
            glDisable(GL_LIGHTING);
        s.lighting = lighting;
    }
}

void endFaceSwitches() {
    closeRun();
    setFaceSwitches(false, true);
}

void setColor(const G3Rgba& color) {
    glColor4fv(color.data());
    cursor().color = color;
}

void setNormal(const std::array<float, 3>& normal) {
    glNormal3fv(normal.data());
    cursor().normal = normal;
}

void applyMaterialMode(int material, int texture, const PassMode& mode) {
    DrawCursor& c = cursor();
    // With no texture chosen the empty one is bound: a face must never show the texture of a group
    // drawn before it.
    if (mode.textures) bindTexture(textureChoice(material, texture));
    if (material == c.material && !c.force) return;
    giveMaterial(materialRecord(material));
    c.material = material;
    c.force = false;
}

void applyColorMode(int material, int texture) {
    DrawCursor& c = cursor();
    const int tex = textureChoice(material, texture);
    if (tex > 0) bindTexture(tex);
    if (material == c.inheritedMaterial) return;
    const D3Material m = materialRecord(material);
    G3Rgba color;
    for (int i = 0; i < 4; ++i)
        color[static_cast<std::size_t>(i)] = std::min(m.diffuse[static_cast<std::size_t>(i)] * 1.25f, 1.0f);
    setColor(color);
}

void applyGroupMaterial(int material, int texture, const PassMode& mode) {
    if (mode.wireframe)
        applyColorMode(material, texture);
    else
        applyMaterialMode(material, texture, mode);
}

void applyColorAsMaterial(const G3Rgba& color) {
    const GLfloat ambient[4] = {0.3f * color[0], 0.3f * color[1], 0.3f * color[2], 0.3f * color[3]};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, color.data());
}

} // namespace g3detail
