/*
 * Keeps the numbered material and texture registries in the shared state. Number 0 of each is a
 * placeholder, so valid numbers run from 1 to count - 1, and registering a name already present
 * returns its old number. Each setter checks its number, stores the value and bumps the model
 * revision, as a reset does, so a reader holding an older revision knows to re-read. Getters
 * answer null or 0 for a bad number.
 */
#include "geometry/model.h"

#include "platform/ui.h"

#include "state.h"

using d3detail::state;

namespace d3detail {

// With placeholders false both lists stay empty until a registration calls ensurePlaceholders; the
// revision rises even when nothing had been registered.
void resetRegistries(bool placeholders) {
    auto& s = state();
    ++s.revision;
    s.materials.clear();
    s.textures.clear();
    if (placeholders) {
        s.materials.push_back({MATERIAL_PLACEHOLDER, nullptr, 0});
        s.textures.push_back({TEXTURE_PLACEHOLDER, nullptr});
    }
}

} // namespace d3detail

namespace {

// Entry 0 must be the placeholder even when something is registered before d3Initialize.
void ensurePlaceholders() {
    auto& s = state();
    if (s.materials.empty()) s.materials.push_back({d3detail::MATERIAL_PLACEHOLDER, nullptr, 0});
    if (s.textures.empty()) s.textures.push_back({d3detail::TEXTURE_PLACEHOLDER, nullptr});
}

// Rejects the placeholder 0 as well as negatives: with 3 entries only 1 and 2 pass.
template <typename Entries> bool validNumber(const Entries& entries, int number) {
    return number >= 1 && number < static_cast<int>(entries.size());
}

} // namespace

int d3RegisterMaterial(const std::string& name) {
    ensurePlaceholders();
    auto& materials = state().materials;
    // The search starts past the placeholder, so a name equal to the placeholder's gets a new
    // entry; on a fresh registry, registering one name twice gives 1 both times.
    for (std::size_t i = 1; i < materials.size(); ++i)
        if (materials[i].name == name) return static_cast<int>(i);
    materials.push_back({name, nullptr, 0});
    return static_cast<int>(materials.size()) - 1;
}

int d3RegisterTexture(const std::string& name) {
    ensurePlaceholders();
    auto& textures = state().textures;
    for (std::size_t i = 1; i < textures.size(); ++i)
        if (textures[i].name == name) return static_cast<int>(i);
    textures.push_back({name, nullptr});
    return static_cast<int>(textures.size()) - 1;
}

int d3SetMaterialData(int material, std::unique_ptr<D3Material> data) {
    auto& materials = state().materials;
    // On a bad number the passed record is destroyed when the call returns and the old one is
    // kept.
    if (!validNumber(materials, material)) return 0;
    auto& entry = materials[material];
    // The renderer drops a material's texture name before replacing its record; a record that still
    // carries one means that step was skipped somewhere.
    if (entry.data && !entry.data->textureName.empty())
        uiMessageBox("テクスチャ付きマテリアルのテクスチャを残したままマテリアルを消した", "雨漏発生(D3dml)");
    entry.data = std::move(data);
    d3NoteModelChange();
    return 1;
}

int d3SetMaterialTexture(int material, int texture) {
    auto& s = state();
    if (!validNumber(s.materials, material)) return 0;
    // Texture 0 is accepted here, unlike material 0 above, so a material can be set back to the
    // placeholder texture.
    if (texture < 0 || texture >= static_cast<int>(s.textures.size())) return 0;
    s.materials[material].texture = texture;
    d3NoteModelChange();
    return 1;
}

int d3SetTextureData(int texture, RgbaImage* image) {
    auto& textures = state().textures;
    if (!validNumber(textures, texture)) return 0;
    textures[texture].data = image;
    d3NoteModelChange();
    return 1;
}

const char* d3GetMaterialName(int material) {
    const auto& materials = state().materials;
    return validNumber(materials, material) ? materials[material].name.c_str() : nullptr;
}

D3Material* d3GetMaterialData(int material) {
    const auto& materials = state().materials;
    return validNumber(materials, material) ? materials[material].data.get() : nullptr;
}

int d3GetMaterialTexture(int material) {
    const auto& materials = state().materials;
    // 0 for a bad number, the same answer as for a material using the placeholder texture.
    return validNumber(materials, material) ? materials[material].texture : 0;
}

const char* d3GetTextureName(int texture) {
    const auto& textures = state().textures;
    return validNumber(textures, texture) ? textures[texture].name.c_str() : nullptr;
}

RgbaImage* d3GetTextureData(int texture) {
    const auto& textures = state().textures;
    return validNumber(textures, texture) ? textures[texture].data : nullptr;
}

// Includes the placeholder when present, so 1 means nothing registered; after a reset without
// placeholders it is 0.
int d3GetMaterialCount() {
    return static_cast<int>(state().materials.size());
}

std::uint64_t d3GetModelRevision() {
    return state().revision;
}

void d3NoteModelChange() {
    ++state().revision;
}

int d3GetTextureCount() {
    return static_cast<int>(state().textures.size());
}
