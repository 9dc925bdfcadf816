#pragma once
// The export library's place in the program: the save command hands ".wrl" and ".dxf" names to
// the exporters registered here.

#include "export/dxf.h"
#include "export/vrml.h"

// Registers ExportVRML and ExportDXF with the save dispatcher (i3SaveFile). Start-up calls it.
void RegisterExporters();
