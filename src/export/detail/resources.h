#pragma once
// Materials and textures as an export needs them. The registries get their records when the view
// applies the scene time; an export may come first (vistra-tool never draws), so it applies the time
// set (0 when none was) the same way before it reads a record.

struct D3Material;
struct RgbaImage;

class ExportResources {
public:
    ExportResources();
    // The material's record, or null (number 0, out of range, or nothing could be loaded).
    const D3Material* material(int number);
    // The texture's picture, or null.
    const RgbaImage* texture(int number);
};
