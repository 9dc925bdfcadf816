#include "resources.h"

#include "env/store/datastore.h"
#include "geometry/model.h"

ExportResources::ExportResources() {
    // vistra-tool exports without ever drawing: the records come from the scene time as the view
    // would apply it (in the window they are there already and nothing is read again).
    dbApplyCurrentSceneTime();
}

const D3Material* ExportResources::material(int number) {
    if (number <= 0 || number >= d3GetMaterialCount()) return nullptr;
    return d3GetMaterialData(number);
}

const RgbaImage* ExportResources::texture(int number) {
    if (number <= 0 || number >= d3GetTextureCount()) return nullptr;
    return d3GetTextureData(number);
}
