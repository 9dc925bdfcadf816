#pragma once
// Materials and textures as an export needs them. The registries get their records when the view
// first draws them; an export may come first (vistra-tool never draws), so a record still missing
// is loaded here, once per export, the way the view loads it.

#include <unordered_set>

struct D3Material;
struct RgbaImage;

class ExportResources {
public:
    // The material's record, or null (number 0, out of range, or nothing to load).
    const D3Material* material(int number);
    // The texture's picture, or null.
    const RgbaImage* texture(int number);

private:
    std::unordered_set<int> triedMaterials_;
    std::unordered_set<int> triedTextures_;
};
