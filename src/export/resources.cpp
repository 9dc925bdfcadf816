#include "export/resources.h"

#include "env/datastore_images.h"
#include "env/material_file.h"
#include "geometry/model.h"

const D3Material* ExportResources::material(int number) {
    if (number <= 0 || number >= d3GetMaterialCount()) return nullptr;
    if (!d3GetMaterialData(number) && triedMaterials_.insert(number).second) dbApplyMaterial(number);
    return d3GetMaterialData(number);
}

const RgbaImage* ExportResources::texture(int number) {
    if (number <= 0 || number >= d3GetTextureCount()) return nullptr;
    if (!d3GetTextureData(number) && triedTextures_.insert(number).second) dbAttachTexture(number);
    return d3GetTextureData(number);
}
