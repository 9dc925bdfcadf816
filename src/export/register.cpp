/*
 * Hands both export functions to the scene file writer's save dispatch.
 */
#include "export/export.h"

#include "scenefile/writer.h"

void RegisterExporters() {
    i3SetExporters(ExportVRML, ExportDXF);
}
